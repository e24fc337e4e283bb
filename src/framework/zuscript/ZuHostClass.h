#pragma once
// The member table of a context class: what a script may call on its context, bound by name at
// compile time. A class builds its table once (a function-local static, so the first use on any
// thread builds it and the rest wait); a table made from a base's copies its entries, and an
// entry added to it replaces the base's of the same name and parameter types. Only what is added
// is callable: constructors, openers and protected helpers are simply never added.
//
// The built-ins and RegEx form one more table (`ZuHostClass::Builtins()`), resolved together with
// the context's members as one set of overloads per name.
#include "framework/zuscript/ZuTypes.h"

#include <QHash>
#include <QString>
#include <deque>
#include <functional>
#include <initializer_list>
#include <vector>

struct ZuParam {
    ZuType type = ZuType::Integer;
    bool byRef = false;
    bool array = false;  // an Integer array (one dimension), always by reference
};

// Called with the context (null for built-ins) and the engine's argument frame.
using ZuInvoker = std::function<void(Object* context, ZuCallFrame& frame)>;

struct ZuOverload {
    QString name;
    std::vector<ZuParam> params;
    ZuType result = ZuType::None;
    bool mainThread = false;  // touches windows, dialogs, viewers or screens
    ZuInvoker invoke;
};

enum class ZuMemberKind { Method, Setter, Field };

struct ZuField {
    QString name;
    ZuType type = ZuType::Integer;
    bool mainThread = false;
    ZuOverload get;  // no parameters, a result
    ZuOverload set;  // one parameter; no invoker: read-only
};

class ZuHostClass {
public:
    ZuHostClass() = default;
    ZuHostClass(const ZuHostClass& base) = default;  // a subclass table starts from its base's

    ZuHostClass& Method(const QString& name, std::initializer_list<ZuParam> params, ZuType result,
                        ZuInvoker invoke, bool mainThread = false);
    // The last parameter takes the assigned value (`Rof(X, Y) = v`).
    ZuHostClass& Setter(const QString& name, std::initializer_list<ZuParam> params, ZuInvoker invoke,
                        bool mainThread = false);
    // A typed variable of the context; `set` empty makes it read-only.
    ZuHostClass& Field(const QString& name, ZuType type, ZuInvoker get, ZuInvoker set, bool mainThread = false);

    // Overloads of a name (case ignored), empty when none. Pointers stay valid for the table's life.
    std::vector<const ZuOverload*> Methods(const QString& name) const;
    std::vector<const ZuOverload*> Setters(const QString& name) const;
    const ZuField* FindField(const QString& name) const;
    bool Has(const QString& name) const;

    // The built-ins and RegEx (ZuBuiltins.cpp).
    static const ZuHostClass& Builtins();
    // The table with no members: objects that are no context.
    static const ZuHostClass& Empty();

private:
    static QString Key(const QString& name) { return name.toCaseFolded(); }
    void Add(QHash<QString, std::vector<size_t>>& index, ZuOverload overload);

    std::deque<ZuOverload> m_overloads;  // deque: entries never move
    std::deque<ZuField> m_fields;
    QHash<QString, std::vector<size_t>> m_methods;
    QHash<QString, std::vector<size_t>> m_setters;
    QHash<QString, size_t> m_fieldIndex;
};

// A script context: an object whose class has a member table.
class ZuContext : public Object {
public:
    virtual const ZuHostClass& HostClass() const = 0;
};

// The table of a context object; the empty one for anything else or none.
const ZuHostClass& ZuHostClassOf(const Object* context);
