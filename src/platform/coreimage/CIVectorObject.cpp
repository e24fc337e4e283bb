/*
 * Holds a vector's components and answers 0 for a negative index as well as one past the end, so
 * callers need not check the count first.
 */
#include "platform/coreimage/CIVectorObject.h"

#include <utility>

#include "platform/objc/ObjcRuntime.h"

CIVectorObject::CIVectorObject(std::vector<float> values)
    : ObjcObject(ObjcRuntime::objc_getClass(QStringLiteral("CIVector"))), m_values(std::move(values)) {}

float CIVectorObject::ValueAt(int index) const {
    return index >= 0 && index < Count() ? m_values[size_t(index)] : 0.0f;
}
