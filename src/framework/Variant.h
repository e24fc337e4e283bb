#pragma once
// The framework's loosely typed value. Type codes follow the framework: 0 nil, 2 Int32, 3 Int64,
// 4 Single, 5 Double, 7 Date, 8 String, 9 Object, 11 Boolean, 16 Color, 36 structure.
// A Variant is a value: copying it copies numbers and text and shares objects.
// Any thread may use its own Variants; a shared object inside follows that object's rules.
#include "framework/Color.h"
#include "framework/Object.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <variant>

// A structure value crossing the framework's introspection: its type name ("Coodinates.sRect")
// and its little-endian byte form.
struct StructValue {
    QString TypeName;
    QByteArray Bytes;
    friend bool operator==(const StructValue&, const StructValue&) = default;
};

class Variant {
public:
    enum Type : int32_t {
        TypeNil = 0,
        TypeInt32 = 2,
        TypeInt64 = 3,
        TypeSingle = 4,
        TypeDouble = 5,
        TypeDate = 7,
        TypeString = 8,
        TypeObject = 9,
        TypeBoolean = 11,
        TypeColor = 16,
        TypeStructure = 36,
    };

    Variant() = default;
    Variant(std::nullptr_t) {}
    Variant(int32_t v) : m_value(v) {}
    Variant(int64_t v) : m_value(v) {}
    // Other integer types (long long, unsigned, short...): Int32 when a signed type of 32 bits or
    // less or an unsigned one below 32 bits holds it, Int64 otherwise.
    template <class T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool> &&
                                            !std::is_same_v<T, int32_t> && !std::is_same_v<T, int64_t>,
                                        int> = 0>
    Variant(T v) {
        if constexpr ((std::is_signed_v<T> && sizeof(T) <= 4) || sizeof(T) < 4)
            m_value = int32_t(v);
        else
            m_value = int64_t(v);
    }
    Variant(float v) : m_value(v) {}
    Variant(double v) : m_value(v) {}
    Variant(bool v) : m_value(v) {}
    Variant(const QString& v) : m_value(v) {}
    Variant(const char* utf8) : m_value(QString::fromUtf8(utf8)) {}
    Variant(const QDateTime& v) : m_value(v) {}
    Variant(Color v) : m_value(v) {}
    Variant(StructValue v) : m_value(std::move(v)) {}
    Variant(ObjectPtr v) {
        if (v) m_value = std::move(v);
    }
    template <class T, class = std::enable_if_t<std::is_base_of_v<Object, T>>>
    Variant(std::shared_ptr<T> v) : Variant(std::static_pointer_cast<Object>(std::move(v))) {}

    // The framework type code of the value held.
    int32_t VarType() const;
    bool IsNull() const { return m_value.index() == 0; }
    bool IsNumeric() const;

    // Conversions as the framework makes them; a value that does not convert gives 0, false or "".
    int32_t Int32Value() const;
    int64_t Int64Value() const;
    double DoubleValue() const;
    bool BooleanValue() const;
    QString StringValue() const;
    Color ColorValue() const;
    QDateTime DateValue() const;
    ObjectPtr ObjectValue() const;
    StructValue StructureValue() const;

    template <class T>
    std::shared_ptr<T> ObjectAs() const { return std::dynamic_pointer_cast<T>(ObjectValue()); }

    // Equality as the framework compares: numbers by value across kinds, texts without regard
    // to letter case, objects by identity.
    bool Equals(const Variant& other) const;
    friend bool operator==(const Variant& a, const Variant& b) { return a.Equals(b); }

private:
    std::variant<std::monostate, int32_t, int64_t, float, double, bool, QString, QDateTime, Color,
                 ObjectPtr, StructValue>
        m_value;
};
