#pragma once
// A replaceable function held behind a lock: the program's seams where tests (or a later module)
// put in their own answerer, sink or window. Set answers the previous function, so a scope can put
// it back; Get answers a copy that the caller runs outside the lock. Any thread may call.
#include <mutex>
#include <utility>

template <class Fn>
class Hook {
public:
    Fn Set(Fn fn) {
        std::lock_guard lock(m_mutex);
        Fn previous = std::move(m_fn);
        m_fn = std::move(fn);
        return previous;
    }
    Fn Get() const {
        std::lock_guard lock(m_mutex);
        return m_fn;
    }

private:
    mutable std::mutex m_mutex;
    Fn m_fn;
};
