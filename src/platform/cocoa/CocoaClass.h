#pragma once
// CocoaLibMod::CocoaClass: an Objective-C class named by class name and bundle identifier,
// found on demand. Ref looks the class up (NSClassFromString) while it is not found and keeps
// it once it is; an empty class name never leads to a lookup. CocoaConst reads a data symbol of
// the bundle: "*name" the pointer stored in the symbol (the value of an exported constant),
// "name" the symbol's address; nullptr when the bundle is not loaded or lacks the symbol.
// Threads: any; each wrapper class's CocoaClass is shared, so its state is guarded.
#include <QString>
#include <atomic>
#include <memory>
#include <mutex>

#include "platform/cocoa/CocoaLibMod.h"

namespace OSLib {
class CFBundle;
}

namespace CocoaLibMod {

class CocoaClass {
public:
    CocoaClass(QString className, QString bundleId);
    CocoaClass(const CocoaClass&) = delete;
    CocoaClass& operator=(const CocoaClass&) = delete;
    ~CocoaClass();

    void* CocoaConst(const QString& symbolName);
    // The class object; nullptr while the class is not loaded.
    id Ref();
    const QString& ClassName() const { return _className; }
    const QString& BundleId() const { return _bundleId; }

protected:
    std::unique_ptr<OSLib::CFBundle> _bundle;  // made on the first CocoaConst
    std::atomic<id> _ref{nullptr};
    QString _bundleId;
    QString _className;

private:
    std::mutex m_mutex;
};

}  // namespace CocoaLibMod
