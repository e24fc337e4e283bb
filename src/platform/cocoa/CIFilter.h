#pragma once
// CocoaLibMod::CIFilter: a Core Image filter of our engine, made by its name, with its keyed
// inputs and its "outputImage".
#include <QStringList>

#include "platform/cocoa/NSObject.h"

namespace CocoaLibMod {

class CIFilter : public NSObject {
public:
    using NSObject::NSObject;
    QString ClassName() const override { return QStringLiteral("CocoaLibMod.CIFilter"); }
    static CocoaLibMod::CocoaClass& CocoaClass();

    // The filter names of a category given by its constant's name ("*kCICategoryBlur" or
    // "kCICategoryBlur"; the string held in the constant is sent either way). Empty for an
    // unknown constant or a category without filters.
    static QStringList FilterNamesInCategory(const QString& category);
    // A new filter; raises ZuCocoaUtil::CocoaException for a name the engine does not know.
    static std::shared_ptr<CIFilter> FilterWithName(const QString& name);

    void setDefaults();
    // value: any object's pointer (nil clears); the filter keeps its own reference. A key the
    // filter lacks or a value of the wrong kind raise ObjCException.
    void setValueForKey(id value, const QString& key);
    // Borrowed, nil included; "outputImage" stays valid until the next output is asked for or
    // the filter goes, so a caller that keeps it wraps it with own true.
    id valueForKey(const QString& key);
};

}  // namespace CocoaLibMod
