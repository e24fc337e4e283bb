/*
 * Creates the two strings with a reference the exception owns and releases both when the exception
 * is destroyed.
 */
#include "platform/objc/NSExceptionObject.h"

#include "platform/objc/ObjcRuntime.h"

NSExceptionObject::NSExceptionObject(const QString& name, const QString& reason)
    : ObjcObject(ObjcRuntime::objc_getClass(QStringLiteral("NSException"))),
      m_name(new CFString(name)),
      m_reason(new CFString(reason)) {}

NSExceptionObject::~NSExceptionObject() {
    m_name->Release();
    m_reason->Release();
}
