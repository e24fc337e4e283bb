#pragma once
// A picture's bytes in a format as Qt's writer makes them (at the image's own depth), for the
// tests that make picture files.
#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <gtest/gtest.h>

inline QByteArray EncodedImage(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format)) << format;
    return bytes;
}
