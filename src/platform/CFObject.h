#pragma once
// The reference-counted object our system-service layers hand around by pointer: the base of our
// Core Foundation and Objective-C objects, which share one counting scheme. A new object holds one reference for its creator; Retain adds one, Release gives one
// back and deletes the object at zero. Counting is atomic: any thread may retain and release.
// An immortal object (constant strings, shared singletons) reports the all-ones count and is
// never deleted.
#include <atomic>
#include <cstdint>

class CFObject {
public:
    CFObject() = default;
    CFObject(const CFObject&) = delete;
    CFObject& operator=(const CFObject&) = delete;
    virtual ~CFObject() = default;

    void Retain() {
        if (!m_immortal) m_count.fetch_add(1, std::memory_order_relaxed);
    }
    // Deletes the object when the last reference goes.
    void Release() {
        if (m_immortal) return;
        if (m_count.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
    }
    // The count as the platform reports it: unsigned 32 bits, all ones for an immortal object.
    uint32_t RetainCount() const { return m_immortal ? 0xFFFFFFFFu : m_count.load(std::memory_order_relaxed); }
    void MakeImmortal() { m_immortal = true; }

    // A short type name for diagnostics ("CFString", "CIFilter"...).
    virtual const char* TypeName() const { return "CFObject"; }

private:
    std::atomic<uint32_t> m_count{1};
    bool m_immortal = false;
};
