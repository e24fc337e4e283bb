/*
 * Makes a Foundation string from a QString: the frame that sends the message also prepares its
 * text argument, and the answer is wrapped before that frame closes.
 */
#include "platform/cocoa/NSString.h"

#include "platform/cocoa/MessageFrame.h"

namespace CocoaLibMod {

CocoaLibMod::CocoaClass& NSString::CocoaClass() {
    static CocoaLibMod::CocoaClass cls(QStringLiteral("NSString"), QStringLiteral("com.apple.Foundation"));
    return cls;
}

std::shared_ptr<NSString> NSString::stringWithString(const QString& text) {
    MessageFrame frame;
    const id answer = frame.Send(CocoaClass().Ref(), "stringWithString:", {frame.Text(text)}).ToObject();
    return WrapAnswer<NSString>(answer, NilRule::AnswerNil);
}

}  // namespace CocoaLibMod
