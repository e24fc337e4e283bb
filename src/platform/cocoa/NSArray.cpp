/*
 * Reads an Objective-C array: its count, its description and single elements.
 */
#include "platform/cocoa/NSArray.h"

#include "platform/cocoa/MessageFrame.h"

namespace CocoaLibMod {

CocoaLibMod::CocoaClass& NSArray::CocoaClass() {
    static CocoaLibMod::CocoaClass cls(QStringLiteral("NSArray"), QStringLiteral("com.apple.Foundation"));
    return cls;
}

int32_t NSArray::count() {
    MessageFrame frame;
    return frame.Send(Ref(), "count").ToInt32();
}

QString NSArray::description() {
    MessageFrame frame;
    return frame.SendForText(Ref(), "description");
}

// The element comes back without a reference of its own, so a caller that keeps it beyond the
// array's life must retain it.
id NSArray::objectAtIndex(int32_t index) {
    MessageFrame frame;
    return frame.Send(Ref(), "objectAtIndex:", {ObjcValue::Int32(index)}).ToObject();
}

}  // namespace CocoaLibMod
