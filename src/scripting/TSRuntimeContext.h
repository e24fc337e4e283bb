#pragma once
// The "Runtime" context: the program's live objects (the framework's registry of counted
// classes) and the memory in use. The objects are read once, when the context is made, and laid
// out class by class in name order, so ObjectClass(i) names a class for every i below
// ObjectCount. No identity of single objects is kept: ObjectID(i) is i + 1 and ObjectRefs(i) 1.
// MemoryUsed is the allocator's bytes in use, its low 32 bits as a signed number.
#include "framework/Runtime.h"
#include "scripting/TavraScriptGlobalContext.h"

#include <utility>
#include <vector>

class TSRuntimeContext : public TavraScriptGlobalContext, public RuntimeCounted<TSRuntimeContext> {
public:
    TSRuntimeContext();
    QString ClassName() const override { return QStringLiteral("TSRuntimeContext"); }
    const ZuHostClass& HostClass() const override { return Table(); }
    static const ZuHostClass& Table();

    int32_t ObjectCount() const;
    QString ObjectClass(int32_t index) const;
    int32_t ObjectRefs(int32_t index) const;
    int32_t ObjectID(int32_t index) const;
    static int32_t MemoryUsed();

private:
    // Classes in name order with the running total of objects up to and including each.
    std::vector<std::pair<QString, int64_t>> m_classes;
    int64_t m_total = 0;
};
