#pragma once
// CocoaLibMod::MessageFrame: the frame around one Objective-C message. An Objective-C exception
// thrown during the send leaves as the framework's ObjCException, whose Handle() is the
// exception object (kept alive by the exception). The frame holds an autorelease pool and the
// temporary strings made for the send: whatever the message answered without giving ownership
// lives until the frame ends, so a caller that keeps an answer retains it (wraps it with own
// true) before then. Make one frame per send, on the stack of the sending thread.
#include <QString>
#include <initializer_list>
#include <vector>

#include "platform/cocoa/CocoaLibMod.h"

class CFString;

namespace CocoaLibMod {

class MessageFrame {
public:
    MessageFrame() = default;
    MessageFrame(const MessageFrame&) = delete;
    MessageFrame& operator=(const MessageFrame&) = delete;
    ~MessageFrame();

    // A new NSString of the text for an argument, released when the frame ends.
    ObjcValue Text(const QString& text);
    ObjcValue Send(id receiver, const char* selector, std::initializer_list<ObjcValue> args = {});
    // Sends a message that answers an NSString and gives its text ("" for nil).
    QString SendForText(id receiver, const char* selector, std::initializer_list<ObjcValue> args = {});

private:
    ObjcAutoreleasePool m_pool;
    std::vector<CFString*> m_strings;
};

}  // namespace CocoaLibMod
