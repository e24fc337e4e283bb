/*
 * Finds an Objective-C class and the data symbols of its bundle on demand and keeps what it found.
 * One mutex guards both the slow path of the class lookup and the bundle.
 */
#include "platform/cocoa/CocoaClass.h"

#include <utility>

#include "platform/CFBundle.h"

namespace CocoaLibMod {

CocoaClass::CocoaClass(QString className, QString bundleId)
    : _bundleId(std::move(bundleId)), _className(std::move(className)) {}

CocoaClass::~CocoaClass() = default;

id CocoaClass::Ref() {
    id found = _ref.load(std::memory_order_acquire);
    if (found || _className.isEmpty()) return found;
    std::lock_guard lock(m_mutex);
    // Another thread may have stored the class while this one waited for the lock. A failed lookup
    // stores null, so the next call tries again.
    found = _ref.load(std::memory_order_relaxed);
    if (!found) {
        found = NSClassFromString(_className);
        _ref.store(found, std::memory_order_release);
    }
    return found;
}

void* CocoaClass::CocoaConst(const QString& symbolName) {
    const bool dereference = symbolName.startsWith(QLatin1Char('*'));
    std::lock_guard lock(m_mutex);
    // A bundle that was not loaded at the last attempt is looked for again.
    if (!_bundle || !_bundle->GetPointer()) {
        ObjcRuntime::LoadSystemFrameworks();
        _bundle = std::make_unique<OSLib::CFBundle>(_bundleId);
    }
    return _bundle->DataPointer(dereference ? symbolName.mid(1) : symbolName, dereference);
}

}  // namespace CocoaLibMod
