#pragma once
// The Core Graphics image object: an immutable QImage (Format_ARGB32_Premultiplied) shared by
// reference count. CGImageCreateWithQImage gives the caller one reference; CGImageRelease (or
// OSLib::CFRelease) gives it back. Any thread: the pixels never change after creation.
#include <QImage>

#include "platform/CFTypes.h"

class CGImage final : public CFObject, public CFTyped {
public:
    const QImage& Image() const { return m_image; }
    int Width() const { return m_image.width(); }
    int Height() const { return m_image.height(); }
    CFTypeID TypeID() const override { return kCGImageTypeID; }
    const char* TypeName() const override { return "CGImage"; }

private:
    friend CGImage* CGImageCreateWithQImage(QImage image);
    explicit CGImage(QImage image) : m_image(std::move(image)) {}
    ~CGImage() override = default;
    QImage m_image;
};

// A new image of the picture's pixels (converted to premultiplied ARGB32; shared when the
// image already is); nullptr for a null image or when memory runs out.
// Pass an rvalue to convert in place without a copy.
CGImage* CGImageCreateWithQImage(QImage image);
// Nil-safe: 0 for nullptr.
int CGImageGetWidth(CGImage* image);
int CGImageGetHeight(CGImage* image);
int CGImageGetBitsPerPixel(CGImage* image);
void CGImageRelease(CGImage* image);
