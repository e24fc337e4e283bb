/*
 * Builds message values tagged with their kind and reads them back. Both integer kinds share one
 * 64-bit field and both real kinds one double, so the kind must be checked before a field is read.
 */
#include "platform/objc/ObjcValue.h"

ObjcValue ObjcValue::Int32(int32_t v) {
    ObjcValue out(Kind::Int32);
    out.m_int = v;
    return out;
}

ObjcValue ObjcValue::Int64(int64_t v) {
    ObjcValue out(Kind::Int64);
    out.m_int = v;
    return out;
}

ObjcValue ObjcValue::Float(float v) {
    ObjcValue out(Kind::Float);
    out.m_real = v;  // a float widens to double exactly; ToFloat gives it back unchanged
    return out;
}

ObjcValue ObjcValue::Double(double v) {
    ObjcValue out(Kind::Double);
    out.m_real = v;
    return out;
}

ObjcValue ObjcValue::Object(CFObject* object) {
    ObjcValue out(Kind::Object);
    out.m_object = object;
    return out;
}

ObjcValue ObjcValue::Pointer(void* pointer) {
    ObjcValue out(Kind::Pointer);
    out.m_pointer = pointer;
    return out;
}

// Keeps the low 32 bits: 4294967301 reads as 5. A real saturates to 64 bits first, so 1e19 becomes
// INT64_MAX and reads as -1.
int32_t ObjcValue::ToInt32() const {
    return int32_t(uint32_t(uint64_t(ToInt64())));
}

int64_t ObjcValue::ToInt64() const {
    switch (m_kind) {
    case Kind::Int32:
    case Kind::Int64: return m_int;
    case Kind::Float:
    case Kind::Double: {
        // Out-of-range reals saturate instead of being undefined.
        if (!(m_real == m_real)) return 0;
        // The bounds lie just inside the int64_t range of about 9.223e18, so the cast below cannot
        // overflow; it drops the fraction, and -2.7 reads as -2.
        if (m_real >= 9.2e18) return INT64_MAX;
        if (m_real <= -9.2e18) return INT64_MIN;
        return int64_t(m_real);
    }
    default: return 0;
    }
}

double ObjcValue::ToDouble() const {
    switch (m_kind) {
    case Kind::Int32:
    // Integers beyond 2^53 may round: 9007199254740993 reads as 9007199254740992.
    case Kind::Int64: return double(m_int);
    case Kind::Float:
    case Kind::Double: return m_real;
    default: return 0;
    }
}

void* ObjcValue::ToPointer() const {
    if (m_kind == Kind::Pointer) return m_pointer;
    if (m_kind == Kind::Object) return m_object;
    return nullptr;
}

const char* ObjcValue::KindName(Kind kind) {
    switch (kind) {
    case Kind::Void: return "void";
    case Kind::Int32: return "int32";
    case Kind::Int64: return "int64";
    case Kind::Float: return "float";
    case Kind::Double: return "double";
    case Kind::Object: return "object";
    case Kind::Pointer: return "pointer";
    case Kind::Struct: return "struct";
    }
    // Reached only by a value that is none of the enumerators.
    return "?";
}
