#pragma once
// The object of Core Image's CIColor: red, green, blue and alpha as given (no clamping).
// Immutable; any thread.
#include "platform/objc/ObjcObject.h"

class CIColorObject final : public ObjcObject {
public:
    // One reference for the caller.
    CIColorObject(float red, float green, float blue, float alpha);
    float Red() const { return m_red; }
    float Green() const { return m_green; }
    float Blue() const { return m_blue; }
    float Alpha() const { return m_alpha; }

private:
    ~CIColorObject() override = default;
    float m_red, m_green, m_blue, m_alpha;
};
