#include "platform/CFBundle.h"

#include "platform/OSLib.h"

namespace OSLib {

CFBundle::CFBundle(const QString& identifier) {
    auto* text = new CFString(identifier);
    // The lookup lends the bundle; take our own reference so that the destructor may release it.
    Ref = static_cast<::CFBundle*>(CFRetain(CFBundleGetBundleWithIdentifier(text)));
    OSLib::CFRelease(text);
}

CFBundle::~CFBundle() {
    if (Ref) OSLib::CFRelease(Ref);
}

void* CFBundle::DataPointer(const QString& name, bool dereference) const {
    if (!Ref) return nullptr;
    auto* text = new CFString(name);
    void* address = CFBundleGetDataPointerForName(Ref, text);
    OSLib::CFRelease(text);
    if (!address) return nullptr;
    return dereference ? *static_cast<void* const*>(address) : address;
}

}  // namespace OSLib
