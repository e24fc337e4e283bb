#pragma once
// The object of Core Image's CIVector: one or more single-precision components as given.
// Immutable; any thread.
#include <vector>

#include "platform/objc/ObjcObject.h"

class CIVectorObject final : public ObjcObject {
public:
    // One reference for the caller.
    explicit CIVectorObject(std::vector<float> values);
    int Count() const { return int(m_values.size()); }
    // 0 beyond the last component, as Core Image answers.
    float ValueAt(int index) const;
    const std::vector<float>& Values() const { return m_values; }

private:
    ~CIVectorObject() override = default;
    std::vector<float> m_values;
};
