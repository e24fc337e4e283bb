/*
 * An object without a class still answers a fixed type name.
 */
#include "platform/objc/ObjcObject.h"

#include "platform/objc/ObjcClass.h"

const char* ObjcObject::TypeName() const { return m_isa ? m_isa->NameBytes() : "ObjcObject"; }
