/*
 * Stores a class's instance and class methods in two tables and looks selectors up along the
 * superclass chain. The add overloads that take text register the selector and forward to those
 * that take a SEL. A table is accessed under the lock of the class that owns it, so a lookup holds
 * one class's lock at a time.
 */
#include "platform/objc/ObjcClass.h"

#include <utility>

// m_nameBytes is converted from m_name, so m_name must be declared before it.
ObjcClass::ObjcClass(QString name, QString bundleIdentifier, ObjcClass* superclass)
    : m_name(std::move(name)),
      m_nameBytes(m_name.toUtf8()),
      m_bundleIdentifier(std::move(bundleIdentifier)),
      m_superclass(superclass) {
    MakeImmortal();
}

bool ObjcClass::IsKindOf(const ObjcClass* other) const {
    for (const ObjcClass* c = this; c; c = c->m_superclass)
        if (c == other) return true;
    return false;
}

// The first registration wins: emplace leaves an existing entry alone and the answer is false, as
// it is for a null selector or an empty method.
bool ObjcClass::AddInstanceMethod(ObjcRuntime::SEL selector, ObjcRuntime::Method method) {
    if (!selector || !method) return false;
    std::lock_guard lock(m_mutex);
    return m_instanceMethods.emplace(selector, std::move(method)).second;
}

bool ObjcClass::AddClassMethod(ObjcRuntime::SEL selector, ObjcRuntime::Method method) {
    if (!selector || !method) return false;
    std::lock_guard lock(m_mutex);
    return m_classMethods.emplace(selector, std::move(method)).second;
}

bool ObjcClass::AddInstanceMethod(const char* selector, ObjcRuntime::Method method) {
    return AddInstanceMethod(ObjcRuntime::sel_registerName(selector), std::move(method));
}

bool ObjcClass::AddClassMethod(const char* selector, ObjcRuntime::Method method) {
    return AddClassMethod(ObjcRuntime::sel_registerName(selector), std::move(method));
}

// The pointer is used after the lock is released, so entries must not be erased or moved in memory
// while callers may hold one.
const ObjcRuntime::Method* ObjcClass::findOwn(const Table& table, ObjcRuntime::SEL selector) const {
    std::lock_guard lock(m_mutex);
    auto it = table.find(selector);
    return it == table.end() ? nullptr : &it->second;
}

// The nearest class wins, which lets a subclass override an inherited method.
const ObjcRuntime::Method* ObjcClass::FindInstanceMethod(ObjcRuntime::SEL selector) const {
    for (const ObjcClass* c = this; c; c = c->m_superclass)
        if (const ObjcRuntime::Method* m = c->findOwn(c->m_instanceMethods, selector)) return m;
    return nullptr;
}

const ObjcRuntime::Method* ObjcClass::FindClassMethod(ObjcRuntime::SEL selector) const {
    for (const ObjcClass* c = this; c; c = c->m_superclass)
        if (const ObjcRuntime::Method* m = c->findOwn(c->m_classMethods, selector)) return m;
    return nullptr;
}
