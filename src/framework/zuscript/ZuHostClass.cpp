/*
 * Keeps the members a script can call as overloads under case-folded names. Methods and setters
 * are registered through Add, which files positions in one shared deque rather than pointers, so a
 * copied table refers to its own entries. ZuHostClassOf leads from an object to its table. Script
 * arrays are also sized, filled and finally taken off their run's memory account here.
 */
#include "framework/zuscript/ZuHostClass.h"

#include "framework/zuscript/ZuRunChain.h"

namespace {
// byRef is left out of the comparison: overloads that differ only in it count as the same, and the
// later one replaces the earlier.
bool SameParams(const std::vector<ZuParam>& a, const std::vector<ZuParam>& b) {
    if (a.size() != b.size())
        return false;
    for (size_t k = 0; k < a.size(); ++k)
        if (a[k].type != b[k].type || a[k].array != b[k].array)
            return false;
    return true;
}
}  // namespace

void ZuHostClass::Add(QHash<QString, std::vector<size_t>>& index, ZuOverload overload) {
    auto& list = index[Key(overload.name)];
    for (size_t& at : list) {
        if (SameParams(m_overloads[at].params, overload.params)) {
            // The subclass's entry replaces the base's; the old one stays unreachable.
            m_overloads.push_back(std::move(overload));
            // Only the position in the list changes, so the overload keeps its place in the lookup
            // order, and pointers handed out earlier still reach the old entry.
            at = m_overloads.size() - 1;
            return;
        }
    }
    m_overloads.push_back(std::move(overload));
    list.push_back(m_overloads.size() - 1);
}

ZuHostClass& ZuHostClass::Method(const QString& name, std::initializer_list<ZuParam> params, ZuType result,
                                 ZuInvoker invoke, bool mainThread) {
    Add(m_methods, ZuOverload{name, std::vector<ZuParam>(params), result, mainThread, std::move(invoke)});
    return *this;
}

ZuHostClass& ZuHostClass::Setter(const QString& name, std::initializer_list<ZuParam> params, ZuInvoker invoke,
                                 bool mainThread) {
    Add(m_setters, ZuOverload{name, std::vector<ZuParam>(params), ZuType::None, mainThread, std::move(invoke)});
    return *this;
}

ZuHostClass& ZuHostClass::Field(const QString& name, ZuType type, ZuInvoker get, ZuInvoker set, bool mainThread) {
    ZuField field;
    field.name = name;
    field.type = type;
    field.mainThread = mainThread;
    field.get = ZuOverload{name, {}, type, mainThread, std::move(get)};
    if (set)
        field.set = ZuOverload{name, {ZuParam{type}}, ZuType::None, mainThread, std::move(set)};
    const QString key = Key(name);
    auto it = m_fieldIndex.find(key);
    if (it != m_fieldIndex.end()) {
        // Unlike Add, this overwrites in place, so a pointer from an earlier FindField sees the
        // new field.
        m_fields[*it] = std::move(field);
    } else {
        m_fields.push_back(std::move(field));
        m_fieldIndex.insert(key, m_fields.size() - 1);
    }
    return *this;
}

std::vector<const ZuOverload*> ZuHostClass::Methods(const QString& name) const {
    std::vector<const ZuOverload*> out;
    auto it = m_methods.find(Key(name));
    if (it != m_methods.end())
        for (size_t at : *it)
            out.push_back(&m_overloads[at]);
    return out;
}

std::vector<const ZuOverload*> ZuHostClass::Setters(const QString& name) const {
    std::vector<const ZuOverload*> out;
    auto it = m_setters.find(Key(name));
    if (it != m_setters.end())
        for (size_t at : *it)
            out.push_back(&m_overloads[at]);
    return out;
}

const ZuField* ZuHostClass::FindField(const QString& name) const {
    auto it = m_fieldIndex.find(Key(name));
    return it == m_fieldIndex.end() ? nullptr : &m_fields[*it];
}

bool ZuHostClass::Has(const QString& name) const {
    const QString key = Key(name);
    return m_methods.contains(key) || m_setters.contains(key) || m_fieldIndex.contains(key);
}

const ZuHostClass& ZuHostClass::Empty() {
    static const ZuHostClass table;
    return table;
}

const ZuHostClass& ZuHostClassOf(const Object* context) {
    if (auto* c = dynamic_cast<const ZuContext*>(context))
        return c->HostClass();
    return ZuHostClass::Empty();
}

ZuArray::ZuArray(ZuType t, int32_t a, int32_t b, bool two, std::shared_ptr<ZuRunChain> account)
    : type(t), twoDims(two), n1(a), n2(two ? b : 1), m_account(std::move(account)) {
    // Widened before multiplying so that the product cannot overflow int32_t. Neither size may be
    // negative, as the cast would make it huge. A 10 by 5 array has 50 elements and a charge of
    // 400 bytes, whatever the element type.
    m_count = size_t(n1) * size_t(n2);
    m_charged = int64_t(m_count) * 8;
    switch (type) {
    case ZuType::Double: doubles.assign(m_count, 0.0); break;
    case ZuType::Boolean: bools.assign(m_count, 0); break;
    case ZuType::String: strings.resize(m_count); break;
    case ZuType::Object: objects.resize(m_count); break;
    default: ints.assign(m_count, 0); break;
    }
}

ZuArray::~ZuArray() {
    // The constructor records the charge without adding it to memoryUsed, so the account balances
    // only if the same amount is added elsewhere.
    if (m_account)
        m_account->memoryUsed -= m_charged;
}

// Changes only what the destructor gives back; memoryUsed itself is untouched.
void ZuArray::AddStringBytes(int64_t delta) { m_charged += delta; }

const std::vector<int32_t>& ZuValue::Ints() const {
    static const std::vector<int32_t> none;
    auto* a = dynamic_cast<const ZuArray*>(o.get());
    // Double, Boolean, String and Object arrays leave ints unfilled by the constructor.
    return a ? a->ints : none;
}
