#pragma once
// Happens-before marks for the thread sanitizer on the hand-overs it cannot see by itself. Qt's
// posted-event queue is guarded by Qt's own futex-based mutex inside the uninstrumented Qt
// library, so a queued call's captured state, written by the poster and read by the main thread,
// looks unordered to the sanitizer. Each hand-over marks a release on the poster's side and an
// acquire on the receiving side, both on an address unique to that hand-over.
//
// Compiled only under -fsanitize=thread (clang or gcc); otherwise every mark is an empty inline
// function and HandOver gives back the callable itself, so there is no cost in other builds.
// Any thread may call.
#include <type_traits>
#include <utility>

#if defined(__SANITIZE_THREAD__)
#define TAVRA_TSAN_ANNOTATIONS 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TAVRA_TSAN_ANNOTATIONS 1
#endif
#endif

#ifdef TAVRA_TSAN_ANNOTATIONS
extern "C" void __tsan_acquire(void* addr);
extern "C" void __tsan_release(void* addr);
#endif

namespace TsanAnnotations {

// Everything this thread wrote before the call happens before whatever follows an Acquire of the
// same address on another thread.
inline void Release(const void* address) {
#ifdef TAVRA_TSAN_ANNOTATIONS
    __tsan_release(const_cast<void*>(address));
#else
    (void)address;
#endif
}

inline void Acquire(const void* address) {
#ifdef TAVRA_TSAN_ANNOTATIONS
    __tsan_acquire(const_cast<void*>(address));
#else
    (void)address;
#endif
}

#ifdef TAVRA_TSAN_ANNOTATIONS
// A callable for a queued call (QMetaObject::invokeMethod). Qt builds its slot object around the
// callable before it takes the lock of the event queue, so the release has to come from inside
// that object: each construction releases on the callable's own address, which the copy inside
// the slot object keeps until Qt deletes it. The receiving thread acquires there when it calls the
// callable and releases again when the call ends, because the last reference to the slot object,
// and so its destruction, may still be the poster's; the destructor acquires on whichever thread
// runs it (an uncalled one goes when the receiver went away first).
template <typename F>
class HandOverCall {
public:
    explicit HandOverCall(F work) : m_work(std::move(work)) { Release(this); }
    HandOverCall(HandOverCall&& other) noexcept(std::is_nothrow_move_constructible_v<F>)
        : m_work(std::move(other.m_work)) {
        Release(this);
    }
    HandOverCall(const HandOverCall& other) : m_work(other.m_work) { Release(this); }
    HandOverCall& operator=(const HandOverCall&) = delete;
    HandOverCall& operator=(HandOverCall&&) = delete;
    ~HandOverCall() { Acquire(this); }

    decltype(auto) operator()() {
        Acquire(this);
        const ReleaseOnExit mark{this};
        return m_work();
    }

private:
    struct ReleaseOnExit {
        const void* address;
        ~ReleaseOnExit() { Release(address); }
    };

    F m_work;
};

template <typename F>
HandOverCall<std::decay_t<F>> HandOver(F&& work) {
    return HandOverCall<std::decay_t<F>>(std::forward<F>(work));
}
#else
// Without the sanitizer the callable goes to Qt as it is.
template <typename F>
std::decay_t<F> HandOver(F&& work) {
    return std::forward<F>(work);
}
#endif

}  // namespace TsanAnnotations
