#pragma once
// Base of the objects of our own Objective-C classes (NSException, NSAffineTransform, the Core
// Image objects...): a CFObject that knows its class. Toll-free objects (CFString, CFNumber,
// CFArray, CFURL) find their class through their type instead.
#include "platform/CFObject.h"

class ObjcClass;

class ObjcObject : public CFObject {
public:
    explicit ObjcObject(ObjcClass* isa) : m_isa(isa) {}
    ObjcClass* Isa() const { return m_isa; }
    const char* TypeName() const override;

private:
    ObjcClass* m_isa;
};
