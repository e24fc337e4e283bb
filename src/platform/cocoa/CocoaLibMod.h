#pragma once
// CocoaLibMod: the program's typed road to Foundation and Core Image objects of our Objective-C
// runtime (objc/ObjcRuntime.h). This header gives what every wrapper shares: the range value,
// class lookup by name and the object type. The wrappers themselves are NSObject and its
// subclasses; every message goes through a MessageFrame.
#include <QString>
#include <cstdint>

#include "platform/objc/ObjcRuntime.h"

namespace CocoaLibMod {

using id = ObjcRuntime::id;

// Foundation's range: the first index, then the count.
struct NSRange {
    int32_t location = 0;
    int32_t length = 0;
};

NSRange NSMakeRange(int32_t location, int32_t length);

// The loaded class of that name (a class object that receives class messages); nullptr when
// no such class is loaded. Our runtime is linked, so this never raises FunctionNotFoundException.
id NSClassFromString(const QString& className);
// How many times NSClassFromString has run in this process (class lookups are counted so that
// their caching can be checked).
int64_t NSClassFromStringCallCount();

}  // namespace CocoaLibMod
