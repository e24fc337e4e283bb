#pragma once
// ZuCocoaUtil: texts and arrays out of Objective-C objects. Each message is sent in its own
// MessageFrame; an Objective-C exception leaves as ObjCException. Any thread.
#include <QString>
#include <vector>

#include "platform/cocoa/CocoaException.h"
#include "platform/cocoa/CocoaLibMod.h"

namespace ZuCocoaUtil {

// The text of an NSString, every character kept; "" for nil.
QString NSStringToString(CocoaLibMod::id string);
// The elements of an NSArray in order, borrowed (valid while the array holds them); empty for
// nil.
std::vector<CocoaLibMod::id> NSArrayToArray(CocoaLibMod::id array);

}  // namespace ZuCocoaUtil
