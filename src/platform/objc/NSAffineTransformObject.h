#pragma once
// The object of Foundation's NSAffineTransform in our runtime: a 2-D affine matrix in single
// precision. A point (x, y) maps to (m11·x + m21·y + tX, m12·x + m22·y + tY). The operations
// prepend, as Foundation's do: a translation or scale applied now acts before the transform
// already held (it is expressed in the transform's own coordinates).
// Threads: any; the matrix is guarded, so holders on several threads see whole matrices.
#include <mutex>

#include "platform/objc/ObjcObject.h"

struct NSAffineTransformStruct {
    float m11 = 1, m12 = 0, m21 = 0, m22 = 1, tX = 0, tY = 0;
};

class NSAffineTransformObject final : public ObjcObject {
public:
    // The identity; one reference for the caller.
    NSAffineTransformObject();

    NSAffineTransformStruct Matrix() const;
    void SetMatrix(const NSAffineTransformStruct& matrix);
    void TranslateBy(float x, float y);
    void RotateByRadians(double radians);
    void ScaleBy(float sx, float sy);

private:
    ~NSAffineTransformObject() override = default;
    mutable std::mutex m_mutex;
    NSAffineTransformStruct m_matrix;
};
