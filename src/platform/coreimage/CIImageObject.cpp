/*
 * Wraps a recipe node in a runtime object whose class is looked up by name as CIImage.
 */
#include "platform/coreimage/CIImageObject.h"

#include <utility>

#include "platform/objc/ObjcRuntime.h"

CIImageObject::CIImageObject(CIImageNodePtr node)
    : ObjcObject(ObjcRuntime::objc_getClass(QStringLiteral("CIImage"))), m_node(std::move(node)) {}
