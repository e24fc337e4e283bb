#pragma once
// CocoaLibMod::CIImage: a Core Image image (a recipe of our engine) made from a Core Graphics
// image or a framework picture, and its extent (Core Image space: origin bottom-left, y up).
#include <memory>

#include "platform/CGGeometry.h"
#include "platform/cocoa/NSObject.h"

class CGImage;
class Picture;

namespace CocoaLibMod {

class CIImage : public NSObject {
public:
    using NSObject::NSObject;
    ~CIImage() override;
    QString ClassName() const override { return QStringLiteral("CocoaLibMod.CIImage"); }
    static CocoaLibMod::CocoaClass& CocoaClass();

    // The image of a Core Graphics image; the caller keeps its own reference to it. A nil or
    // unusable image raises ZuCocoaUtil::CocoaException.
    static std::shared_ptr<CIImage> imageWithCGImage(CGImage* image);
    // The image of a copy of the picture (its mask as alpha), which the wrapper owns. A null
    // picture raises NilObjectException; one that cannot be copied ZuCocoaUtil::CocoaException.
    static std::shared_ptr<CIImage> ImageWithZuPicture(const std::shared_ptr<Picture>& picture);

    // The zero rectangle on a wrapper whose object is nil; an infinite extent as the platform's
    // infinite rectangle.
    OSLib::CGRect extent();
    // The picture's copy made by ImageWithZuPicture, nullptr otherwise. Borrowed.
    CGImage* ZuCGImageRef() const { return _zuCGImageRef; }

private:
    CGImage* _zuCGImageRef = nullptr;
};

}  // namespace CocoaLibMod
