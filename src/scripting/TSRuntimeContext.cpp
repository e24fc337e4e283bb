/*
 * Takes a snapshot of the per-class object counts on construction and answers script queries by
 * index from it, so the object answers stay consistent during a run while MemoryUsed reads the
 * allocator anew at each call. Table binds these methods to script names.
 */
#include "scripting/TSRuntimeContext.h"

#include <algorithm>
#include <limits>
#include <malloc.h>

TSRuntimeContext::TSRuntimeContext() {
    for (const auto& [name, count] : Runtime::ClassCounts()) {
        m_total += count;
        // Stores the running total, not the class's own count: counts 3 and 2 become 3 and 5.
        m_classes.emplace_back(name, m_total);
    }
}

int32_t TSRuntimeContext::ObjectCount() const {
    // Capped because scripts get 32-bit integers; objects beyond the cap can't be reached by
    // index.
    return int32_t(std::min<int64_t>(m_total, std::numeric_limits<int32_t>::max()));
}

QString TSRuntimeContext::ObjectClass(int32_t index) const {
    if (index < 0 || index >= ObjectCount()) return QString();
    // Finds the first class whose total exceeds the index: with totals 3 and 5, index 2 gives the
    // first class and 3 the second. A class with count 0 is never chosen.
    const auto it = std::upper_bound(m_classes.begin(), m_classes.end(), int64_t(index),
                                     [](int64_t i, const std::pair<QString, int64_t>& c) { return i < c.second; });
    return it == m_classes.end() ? QString() : it->first;
}

int32_t TSRuntimeContext::ObjectRefs(int32_t index) const { return index >= 0 && index < ObjectCount() ? 1 : 0; }

int32_t TSRuntimeContext::ObjectID(int32_t index) const { return index >= 0 && index < ObjectCount() ? index + 1 : 0; }

int32_t TSRuntimeContext::MemoryUsed() {
    const struct mallinfo2 info = mallinfo2();
    const uint64_t used = uint64_t(info.uordblks) + uint64_t(info.hblkhd);
    // With 3 GiB in use the script reads -1073741824.
    return int32_t(uint32_t(used & 0xFFFFFFFFu));
}

const ZuHostClass& TSRuntimeContext::Table() {
    static const ZuHostClass table = [] {
        using C = TSRuntimeContext;
        const ZuParam I{ZuType::Integer};
        ZuHostClass t(TavraScriptGlobalContext::Table());
        t.Method(QStringLiteral("ObjectCount"), {}, ZuType::Integer,
                 [](Object* o, ZuCallFrame& f) { f.result.i = static_cast<C*>(o)->ObjectCount(); });
        t.Method(QStringLiteral("ObjectClass"), {I}, ZuType::String,
                 [](Object* o, ZuCallFrame& f) { f.result.s = static_cast<C*>(o)->ObjectClass(f.args[0].i); });
        t.Method(QStringLiteral("ObjectRefs"), {I}, ZuType::Integer,
                 [](Object* o, ZuCallFrame& f) { f.result.i = static_cast<C*>(o)->ObjectRefs(f.args[0].i); });
        t.Method(QStringLiteral("ObjectID"), {I}, ZuType::Integer,
                 [](Object* o, ZuCallFrame& f) { f.result.i = static_cast<C*>(o)->ObjectID(f.args[0].i); });
        t.Method(QStringLiteral("MemoryUsed"), {}, ZuType::Integer, [](Object*, ZuCallFrame& f) { f.result.i = C::MemoryUsed(); });
        return t;
    }();
    return table;
}
