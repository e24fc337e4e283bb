/*
 * Sends Objective-C messages and turns exceptions thrown by the runtime into the framework's
 * ObjCException. Argument strings belong to the frame and are released in its destructor, before
 * the member pool is destroyed.
 */
#include "platform/cocoa/MessageFrame.h"

#include <memory>

#include "framework/Exceptions.h"
#include "platform/CFTypes.h"
#include "platform/objc/NSExceptionObject.h"

namespace {

[[noreturn]] void raiseObjCException(CFObject* exception) {
    QString message = QStringLiteral("Objective-C exception");
    if (auto* e = dynamic_cast<NSExceptionObject*>(exception))
        message = e->Name()->Text() + QStringLiteral(": ") + e->Reason()->Text();
    std::shared_ptr<void> handle;
    if (exception) {
        // The handle needs a reference of its own, because the C++ exception travels on after the
        // frame and its pool have ended. The deleter gives that reference back when the last copy
        // of the handle goes.
        exception->Retain();
        handle = std::shared_ptr<void>(static_cast<void*>(exception),
                                       [](void* p) { static_cast<CFObject*>(p)->Release(); });
    }
    throw ObjCException(message, std::move(handle));
}

}  // namespace

namespace CocoaLibMod {

MessageFrame::~MessageFrame() {
    for (CFString* s : m_strings) s->Release();
}

ObjcValue MessageFrame::Text(const QString& text) {
    auto* s = new CFString(text);
    m_strings.push_back(s);
    return ObjcValue::Object(s);
}

ObjcValue MessageFrame::Send(id receiver, const char* selector, std::initializer_list<ObjcValue> args) {
    try {
        return ObjcRuntime::Send(receiver, ObjcRuntime::sel_registerName(selector), args);
    } catch (const ObjcThrown& thrown) {
        raiseObjCException(thrown.Exception());
    }
}

QString MessageFrame::SendForText(id receiver, const char* selector, std::initializer_list<ObjcValue> args) {
    CFObject* answer = Send(receiver, selector, args).ToObject();
    auto* text = dynamic_cast<CFString*>(answer);
    // The cast fails for nil and for answers that are not strings, and both give a null QString.
    if (!text) return QString();
    // One reference of our own while the text is read, as the answer belongs to the pool.
    text->Retain();
    QString result = text->Text();
    text->Release();
    return result;
}

}  // namespace CocoaLibMod
