#include "platform/cocoa/ZuCocoaUtil.h"

#include "platform/cocoa/MessageFrame.h"

namespace ZuCocoaUtil {

QString NSStringToString(CocoaLibMod::id string) {
    if (!string) return QString();
    CocoaLibMod::MessageFrame frame;
    // A copy of the whole text: it does not change if the string is changed afterwards.
    return frame.SendForText(string, "substringFromIndex:", {ObjcValue::Int32(0)});
}

std::vector<CocoaLibMod::id> NSArrayToArray(CocoaLibMod::id array) {
    int32_t count;
    {
        CocoaLibMod::MessageFrame frame;
        count = frame.Send(array, "count").ToInt32();
    }
    if (count <= 0) return {};
    std::vector<CocoaLibMod::id> elements(size_t(count), nullptr);
    {
        CocoaLibMod::MessageFrame frame;
        frame.Send(array, "getObjects:range:",
                   {ObjcValue::Pointer(elements.data()), ObjcValue::Struct(CocoaLibMod::NSMakeRange(0, count))});
    }
    return elements;
}

}  // namespace ZuCocoaUtil
