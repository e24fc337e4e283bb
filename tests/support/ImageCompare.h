#pragma once
// Pixel-exact comparison of two pictures for tests that check drawn artwork against committed
// files.
#include <QImage>
#include <QString>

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
