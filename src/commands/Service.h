#pragma once
// The registry of one service interface: the windows call a subsystem above them through a class
// derived from Service<Interface> whose virtual methods the subsystem overrides; the application
// installs the implementation once at start-up (its module table). Until one is installed,
// Current() answers an object of the interface class itself, whose methods are the plain
// defaults: they show nothing and log that the subsystem is not built.
//
// Ownership: the registry holds the installed implementation; callers keep the answer of
// Current() only for the duration of a call. Threads: Current and Install may be called from any
// thread (a mutex guards the slot); what a service's methods allow is said by each interface.
#include <QString>

#include <memory>
#include <mutex>
#include <typeinfo>
#include <utility>

namespace ServiceLog {
// The log row of a default that stands in for a subsystem not built yet: "<what> は未実装です"
// under the sender.
void NotBuilt(const QString& sender, const QString& what);
}  // namespace ServiceLog

template <class Interface>
class Service {
public:
    virtual ~Service() = default;

    // The installed implementation, else the default (made on first need).
    static std::shared_ptr<Interface> Current() {
        std::lock_guard lock(SlotMutex());
        std::shared_ptr<Interface>& slot = Slot();
        if (!slot) slot = std::make_shared<Interface>();
        return slot;
    }
    // Installs an implementation (null puts the default back); answers the previous one.
    static std::shared_ptr<Interface> Install(std::shared_ptr<Interface> implementation) {
        std::lock_guard lock(SlotMutex());
        std::shared_ptr<Interface> previous = std::exchange(Slot(), std::move(implementation));
        return previous ? previous : std::make_shared<Interface>();
    }
    // Whether an implementation other than the default is installed.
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
    static std::shared_ptr<Interface>& Slot() {
        static std::shared_ptr<Interface> slot;
        return slot;
    }
    static std::mutex& SlotMutex() {
        static std::mutex mutex;
        return mutex;
    }
};
