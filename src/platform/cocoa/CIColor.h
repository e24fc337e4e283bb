#pragma once
// CocoaLibMod::CIColor: colours for Core Image parameters. Components travel as 32-bit floats,
// unchanged (no clamping). A nil answer gives nullptr.
#include "framework/Color.h"
#include "platform/cocoa/NSObject.h"

namespace CocoaLibMod {

class CIColor : public NSObject {
public:
    using NSObject::NSObject;
    QString ClassName() const override { return QStringLiteral("CocoaLibMod.CIColor"); }
    static CocoaLibMod::CocoaClass& CocoaClass();

    static std::shared_ptr<CIColor> colorWithRedGreenBlue(float red, float green, float blue);
    static std::shared_ptr<CIColor> colorWithRedGreenBlueAlpha(float red, float green, float blue, float alpha);
    // Red, green and blue of the colour over 255 (opaque); the colour's alpha byte is not read.
    static std::shared_ptr<CIColor> ColorWithZuColor(Color color);
};

}  // namespace CocoaLibMod
