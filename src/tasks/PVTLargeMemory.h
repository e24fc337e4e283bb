#pragma once
// Storage for the large byte arrays of a decode (a file's contents, its entropy data): from a
// mebibyte up it is a private mapping at a 2 MiB boundary advised for huge pages, so the first
// write of fresh memory costs a page fault per 2 MiB instead of one per 4 KiB page (on the
// virtual machines we run on a 4 KiB fault costs about 10 µs, far more under load: the first
// read of an 8 MB file paid more than its decode). Smaller arrays come from operator new.
// Header only and free of Qt: the parallel JPEG decoder stands alone (its fuzz target).
//
// Threads: any; nothing is shared.
#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

namespace PVTLargeMemory {

constexpr size_t kHugePage = 2u * 1024 * 1024;
constexpr size_t kHugeFrom = 1024u * 1024;

inline size_t MappedBytes(size_t bytes) { return (bytes + kHugePage - 1) / kHugePage * kHugePage; }

// Storage of at least `bytes`; throws std::bad_alloc. Release with the same byte count.
inline void* Allocate(size_t bytes) {
    if (bytes < kHugeFrom) return ::operator new(bytes);
    if (bytes > size_t(-1) / 2) throw std::bad_alloc();
    const size_t size = MappedBytes(bytes);
    const size_t span = size + kHugePage;
    void* m = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (m == MAP_FAILED) throw std::bad_alloc();
    auto* raw = static_cast<uint8_t*>(m);
    auto* base = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(raw) + kHugePage - 1) / kHugePage * kHugePage);
    if (base > raw) ::munmap(raw, size_t(base - raw));
    const size_t tail = size_t(raw + span - (base + size));
    if (tail > 0) ::munmap(base + size, tail);
    ::madvise(base, size, MADV_HUGEPAGE);  // advice only: without it the pages come one by one
    return base;
}

inline void Release(void* p, size_t bytes) noexcept {
    if (!p) return;
    if (bytes < kHugeFrom)
        ::operator delete(p);
    else
        ::munmap(p, MappedBytes(bytes));
}

}  // namespace PVTLargeMemory

// A vector allocator over PVTLargeMemory. Elements made without a value are left uninitialised:
// a vector grown to take a file's bytes is written by the read, not zeroed first.
template <class T>
struct PVTLargeAllocator {
    using value_type = T;
    PVTLargeAllocator() = default;
    template <class U>
    PVTLargeAllocator(const PVTLargeAllocator<U>&) noexcept {}
    T* allocate(size_t n) {
        if (n > size_t(-1) / sizeof(T)) throw std::bad_alloc();
        return static_cast<T*>(PVTLargeMemory::Allocate(n * sizeof(T)));
    }
    void deallocate(T* p, size_t n) noexcept { PVTLargeMemory::Release(p, n * sizeof(T)); }
    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    template <class U>
    bool operator==(const PVTLargeAllocator<U>&) const noexcept {
        return true;
    }
};

using PVTLargeBytes = std::vector<uint8_t, PVTLargeAllocator<uint8_t>>;
