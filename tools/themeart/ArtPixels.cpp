/*
 * Makes plain fills, gradients and blurred intervals for the artwork in integer arithmetic, and
 * saves pictures to disk. VerticalGradient gets its row colours from Mix, and SavePng is SaveImage
 * with the format fixed.
 */
#include "themeart/ArtPixels.h"

#include <QImageWriter>
#include <QSaveFile>

#include <algorithm>

namespace ThemeArt {

QImage FilledPiece(int width, int height, QRgb colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

QImage FilledMask(int width, int height, int level) {
    QImage image(width, height, QImage::Format_Grayscale8);
    // For an 8-bit image fill() keeps the low byte of the value, which here is the level.
    image.fill(qRgb(level, level, level));
    return image;
}

QRgb Mix(QRgb a, QRgb b, int weight, int total) {
    const auto channel = [weight, total](int from, int to) {
        // Doubling both sides lets half a `total` be added without fractions: 0 and 255 at weight
        // 1 of 2 give (510 + 2) / 4 = 128. `total` must be above 0.
        return (from * (total - weight) * 2 + to * weight * 2 + total) / (2 * total);
    };
    return qRgb(channel(qRed(a), qRed(b)), channel(qGreen(a), qGreen(b)), channel(qBlue(a), qBlue(b)));
}

QImage VerticalGradient(int width, int height, QRgb top, QRgb bottom) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        // A single row would make the total 0 and divide by zero.
        const QRgb colour = height > 1 ? Mix(top, bottom, y, height - 1) : top;
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        std::fill(line, line + width, colour);
    }
    return image;
}

std::vector<int> BlurredInterval(int length, int begin, int end, int radius, int passes, int scale) {
    std::vector<int> values(size_t(length), 0);
    for (int i = std::max(0, begin); i < std::min(length, end); ++i) values[size_t(i)] = scale;
    const int window = 2 * radius + 1;
    for (int pass = 0; pass < passes; ++pass) {
        // A separate buffer, so each sum reads only the previous pass.
        std::vector<int> blurred(values.size(), 0);
        for (int i = 0; i < length; ++i) {
            int sum = 0;
            for (int k = i - radius; k <= i + radius; ++k)
                if (k >= 0 && k < length) sum += values[size_t(k)];
            // Divides by the full window even at the ends, so outside samples dilute the edge.
            // With radius 1, 0 0 9 0 0 becomes 0 3 3 3 0.
            blurred[size_t(i)] = (sum + window / 2) / window;
        }
        values.swap(blurred);
    }
    return values;
}

bool SavePng(const QImage& image, const QString& path, QString* error) {
    return SaveImage(image, path, "png", -1, error);
}

bool SaveImage(const QImage& image, const QString& path, const char* format, int quality, QString* error) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error) *error = path + QStringLiteral(": ") + file.errorString();
        return false;
    }
    QImageWriter writer(&file, format);
    writer.setQuality(quality);
    if (!writer.write(image)) {
        if (error) *error = path + QStringLiteral(": ") + writer.errorString();
        // Discards the partial data, keeping any earlier file.
        file.cancelWriting();
        return false;
    }
    // QSaveFile can answer true on a full disk; a failed flush still shows in its error state.
    if (!file.flush() || file.error() != QFileDevice::NoError || !file.commit()) {
        if (error) *error = path + QStringLiteral(": ") + file.errorString();
        return false;
    }
    return true;
}

}  // namespace ThemeArt
