#pragma once
// OSLib::CFBundle: a bundle of the process-wide registry (CFTypes.h), found by identifier, and
// the data symbols it exports. The wrapper owns one reference: it retains a bundle it finds
// (the lookup itself gives none) and releases it when it goes.
// Threads: any; the registry is guarded.
#include <QString>

#include "platform/CFTypes.h"

namespace OSLib {

class CFBundle {
public:
    // The registered bundle with that identifier; GetPointer() is nullptr when there is none.
    explicit CFBundle(const QString& identifier);
    // Takes over the caller's reference (nullptr allowed).
    explicit CFBundle(::CFBundle* pointer) : Ref(pointer) {}
    CFBundle(const CFBundle&) = delete;
    CFBundle& operator=(const CFBundle&) = delete;
    ~CFBundle();

    ::CFBundle* GetPointer() const { return Ref; }
    // The address of the named data symbol; with dereference, the pointer stored at that address.
    // nullptr when there is no bundle or it does not export the name.
    void* DataPointer(const QString& name, bool dereference) const;

private:
    ::CFBundle* Ref = nullptr;
};

}  // namespace OSLib
