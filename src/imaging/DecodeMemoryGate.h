#pragma once
// A byte budget for the large transient buffers of picture decoding (the whole-image coefficient
// arrays a progressive JPEG needs). Decoders on several workers take their share before they
// allocate and give it back after; a share that does not fit waits until others give theirs
// back, so the sum held at once stays within the budget. A share larger than the whole budget is
// granted only while nobody else holds one, so it never waits forever.
// Threads: any; guarded by its own mutex. Acquire blocks the caller (call it on workers, never
// while holding another lock).
#include <condition_variable>
#include <cstdint>
#include <mutex>

class DecodeMemoryGate {
public:
    explicit DecodeMemoryGate(int64_t budgetBytes);
    DecodeMemoryGate(const DecodeMemoryGate&) = delete;
    DecodeMemoryGate& operator=(const DecodeMemoryGate&) = delete;

    // Blocks until the bytes fit; values below 1 are granted at once.
    void Acquire(int64_t bytes);
    void Release(int64_t bytes);

    int64_t Budget() const;
    // Changes the budget; waiting callers are woken to look again. Values below 1 become 1.
    void SetBudget(int64_t budgetBytes);
    // The bytes held now and the highest sum held at once so far.
    int64_t Held() const;
    int64_t PeakHeld() const;

    // The gate shared by the program's decoders, with SharedBudgetFor the machine's memory.
    static DecodeMemoryGate& Shared();
    // A thirty-second of the physical memory, at least 96 MiB and at most 1 GiB: on 16 GiB and
    // more, one 24-megapixel progressive decode (72 MB of coefficients) per core of an 8-core
    // machine, so the thumbnail workers do not queue behind each other; on small machines fewer
    // at once.
    static int64_t SharedBudgetFor(int64_t physicalBytes);

    // Holds a share for one scope.
    class Ticket {
    public:
        Ticket(DecodeMemoryGate& gate, int64_t bytes) : m_gate(gate), m_bytes(bytes) { gate.Acquire(bytes); }
        ~Ticket() { m_gate.Release(m_bytes); }
        Ticket(const Ticket&) = delete;
        Ticket& operator=(const Ticket&) = delete;

    private:
        DecodeMemoryGate& m_gate;
        int64_t m_bytes;
    };

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_released;
    int64_t m_budget;
    int64_t m_held = 0;
    int64_t m_peak = 0;
    int m_holders = 0;
};
