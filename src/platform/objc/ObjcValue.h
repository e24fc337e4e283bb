#pragma once
// One argument or result of an Objective-C message in our runtime: a 32-bit or 64-bit integer,
// a 32-bit or 64-bit float, an object, a raw pointer or a structure passed by value (its bytes,
// at most 32). A void value (the answer of a message to nil, or of a method without result)
// reads as 0, nullptr or a zeroed structure, as the platform answers a message sent to nil.
//
// Values are plain copies; an object value does not hold a reference to its object.
#include <array>
#include <cstdint>
#include <cstring>
#include <type_traits>

class CFObject;

class ObjcValue {
public:
    enum class Kind : uint8_t { Void, Int32, Int64, Float, Double, Object, Pointer, Struct };
    static constexpr size_t kMaxStructSize = 32;

    ObjcValue() = default;
    static ObjcValue Int32(int32_t v);
    static ObjcValue Int64(int64_t v);
    static ObjcValue Float(float v);
    static ObjcValue Double(double v);
    static ObjcValue Object(CFObject* object);
    static ObjcValue Pointer(void* pointer);
    template <class T>
    static ObjcValue Struct(const T& value) {
        static_assert(std::is_trivially_copyable_v<T> && sizeof(T) <= kMaxStructSize);
        ObjcValue v(Kind::Struct);
        v.m_size = uint8_t(sizeof(T));
        std::memcpy(v.m_bytes.data(), &value, sizeof(T));
        return v;
    }

    Kind GetKind() const { return m_kind; }
    bool IsVoid() const { return m_kind == Kind::Void; }

    // Readers for the answer side. Numbers convert between the numeric kinds (an integer read
    // as a float and back, a 64-bit integer cut to its low 32 bits); any other kind reads as 0.
    int32_t ToInt32() const;
    uint32_t ToUInt32() const { return uint32_t(ToInt32()); }
    int64_t ToInt64() const;
    float ToFloat() const { return float(ToDouble()); }
    double ToDouble() const;
    // nullptr unless the value is an object.
    CFObject* ToObject() const { return m_kind == Kind::Object ? m_object : nullptr; }
    // nullptr unless the value is a pointer or an object.
    void* ToPointer() const;
    // The structure's bytes; a zeroed T when the value is not a structure of T's size.
    template <class T>
    T ToStruct() const {
        static_assert(std::is_trivially_copyable_v<T> && sizeof(T) <= kMaxStructSize);
        T out{};
        if (m_kind == Kind::Struct && m_size == sizeof(T)) std::memcpy(&out, m_bytes.data(), sizeof(T));
        return out;
    }
    size_t StructSize() const { return m_kind == Kind::Struct ? m_size : 0; }

    // A short name of the kind for messages ("int32", "object"...).
    static const char* KindName(Kind kind);

private:
    explicit ObjcValue(Kind kind) : m_kind(kind) {}

    Kind m_kind = Kind::Void;
    uint8_t m_size = 0;
    union {
        int64_t m_int = 0;
        double m_real;
        CFObject* m_object;
        void* m_pointer;
    };
    std::array<unsigned char, kMaxStructSize> m_bytes{};
};
