/*
 * Keeps one process-wide list of filter definitions behind a mutex and searches it in order by
 * exact name. Definitions are only appended, never changed or removed, so the pointer Find returns
 * stays usable after the lock is released.
 */
#include "platform/coreimage/CIFilterRegistry.h"

#include <deque>
#include <mutex>

namespace {
struct Registry {
    std::mutex mutex;
    std::deque<CIFilterDefinition> filters;  // a deque keeps the definitions in place
};

// Made on first use and deliberately never deleted, so definitions stay valid even while static
// objects are being destroyed at exit.
Registry& registry() {
    static Registry* r = new Registry;
    return *r;
}
}  // namespace

namespace CIFilterRegistry {

bool Register(CIFilterDefinition definition) {
    if (definition.name.isEmpty() || !definition.apply) return false;
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    for (const CIFilterDefinition& d : r.filters)
        if (d.name == definition.name) return false;
    r.filters.push_back(std::move(definition));
    return true;
}

const CIFilterDefinition* Find(const QString& name) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    for (const CIFilterDefinition& d : r.filters)
        if (d.name == name) return &d;
    return nullptr;
}

QStringList NamesInCategory(const QString& category) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    QStringList names;
    for (const CIFilterDefinition& d : r.filters)
        if (category.isEmpty() || d.categories.contains(category)) names << d.name;
    return names;
}

}  // namespace CIFilterRegistry
