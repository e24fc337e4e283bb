/*
 * Ties one Objective-C reference to the life of a C++ wrapper: the constructor retains when asked
 * to own, and the destructor gives that reference back.
 */
#include "platform/cocoa/NSObject.h"

#include "platform/cocoa/MessageFrame.h"

namespace CocoaLibMod {

NSObject::NSObject(id object, bool own) : _ref(object), IsResponsible(own) {
    // Virtual dispatch stops at this class during construction and destruction, so a subclass
    // override of retain or release is not reached from either place.
    if (own) retain();
}

NSObject::~NSObject() {
    if (IsResponsible) {
        try {
            release();
        } catch (const RuntimeException&) {
            // A destructor must not throw; our runtime's release raises nothing in practice.
        }
    }
    _ref = nullptr;
}

void NSObject::retain() {
    if (!_ref) return;
    MessageFrame frame;
    frame.Send(_ref, "retain");
}

void NSObject::release() {
    if (!_ref) return;
    MessageFrame frame;
    frame.Send(_ref, "release");
}

int32_t NSObject::retainCount() {
    if (!_ref) return 0;
    MessageFrame frame;
    return frame.Send(_ref, "retainCount").ToInt32();
}

CocoaLibMod::CocoaClass& NSObject::CocoaClass() {
    static CocoaLibMod::CocoaClass cls(QStringLiteral("NSObject"), QStringLiteral("com.apple.Foundation"));
    return cls;
}

}  // namespace CocoaLibMod
