#pragma once
// The registry of one service interface: the windows call a subsystem above them through a class
// derived from Service<Interface> whose virtual methods the subsystem overrides; the subsystem's
// module installs the implementation once at start-up (its install function, which the
// application runs in layer order), before any window or module starts.
//
// With none installed, Current() answers an object of the interface class itself where the
// interface is a complete class (its methods are the answers the windows need meanwhile: a kept
// choice, a session's history). An interface whose methods are pure has no such object: asking
// for it while none is installed is a fault of the caller, reported and ended with qFatal naming
// the interface (a test that needs one installs its own: tests/support/QuietServices.h,
// RecordingServices.h).
//
// Ownership: the registry holds the installed implementation; callers keep the answer of
// Current() only for the duration of a call. Threads: Current and Install may be called from any
// thread (a mutex guards the slot); what a service's methods allow is said by each interface.
#include <QtGlobal>

#include <memory>
#include <mutex>
#include <type_traits>
#include <typeinfo>
#include <utility>

template <class Interface>
class Service {
public:
    virtual ~Service() = default;

    // The installed implementation, else the interface's own object (made on first need); never
    // null: for an interface without one of its own, none installed is a fault (see above).
    static std::shared_ptr<Interface> Current() {
        std::lock_guard lock(SlotMutex());
        std::shared_ptr<Interface>& slot = Slot();
        if (!slot) slot = MakeOwn();
        if (!slot) qFatal("%s: no implementation installed", typeid(Interface).name());
        return slot;
    }
    // Installs an implementation (null takes it out); answers the previous one (the interface's
    // own object when none was installed, null for an interface without one).
    static std::shared_ptr<Interface> Install(std::shared_ptr<Interface> implementation) {
        std::lock_guard lock(SlotMutex());
        std::shared_ptr<Interface> previous = std::exchange(Slot(), std::move(implementation));
        return previous ? previous : MakeOwn();
    }
    // Whether an implementation other than the interface's own object is installed.
    static bool IsInstalled() {
        std::lock_guard lock(SlotMutex());
        const std::shared_ptr<Interface>& slot = Slot();
        return slot && typeid(*slot) != typeid(Interface);
    }

    // Installs an implementation for the life of a scope (tests), then puts the previous back.
    class Scoped {
    public:
        explicit Scoped(std::shared_ptr<Interface> implementation) : m_previous(Install(std::move(implementation))) {}
        ~Scoped() { Install(std::move(m_previous)); }
        Scoped(const Scoped&) = delete;
        Scoped& operator=(const Scoped&) = delete;

    private:
        std::shared_ptr<Interface> m_previous;
    };

private:
    static std::shared_ptr<Interface> MakeOwn() {
        if constexpr (std::is_abstract_v<Interface>)
            return nullptr;
        else
            return std::make_shared<Interface>();
    }
    static std::shared_ptr<Interface>& Slot() {
        static std::shared_ptr<Interface> slot;
        return slot;
    }
    static std::mutex& SlotMutex() {
        static std::mutex mutex;
        return mutex;
    }
};
