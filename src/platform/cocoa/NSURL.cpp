/*
 * Turns a text into a Foundation URL and reads a URL back as text. Foundation judges the text, and
 * a nil answer becomes nullptr, so callers test the pointer instead of catching an exception.
 */
#include "platform/cocoa/NSURL.h"

#include "platform/cocoa/MessageFrame.h"

namespace CocoaLibMod {

CocoaLibMod::CocoaClass& NSURL::CocoaClass() {
    static CocoaLibMod::CocoaClass cls(QStringLiteral("NSURL"), QStringLiteral("com.apple.Foundation"));
    return cls;
}

std::shared_ptr<NSURL> NSURL::URLWithString(const QString& text) {
    MessageFrame frame;
    const id answer = frame.Send(CocoaClass().Ref(), "URLWithString:", {frame.Text(text)}).ToObject();
    return WrapAnswer<NSURL>(answer, NilRule::AnswerNil);
}

QString NSURL::absoluteString() {
    MessageFrame frame;
    return frame.SendForText(Ref(), "absoluteString");
}

}  // namespace CocoaLibMod
