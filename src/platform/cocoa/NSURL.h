#pragma once
// CocoaLibMod::NSURL: a file's URL handed to Launch Services, and each application's URL read
// back.
#include "platform/cocoa/NSObject.h"

namespace CocoaLibMod {

class NSURL : public NSObject {
public:
    using NSObject::NSObject;
    QString ClassName() const override { return QStringLiteral("CocoaLibMod.NSURL"); }
    static CocoaLibMod::CocoaClass& CocoaClass();

    // nullptr (and no exception) for a text that is no valid absolute URL.
    static std::shared_ptr<NSURL> URLWithString(const QString& text);
    // "" on a wrapper whose object is nil.
    QString absoluteString();
};

}  // namespace CocoaLibMod
