/*
 * Makes Core Image colours by sending class messages to CIColor and wrapping what comes back. The
 * component factories send their floats as given, while the framework colour is first split into
 * bytes and then goes through the three-component factory.
 */
#include "platform/cocoa/CIColor.h"

#include "platform/cocoa/MessageFrame.h"

namespace CocoaLibMod {

CocoaLibMod::CocoaClass& CIColor::CocoaClass() {
    static CocoaLibMod::CocoaClass cls(QStringLiteral("CIColor"), QStringLiteral("com.apple.QuartzCore"));
    return cls;
}

std::shared_ptr<CIColor> CIColor::colorWithRedGreenBlue(float red, float green, float blue) {
    MessageFrame frame;
    const id answer = frame.Send(CocoaClass().Ref(), "colorWithRed:green:blue:",
                                 {ObjcValue::Float(red), ObjcValue::Float(green), ObjcValue::Float(blue)})
                          .ToObject();
    // The wrapping must happen while the frame is alive, because its pool may hold the only
    // reference to the answer.
    return WrapAnswer<CIColor>(answer, NilRule::AnswerNil);
}

std::shared_ptr<CIColor> CIColor::colorWithRedGreenBlueAlpha(float red, float green, float blue, float alpha) {
    MessageFrame frame;
    const id answer =
        frame.Send(CocoaClass().Ref(), "colorWithRed:green:blue:alpha:",
                   {ObjcValue::Float(red), ObjcValue::Float(green), ObjcValue::Float(blue), ObjcValue::Float(alpha)})
            .ToObject();
    return WrapAnswer<CIColor>(answer, NilRule::AnswerNil);
}

// Bits 16 to 23 are red, 8 to 15 green and 0 to 7 blue: 0xFF8000 gives 1, about 0.502 and 0. The
// conversion to double comes before the division, as integer division would turn every value below
// 255 into 0.
std::shared_ptr<CIColor> CIColor::ColorWithZuColor(Color color) {
    const uint32_t v = color.ToUInt32();
    const double red = double((v >> 16) & 255) / 255;
    const double green = double((v >> 8) & 255) / 255;
    const double blue = double(v & 255) / 255;
    return colorWithRedGreenBlue(float(red), float(green), float(blue));
}

}  // namespace CocoaLibMod
