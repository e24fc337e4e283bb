/*
 * Turns the value held in m_value into a type code or a requested type, by visiting whichever
 * alternative is active. The conversions start from the stored alternative, but Int32Value narrows
 * Int64Value, and ColorValue uses Int64Value for numbers. Equals picks its comparison from the two
 * type codes and then compares converted values. Nothing here changes the Variant or reports an
 * error.
 */
#include "framework/Variant.h"

#include "framework/Format.h"

#include <cmath>

namespace {
// Joins lambdas into one callable for std::visit. An arm taking const auto& serves just the
// alternatives without an arm of their own, since a non-template overload wins when both match
// equally.
template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

// Casting a double outside the int64_t range is undefined, so the limits are tested first; they
// are 2^63 and -2^63, because INT64_MAX has no exact double. NaN fails both comparisons and needs
// its own test. The cast cuts toward zero: -2.9 gives -2.
int64_t clampToInt64(double d) {
    if (std::isnan(d)) return 0;
    if (d >= 9.2233720368547758e18) return INT64_MAX;
    if (d <= -9.2233720368547758e18) return INT64_MIN;
    return int64_t(d);
}
}  // namespace

// Codes are not positions in the variant: bool is alternative 5 but has code 11. There is no
// generic arm, so a new alternative that converts to none of these types fails to compile here
// until it gets a code.
int32_t Variant::VarType() const {
    return std::visit(Overloaded{
                          [](std::monostate) { return int32_t(TypeNil); },
                          [](int32_t) { return int32_t(TypeInt32); },
                          [](int64_t) { return int32_t(TypeInt64); },
                          [](float) { return int32_t(TypeSingle); },
                          [](double) { return int32_t(TypeDouble); },
                          [](bool) { return int32_t(TypeBoolean); },
                          [](const QString&) { return int32_t(TypeString); },
                          [](const QDateTime&) { return int32_t(TypeDate); },
                          [](Color) { return int32_t(TypeColor); },
                          [](const ObjectPtr&) { return int32_t(TypeObject); },
                          [](const StructValue&) { return int32_t(TypeStructure); },
                      },
                      m_value);
}

bool Variant::IsNumeric() const {
    const int32_t t = VarType();
    return t == TypeInt32 || t == TypeInt64 || t == TypeSingle || t == TypeDouble;
}

double Variant::DoubleValue() const {
    return std::visit(Overloaded{
                          [](int32_t v) { return double(v); },
                          [](int64_t v) { return double(v); },
                          [](float v) { return double(v); },
                          [](double v) { return v; },
                          [](bool v) { return v ? 1.0 : 0.0; },
                          [](const QString& s) { return Val(s); },
                          [](Color c) { return double(c.ToUInt32()); },
                          [](const auto&) { return 0.0; },
                      },
                      m_value);
}

// Text passes through a double, so whole numbers beyond 2^53 may come back rounded.
int64_t Variant::Int64Value() const {
    return std::visit(Overloaded{
                          [](int32_t v) { return int64_t(v); },
                          [](int64_t v) { return v; },
                          [](float v) { return clampToInt64(v); },
                          [](double v) { return clampToInt64(v); },
                          [](bool v) { return int64_t(v ? 1 : 0); },
                          [](const QString& s) { return clampToInt64(Val(s)); },
                          [](Color c) { return int64_t(c.ToUInt32()); },
                          [](const auto&) { return int64_t(0); },
                      },
                      m_value);
}

// Keeps the low 32 bits instead of saturating: the Int64 4294967297 gives 1, and the Double 1e20
// is first clamped to INT64_MAX and then gives -1.
int32_t Variant::Int32Value() const { return int32_t(Int64Value()); }

// For text, just the word "true" in any letter case counts, so "1" is false although the number 1
// is true. Colors, dates, objects and structures are false even when set.
bool Variant::BooleanValue() const {
    return std::visit(Overloaded{
                          [](bool v) { return v; },
                          [](int32_t v) { return v != 0; },
                          [](int64_t v) { return v != 0; },
                          [](float v) { return v != 0.0f; },
                          [](double v) { return v != 0.0; },
                          [](const QString& s) { return s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0; },
                          [](const auto&) { return false; },
                      },
                      m_value);
}

QString Variant::StringValue() const {
    return std::visit(Overloaded{
                          [](std::monostate) { return QString(); },
                          [](int32_t v) { return QString::number(v); },
                          [](int64_t v) { return QString::number(v); },
                          [](float v) { return Str(double(v)); },
                          [](double v) { return Str(v); },
                          [](bool v) { return v ? QStringLiteral("True") : QStringLiteral("False"); },
                          [](const QString& s) { return s; },
                          [](const QDateTime& d) { return d.toString(Qt::ISODate); },
                          [](Color c) {
                              // toUpper applies to the digits alone, so the prefix keeps its small
                              // h: 0x00FF8000 becomes &h00FF8000.
                              return QStringLiteral("&h") + QStringLiteral("%1").arg(c.ToUInt32(), 8, 16, QLatin1Char('0')).toUpper();
                          },
                          [](const ObjectPtr& o) { return o ? o->ClassName() : QString(); },
                          [](const StructValue& s) { return s.TypeName; },
                      },
                      m_value);
}

// A number supplies its low 32 bits as the color. Text and Booleans are not numeric and give the
// default Color.
Color Variant::ColorValue() const {
    if (auto c = std::get_if<Color>(&m_value)) return *c;
    if (IsNumeric()) return Color::FromUInt32(uint32_t(Int64Value()));
    return Color();
}

QDateTime Variant::DateValue() const {
    if (auto d = std::get_if<QDateTime>(&m_value)) return *d;
    return QDateTime();
}

ObjectPtr Variant::ObjectValue() const {
    if (auto o = std::get_if<ObjectPtr>(&m_value)) return *o;
    return nullptr;
}

StructValue Variant::StructureValue() const {
    if (auto s = std::get_if<StructValue>(&m_value)) return *s;
    return StructValue();
}

bool Variant::Equals(const Variant& other) const {
    const int32_t a = VarType();
    const int32_t b = other.VarType();
    if (IsNumeric() && other.IsNumeric()) {
        // Two integers are compared as int64_t, because doubles would make large neighbours such
        // as 2^53 and 2^53 + 1 equal.
        if ((a == TypeInt32 || a == TypeInt64) && (b == TypeInt32 || b == TypeInt64))
            return Int64Value() == other.Int64Value();
        return DoubleValue() == other.DoubleValue();
    }
    // Outside the numeric kinds the codes must agree: True does not equal 1, and nil does not
    // equal an empty text.
    if (a != b) return false;
    switch (a) {
    case TypeNil: return true;
    case TypeString: return StringValue().compare(other.StringValue(), Qt::CaseInsensitive) == 0;
    case TypeBoolean: return BooleanValue() == other.BooleanValue();
    case TypeColor: return ColorValue() == other.ColorValue();
    case TypeDate: return DateValue() == other.DateValue();
    case TypeObject: return ObjectValue() == other.ObjectValue();
    case TypeStructure: return StructureValue() == other.StructureValue();
    default: return false;
    }
}
