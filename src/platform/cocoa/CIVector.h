#pragma once
// CocoaLibMod::CIVector: points and single values for Core Image parameters, as 32-bit floats.
// A nil answer gives nullptr.
#include "platform/cocoa/NSObject.h"

namespace CocoaLibMod {

class CIVector : public NSObject {
public:
    using NSObject::NSObject;
    QString ClassName() const override { return QStringLiteral("CocoaLibMod.CIVector"); }
    static CocoaLibMod::CocoaClass& CocoaClass();

    static std::shared_ptr<CIVector> vectorWithXY(float x, float y);
    static std::shared_ptr<CIVector> vectorWithX(float x);
};

}  // namespace CocoaLibMod
