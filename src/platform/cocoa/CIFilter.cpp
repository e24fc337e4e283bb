/*
 * Wraps Core Image filters: lists their names by category, makes one by name, and sets and reads
 * its inputs and output by key. Strings for the messages are made by the frame and live until it
 * ends.
 */
#include "platform/cocoa/CIFilter.h"

#include "platform/cocoa/MessageFrame.h"
#include "platform/cocoa/ZuCocoaUtil.h"

namespace CocoaLibMod {

CocoaLibMod::CocoaClass& CIFilter::CocoaClass() {
    static CocoaLibMod::CocoaClass cls(QStringLiteral("CIFilter"), QStringLiteral("com.apple.QuartzCore"));
    return cls;
}

QStringList CIFilter::FilterNamesInCategory(const QString& category) {
    const id receiver = CocoaClass().Ref();
    // The constant's value, never its address: an address sent as a string would be read as one.
    const QString symbol = category.startsWith(QLatin1Char('*')) ? category : QLatin1Char('*') + category;
    // The leading star asks CocoaConst for the pointer stored in the symbol, so "kCICategoryBlur"
    // is looked up as "*kCICategoryBlur". An unknown constant gives null and ends the call before
    // any message is sent.
    auto* value = static_cast<id>(CocoaClass().CocoaConst(symbol));
    if (!value) return {};
    MessageFrame frame;
    const id array = frame.Send(receiver, "filterNamesInCategory:", {ObjcValue::Object(value)}).ToObject();
    // The texts are read while the frame still holds the answered array.
    QStringList names;
    for (id name : ZuCocoaUtil::NSArrayToArray(array)) names << ZuCocoaUtil::NSStringToString(name);
    return names;
}

std::shared_ptr<CIFilter> CIFilter::FilterWithName(const QString& name) {
    MessageFrame frame;
    const id answer = frame.Send(CocoaClass().Ref(), "filterWithName:", {frame.Text(name)}).ToObject();
    // A nil answer raises here, so callers get a wrapper or an exception and need no null check.
    return WrapAnswer<CIFilter>(answer, NilRule::Raise);
}

void CIFilter::setDefaults() {
    MessageFrame frame;
    frame.Send(Ref(), "setDefaults");
}

void CIFilter::setValueForKey(id value, const QString& key) {
    MessageFrame frame;
    frame.Send(Ref(), "setValue:forKey:", {ObjcValue::Object(value), frame.Text(key)});
}

// No reference is taken and the frame's pool ends on return, so the pointer is good only while
// something else holds the object.
id CIFilter::valueForKey(const QString& key) {
    MessageFrame frame;
    return frame.Send(Ref(), "valueForKey:", {frame.Text(key)}).ToObject();
}

}  // namespace CocoaLibMod
