#pragma once
// The values of ZuScript as the engine and its hosts exchange them: the static types, one
// argument or result (`ZuValue`), the argument frame a member's invoker gets (`ZuCallFrame`),
// script arrays (`ZuArray`) and the run-time error a member or built-in raises (`ZuRuntimeError`).
#include "framework/Color.h"
#include "framework/Object.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

class ZuScript;
struct ZuRunChain;

enum class ZuType : uint8_t { None, Integer, Double, Boolean, String, Color, Object };

// Run-time error codes R1 to R12; 0 is none.
enum ZuErrorCode : int {
    ZuR_None = 0,
    ZuR_Index = 1,
    ZuR_DivideByZero = 2,
    ZuR_StepZero = 3,
    ZuR_Depth = 4,
    ZuR_StringLength = 5,
    ZuR_ArraySize = 6,
    ZuR_Memory = 7,
    ZuR_Steps = 8,
    ZuR_Host = 9,
    ZuR_Pattern = 10,
    ZuR_MatchLimit = 11,
    ZuR_NotRegEx = 12,
};

// Raised by built-ins and members for one of the codes above; the engine turns it into the run's
// error. Any other exception out of a member is R9 with its message.
class ZuRuntimeError : public std::exception {
public:
    ZuRuntimeError(int code, QString detail = QString()) : m_code(code), m_detail(std::move(detail)) {}
    int Code() const { return m_code; }
    const QString& Detail() const { return m_detail; }
    const char* what() const noexcept override { return "ZuScript run-time error"; }

private:
    int m_code;
    QString m_detail;
};

// A script array: one element type, one or two dimensions, contiguous typed storage. Integer and
// Color elements share the 32-bit store, Booleans take a byte each. Its bytes are charged to the
// memory account it was made under and given back when it goes.
class ZuArray : public Object {
public:
    ZuArray(ZuType type, int32_t n1, int32_t n2, bool twoDims, std::shared_ptr<ZuRunChain> account);
    ~ZuArray() override;
    QString ClassName() const override { return QStringLiteral("ZuArray"); }
    size_t Count() const { return m_count; }
    // Bytes charged for string elements beyond the element count (changed by the interpreter).
    void AddStringBytes(int64_t delta);

    ZuType type;
    bool twoDims;
    int32_t n1, n2;  // element counts of each dimension (n2 = 1 for one dimension)
    std::vector<int32_t> ints;
    std::vector<double> doubles;
    std::vector<uint8_t> bools;
    std::vector<QString> strings;
    std::vector<ObjectPtr> objects;

private:
    size_t m_count = 0;
    int64_t m_charged = 0;
    std::shared_ptr<ZuRunChain> m_account;
};

// One argument or result. Scalars use the union by their static type; Strings `s`; Objects and
// arrays `o` (an Integer array parameter arrives as the script's array, read-only for the member).
struct ZuValue {
    union {
        int32_t i;
        double d;
        bool b;
        uint32_t c;  // Color: red in bits 16-23, green 8-15, blue 0-7
        int64_t raw = 0;
    };
    QString s;
    ObjectPtr o;

    ::Color AsColor() const { return ::Color(uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)); }
    void SetColor(const ::Color& col) { c = (uint32_t(col.Red) << 16) | (uint32_t(col.Green) << 8) | col.Blue; }
    const std::vector<int32_t>& Ints() const;  // an Integer array argument
};

// What a member's invoker gets: the arguments (ByRef ones written back after the call), the
// result to fill, the engine and the run chain of the call. The frame is the engine's, reused
// for every call: an invoker allocates nothing to read it.
struct ZuCallFrame {
    ZuValue* args = nullptr;
    int count = 0;
    ZuValue result;
    ZuScript* engine = nullptr;
    ZuRunChain* chain = nullptr;
    // Extra steps for work that grows with a size (one per 16 characters, elements, pixels);
    // never negative (the engine takes a negative charge as none).
    int64_t charge = 0;
    void ChargeUnits(int64_t units) {
        if (units > 0) charge += units / 16;
    }
};

// The longest String a script may make, in UTF-16 units (16 Mi).
constexpr qsizetype kZuMaxStringLength = 16'777'216;

inline const char* ZuTypeName(ZuType t) {
    switch (t) {
    case ZuType::Integer: return "Integer";
    case ZuType::Double: return "Double";
    case ZuType::Boolean: return "Boolean";
    case ZuType::String: return "String";
    case ZuType::Color: return "Color";
    case ZuType::Object: return "Object";
    default: return "";
    }
}
