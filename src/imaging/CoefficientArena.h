#pragma once
// Memory for the whole-image coefficient arrays of one JPEG decode (the arrays libjpeg needs for
// progressive and multi-scan files: 72 MB for a 24-megapixel 4:2:0 file), lent from a pool that
// outlives the decoding threads (task workers end when their queue runs dry), so the memory stays
// with the process from one decode to the next.
// Why: fresh memory costs a page fault and the kernel's zeroing on the first touch of every page
// (on the virtual machines we run on, 72 MB took 1.5 s in 4 KiB pages and 0.4 s in huge pages),
// and memory handed back after each decode made every worker fault it in again while the workers
// queued on the process's memory map.
// - Each arena reserves kReserveBytes of address space once (no memory until touched), asks for
//   transparent huge pages, and keeps what a decode touched for the next one: it is never
//   remapped, so a larger file only faults in its additional pages.
// - A decode larger than the reservation gets a mapping of its own, unmapped when it is returned.
// - The pool keeps at most one arena per core: more exist only while more decodes run at once.
// Threads: Borrow and Return on any thread (the pool has its own lock); an arena is used by one
// decode at a time.
#include <cstddef>
#include <cstdint>

class CoefficientArena {
public:
    // A 24-megapixel 4:2:2 file needs 96 MB, a 4:2:0 one 72 MB.
    static constexpr size_t kReserveBytes = 96u * 1024 * 1024;

    // An arena from the pool, or a new one; nullptr only when no address space is left.
    static CoefficientArena* Borrow();
    // Gives an arena back once its decode is over (nullptr: nothing).
    static void Return(CoefficientArena* arena);
    // The arenas kept in the pool now; TrimPool lets go of all but `keep` of them (after a few
    // seconds without decoding: Workspaces.h) and answers how many went.
    static size_t PooledCount();
    static size_t TrimPool(size_t keep);

    // At least `bytes` for the decode, all zero when `zeroed` (else it may hold an earlier
    // decode's data); nullptr when it cannot be mapped. Valid until the arena is returned.
    uint8_t* Take(size_t bytes, bool zeroed);
    // The bytes of the reservation touched so far (resident while the arena lives).
    size_t Touched() const { return m_touched; }

    ~CoefficientArena();
    CoefficientArena(const CoefficientArena&) = delete;
    CoefficientArena& operator=(const CoefficientArena&) = delete;

private:
    CoefficientArena() = default;
    void releaseLarge();

    uint8_t* m_base = nullptr;  // kReserveBytes, 2 MiB aligned
    size_t m_touched = 0;       // the rest of the reservation still reads as zero
    uint8_t* m_large = nullptr;
    size_t m_largeBytes = 0;
};
