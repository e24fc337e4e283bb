#pragma once
// CocoaLibMod::NSObject: the wrapper of one Objective-C object and the base of every wrapper.
// A wrapper made with own true holds one reference of its own (it retains the object when made
// and releases it when destroyed); with own false it borrows the object and never retains or
// releases it. Adopting an object the caller already owns: own true, then release() once.
// Wrappers are shared objects (std::shared_ptr); the class messages of the subclasses answer
// new ones. A wrapper whose object is nil is allowed: its messages do nothing and answer 0.
// Threads: any thread, one at a time per wrapper (the object's counting is atomic).
#include <QString>
#include <memory>

#include "framework/Object.h"
#include "platform/cocoa/CocoaClass.h"
#include "platform/cocoa/CocoaException.h"
#include "platform/cocoa/CocoaLibMod.h"

namespace CocoaLibMod {

class NSObject : public Object {
public:
    NSObject(id object, bool own);
    NSObject(const NSObject&) = delete;
    NSObject& operator=(const NSObject&) = delete;
    ~NSObject() override;

    QString ClassName() const override { return QStringLiteral("CocoaLibMod.NSObject"); }

    // The wrapped object, not retained for the caller.
    id Ref() const { return _ref; }
    // One Objective-C reference more or less; nothing when the object is nil.
    virtual void retain();
    virtual void release();
    // The object's count; -1 for objects that are never freed (all 32 bits set); 0 for nil.
    int32_t retainCount();

    // The Objective-C class "NSObject" of "com.apple.Foundation", made on first use.
    static CocoaLibMod::CocoaClass& CocoaClass();

private:
    id _ref;
    bool IsResponsible = false;
};

// What a class message does when its class answers nil.
enum class NilRule { AnswerNil, Raise };

// Wraps the answer of a class message in a new X that owns it (call inside the message's
// frame, before its pool ends). nil answers nullptr or raises ZuCocoaUtil::CocoaException.
template <class X>
std::shared_ptr<X> WrapAnswer(id answer, NilRule rule) {
    if (!answer) {
        if (rule == NilRule::Raise) throw ZuCocoaUtil::CocoaException();
        return nullptr;
    }
    return std::make_shared<X>(answer, true);
}

}  // namespace CocoaLibMod
