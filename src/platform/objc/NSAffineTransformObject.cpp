/*
 * Applies translation, rotation and scaling to a stored matrix, each under the object's mutex, so
 * a reader gets the matrix from before or after an operation and not halfway.
 */
#include "platform/objc/NSAffineTransformObject.h"

#include <cmath>

#include "platform/objc/ObjcRuntime.h"

NSAffineTransformObject::NSAffineTransformObject()
    : ObjcObject(ObjcRuntime::objc_getClass(QStringLiteral("NSAffineTransform"))) {}

NSAffineTransformStruct NSAffineTransformObject::Matrix() const {
    std::lock_guard lock(m_mutex);
    return m_matrix;
}

void NSAffineTransformObject::SetMatrix(const NSAffineTransformStruct& matrix) {
    std::lock_guard lock(m_mutex);
    m_matrix = matrix;
}

void NSAffineTransformObject::TranslateBy(float x, float y) {
    std::lock_guard lock(m_mutex);
    NSAffineTransformStruct& m = m_matrix;
    // The offset passes through the linear part first: after a scale by 2, moving by (3, 0) adds 6
    // to tX.
    m.tX += m.m11 * x + m.m21 * y;
    m.tY += m.m12 * x + m.m22 * y;
}

void NSAffineTransformObject::RotateByRadians(double radians) {
    const double c = std::cos(radians);
    const double s = std::sin(radians);
    std::lock_guard lock(m_mutex);
    NSAffineTransformStruct& m = m_matrix;
    // Each new row mixes both old ones, so the old values must be kept until all four are written.
    const NSAffineTransformStruct old = m;
    m.m11 = float(c * old.m11 + s * old.m21);
    m.m12 = float(c * old.m12 + s * old.m22);
    m.m21 = float(-s * old.m11 + c * old.m21);
    m.m22 = float(-s * old.m12 + c * old.m22);
}

void NSAffineTransformObject::ScaleBy(float sx, float sy) {
    std::lock_guard lock(m_mutex);
    NSAffineTransformStruct& m = m_matrix;
    m.m11 *= sx;
    m.m12 *= sx;
    m.m21 *= sy;
    m.m22 *= sy;
}
