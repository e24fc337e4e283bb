/*
 * Makes Core Image images from Core Graphics images or framework pictures and reads their extent.
 * A picture is first copied into a CGImage, which the wrapper then owns and releases in its
 * destructor.
 */
#include "platform/cocoa/CIImage.h"

#include "framework/Picture.h"
#include "platform/CGImage.h"
#include "platform/OSLib.h"
#include "platform/cocoa/MessageFrame.h"

namespace CocoaLibMod {

CIImage::~CIImage() {
    if (_zuCGImageRef) OSLib::CFRelease(_zuCGImageRef);
    _zuCGImageRef = nullptr;
}

CocoaLibMod::CocoaClass& CIImage::CocoaClass() {
    static CocoaLibMod::CocoaClass cls(QStringLiteral("CIImage"), QStringLiteral("com.apple.QuartzCore"));
    return cls;
}

std::shared_ptr<CIImage> CIImage::imageWithCGImage(CGImage* image) {
    MessageFrame frame;
    const id answer = frame.Send(CocoaClass().Ref(), "imageWithCGImage:", {ObjcValue::Object(image)}).ToObject();
    return WrapAnswer<CIImage>(answer, NilRule::Raise);
}

std::shared_ptr<CIImage> CIImage::ImageWithZuPicture(const std::shared_ptr<Picture>& picture) {
    if (!picture) throw NilObjectException(QStringLiteral("CocoaLibMod.CIImage.ImageWithZuPicture: no picture"));
    CGImage* copy = CGImageCreateWithQImage(picture->ToQImageWithAlpha());
    std::shared_ptr<CIImage> image;
    try {
        // Until the wrapper exists nobody else owns the copy, so any exception must release it
        // here before going on. Ownership passes to the wrapper only after success; a nil answer
        // raises, so the wrapper is not null at that point.
        image = imageWithCGImage(copy);
    } catch (...) {
        OSLib::CFRelease(copy);
        throw;
    }
    image->_zuCGImageRef = copy;
    return image;
}

OSLib::CGRect CIImage::extent() {
    MessageFrame frame;
    return frame.Send(Ref(), "extent").ToStruct<OSLib::CGRect>();
}

}  // namespace CocoaLibMod
