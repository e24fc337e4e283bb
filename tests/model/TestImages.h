#pragma once
// Small pictures for the model tests: a plain colour picture and its encoded file bytes.
#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include "framework/Picture.h"

// The picture encoded in the format ("PNG", "JPEG"...); fails the test when Qt cannot write it.
inline QByteArray Encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format));
    return bytes;
}

// A w x h picture of one opaque colour.
inline QImage Solid(int w, int h, QColor colour) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// The colour of one pixel of a picture.
inline QColor PixelOf(const PicturePtr& p, int x, int y) { return p->Image().pixelColor(x, y); }
