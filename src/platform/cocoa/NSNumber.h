#pragma once
// CocoaLibMod::NSNumber: numbers for Core Image parameters. The class messages answer a new
// wrapper owning the number; a nil answer raises ZuCocoaUtil::CocoaException.
#include "platform/cocoa/NSObject.h"

namespace CocoaLibMod {

class NSNumber : public NSObject {
public:
    using NSObject::NSObject;
    QString ClassName() const override { return QStringLiteral("CocoaLibMod.NSNumber"); }
    static CocoaLibMod::CocoaClass& CocoaClass();

    // The value travels as a 32-bit float, never widened.
    static std::shared_ptr<NSNumber> numberWithFloat(float value);
    // Signed, 32 bits wide.
    static std::shared_ptr<NSNumber> numberWithLong(int32_t value);
    static std::shared_ptr<NSNumber> numberWithDouble(double value);
};

}  // namespace CocoaLibMod
