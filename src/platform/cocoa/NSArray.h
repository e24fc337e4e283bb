#pragma once
// CocoaLibMod::NSArray: the list of applications that open a file. An index at or beyond the
// count leaves objectAtIndex as ObjCException (the array stays usable).
#include "platform/cocoa/NSObject.h"

namespace CocoaLibMod {

class NSArray : public NSObject {
public:
    using NSObject::NSObject;
    QString ClassName() const override { return QStringLiteral("CocoaLibMod.NSArray"); }
    static CocoaLibMod::CocoaClass& CocoaClass();

    int32_t count();
    QString description();
    // Borrowed: valid while the array holds the element.
    id objectAtIndex(int32_t index);
};

}  // namespace CocoaLibMod
