/*
 * Makes Foundation numbers by sending a class message with one C++ value and wrapping what comes
 * back. The factories share one path: open a MessageFrame, send to the class, then wrap the answer
 * while the frame is still open, so that the wrapper takes its own reference before the frame
 * ends.
 */
#include "platform/cocoa/NSNumber.h"

#include "platform/cocoa/MessageFrame.h"

namespace CocoaLibMod {

CocoaLibMod::CocoaClass& NSNumber::CocoaClass() {
    static CocoaLibMod::CocoaClass cls(QStringLiteral("NSNumber"), QStringLiteral("com.apple.Foundation"));
    return cls;
}

std::shared_ptr<NSNumber> NSNumber::numberWithFloat(float value) {
    MessageFrame frame;
    const id answer = frame.Send(CocoaClass().Ref(), "numberWithFloat:", {ObjcValue::Float(value)}).ToObject();
    return WrapAnswer<NSNumber>(answer, NilRule::Raise);
}

std::shared_ptr<NSNumber> NSNumber::numberWithLong(int32_t value) {
    MessageFrame frame;
    const id answer = frame.Send(CocoaClass().Ref(), "numberWithLong:", {ObjcValue::Int32(value)}).ToObject();
    return WrapAnswer<NSNumber>(answer, NilRule::Raise);
}

std::shared_ptr<NSNumber> NSNumber::numberWithDouble(double value) {
    MessageFrame frame;
    const id answer = frame.Send(CocoaClass().Ref(), "numberWithDouble:", {ObjcValue::Double(value)}).ToObject();
    return WrapAnswer<NSNumber>(answer, NilRule::Raise);
}

}  // namespace CocoaLibMod
