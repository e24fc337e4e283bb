#pragma once
// OSLib::CFURL: owns one reference to a URL object from construction to destruction.
// Made from a file item (its file URL) or by taking over a reference the caller owns.
// Threads: any; one object on one thread at a time.
#include "platform/CFTypes.h"

class FolderItem;

namespace OSLib {

class CFURL {
public:
    // The item's file URL. A null item raises NilObjectException; a URL text that does not parse
    // leaves the pointer nullptr.
    explicit CFURL(const FolderItem& file);
    // Takes over the caller's reference (nullptr allowed).
    explicit CFURL(::CFURL* pointer) : Pointer(pointer) {}
    CFURL(const CFURL&) = delete;
    CFURL& operator=(const CFURL&) = delete;
    ~CFURL();

    // Borrowed; nullptr when no URL was made.
    ::CFURL* GetPointer() const { return Pointer; }

protected:
    ::CFURL* Pointer = nullptr;
};

}  // namespace OSLib
