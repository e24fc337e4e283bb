#pragma once
// A replaceable function held behind a lock: the program's seams where tests (or a later module)
// put in their own answerer, sink or window. Set answers the previous function, so a scope can put
// it back; Get answers a copy that the caller runs outside the lock. Any thread may call.
//
// ScopedHook<&Owner::SetX> puts a function in through a seam's setter (one that answers the
// previous function) for the life of a scope and puts the previous one back at its end:
//     ScopedHook<&ModMessage::SetResponder> answer([](const MessageRequest&) { return "OK"; });
#include <mutex>
#include <type_traits>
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

namespace HookDetail {
template <class Setter>
struct SetterOf;
template <class Fn, class Arg>
struct SetterOf<Fn (*)(Arg)> {
    using Function = Fn;
    static_assert(std::is_same_v<std::decay_t<Arg>, Fn>, "a seam's setter takes and answers the same function type");
};
}  // namespace HookDetail

template <auto Setter>
class ScopedHook {
public:
    using Function = typename HookDetail::SetterOf<decltype(Setter)>::Function;

    // An empty function takes the seam's function out for the scope.
    explicit ScopedHook(Function fn = {}) : m_previous(Setter(std::move(fn))) {}
    ~ScopedHook() { Setter(std::move(m_previous)); }
    ScopedHook(const ScopedHook&) = delete;
    ScopedHook& operator=(const ScopedHook&) = delete;

private:
    Function m_previous;
};
