#pragma once
// Storage for the large byte arrays of a decode (a file's contents, its entropy data): from a
// mebibyte up it is a huge-page mapping (platform/HugePageMapping.h), so the first write of fresh
// memory costs a page fault per 2 MiB instead of one per 4 KiB page (the first read of an 8 MB
// file paid more than its decode). Smaller arrays come from operator new.
// Header only and free of Qt: the parallel JPEG decoder stands alone (its fuzz target).
//
// Threads: any; nothing is shared.
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

#include "platform/HugePageMapping.h"

namespace LargeMemory {

constexpr size_t kHugeFrom = 1024u * 1024;

inline size_t MappedBytes(size_t bytes) { return HugePageMapping::RoundUp(bytes, HugePageMapping::kHugePage); }

// Storage of at least `bytes`; throws std::bad_alloc. Release with the same byte count.
inline void* Allocate(size_t bytes) {
    if (bytes < kHugeFrom) return ::operator new(bytes);
    if (bytes > size_t(-1) / 2) throw std::bad_alloc();
    uint8_t* base = HugePageMapping::MapAligned(MappedBytes(bytes));
    if (!base) throw std::bad_alloc();
    return base;
}

inline void Release(void* p, size_t bytes) noexcept {
    if (!p) return;
    if (bytes < kHugeFrom)
        ::operator delete(p);
    else
        HugePageMapping::Unmap(p, MappedBytes(bytes));
}

}  // namespace LargeMemory

// A vector allocator over LargeMemory. Elements made without a value are left uninitialised:
// a vector grown to take a file's bytes is written by the read, not zeroed first.
template <class T>
struct LargeAllocator {
    using value_type = T;
    LargeAllocator() = default;
    template <class U>
    LargeAllocator(const LargeAllocator<U>&) noexcept {}
    T* allocate(size_t n) {
        if (n > size_t(-1) / sizeof(T)) throw std::bad_alloc();
        return static_cast<T*>(LargeMemory::Allocate(n * sizeof(T)));
    }
    void deallocate(T* p, size_t n) noexcept { LargeMemory::Release(p, n * sizeof(T)); }
    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    template <class U>
    bool operator==(const LargeAllocator<U>&) const noexcept {
        return true;
    }
};

using LargeBytes = std::vector<uint8_t, LargeAllocator<uint8_t>>;
