#include "framework/Runtime.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <mutex>

namespace {
struct Entry {
    QString name;
    std::atomic<int64_t> count{0};
};

std::mutex& RegistryMutex() {
    static std::mutex mutex;
    return mutex;
}
// Entries never move or go, so a class keeps its counter's address for the process.
std::deque<Entry>& Registry() {
    static std::deque<Entry> entries;
    return entries;
}

QString Demangled(const char* mangled) {
    int status = 0;
    char* plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    QString name = QString::fromLatin1(status == 0 && plain ? plain : mangled);
    std::free(plain);
    return name;
}
}  // namespace

namespace Runtime {
std::atomic<int64_t>& CounterFor(const char* mangledName) {
    const QString name = Demangled(mangledName);
    std::lock_guard lock(RegistryMutex());
    for (Entry& e : Registry())
        if (e.name == name) return e.count;
    Registry().emplace_back();
    Registry().back().name = name;
    return Registry().back().count;
}

int64_t ObjectCount() {
    int64_t total = 0;
    for (const auto& [name, count] : ClassCounts()) total += count;
    return total;
}

std::vector<std::pair<QString, int64_t>> ClassCounts() {
    std::vector<std::pair<QString, int64_t>> out;
    {
        std::lock_guard lock(RegistryMutex());
        for (const Entry& e : Registry()) {
            const int64_t n = e.count.load(std::memory_order_relaxed);
            if (n > 0) out.emplace_back(e.name, n);
        }
    }
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
        const int c = a.first.compare(b.first, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a.first < b.first;
    });
    return out;
}
}  // namespace Runtime
