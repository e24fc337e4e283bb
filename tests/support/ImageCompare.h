#pragma once
// Comparison of two pictures for tests: pixel-exact (drawn artwork against committed files), or
// within a tolerance per channel.
#include <QImage>
#include <QString>

#include <algorithm>
#include <cstdlib>
#include <string>

// "" when equal, else where and how the pictures first differ (both compared as ARGB32).
inline std::string FirstPixelDifference(const QImage& expected, const QImage& actual) {
    if (expected.size() != actual.size()) return "size differs";
    const QImage a = expected.convertToFormat(QImage::Format_ARGB32);
    const QImage b = actual.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return QStringLiteral("pixel (%1, %2): %3 instead of %4")
                    .arg(x).arg(y).arg(b.pixel(x, y), 8, 16).arg(a.pixel(x, y), 8, 16).toStdString();
    return {};
}

// The largest difference of one colour channel (red, green or blue) between two pictures of the
// same size; 256 when the sizes differ. For pictures that two scalers make alike but not equal.
inline int LargestChannelDifference(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return 256;
    int most = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            most = std::max({most, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                             std::abs(qBlue(p) - qBlue(q))});
        }
    return most;
}
