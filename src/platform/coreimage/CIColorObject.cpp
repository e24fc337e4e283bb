/*
 * Builds the colour object: the base gets the runtime's CIColor class, looked up by name for each
 * new object, before the components are stored.
 */
#include "platform/coreimage/CIColorObject.h"

#include "platform/objc/ObjcRuntime.h"

CIColorObject::CIColorObject(float red, float green, float blue, float alpha)
    : ObjcObject(ObjcRuntime::objc_getClass(QStringLiteral("CIColor"))),
      m_red(red),
      m_green(green),
      m_blue(blue),
      m_alpha(alpha) {}
