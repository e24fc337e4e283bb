#pragma once
// CocoaLibMod::NSString: texts for Core Image parameters.
#include "platform/cocoa/NSObject.h"

namespace CocoaLibMod {

class NSString : public NSObject {
public:
    using NSObject::NSObject;
    QString ClassName() const override { return QStringLiteral("CocoaLibMod.NSString"); }
    static CocoaLibMod::CocoaClass& CocoaClass();

    // A new NSString of the text (every character kept); nullptr when Foundation answers nil.
    static std::shared_ptr<NSString> stringWithString(const QString& text);
};

}  // namespace CocoaLibMod
