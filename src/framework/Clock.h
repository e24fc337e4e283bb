#pragma once
// The microsecond clock every timing rule reads. Real: monotonic microseconds since system start.
// Tests install a FakeClock and move it by hand, so nothing waits for real time.
// Any thread may read the clock; installing one is done by tests before the code under test runs.
#include <atomic>
#include <cstdint>

class Clock {
public:
    virtual ~Clock() = default;
    virtual int64_t Microseconds() const = 0;

    // The clock in force; the real one unless a test installed another.
    static Clock& Current();
    // Installs a clock (nullptr restores the real one). The caller keeps it alive while installed.
    static void Install(Clock* clock);
};

class RealClock : public Clock {
public:
    int64_t Microseconds() const override;
};

class FakeClock : public Clock {
public:
    explicit FakeClock(int64_t start = 1'000'000) : m_now(start) {}
    int64_t Microseconds() const override { return m_now.load(); }
    void Set(int64_t us) { m_now.store(us); }
    void Advance(int64_t us) { m_now.fetch_add(us); }
    void AdvanceMs(double ms) { m_now.fetch_add(int64_t(ms * 1000.0)); }

private:
    std::atomic<int64_t> m_now;
};

// Installs a fake clock for the lifetime of a scope.
class ScopedFakeClock : public FakeClock {
public:
    explicit ScopedFakeClock(int64_t start = 1'000'000) : FakeClock(start) { Clock::Install(this); }
    ~ScopedFakeClock() override { Clock::Install(nullptr); }
};

// The framework's Microseconds(): the current clock's reading as a Double.
inline double Microseconds() { return double(Clock::Current().Microseconds()); }
