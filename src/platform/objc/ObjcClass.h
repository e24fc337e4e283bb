#pragma once
// An Objective-C class of our runtime: its name, the identifier of its bundle, its superclass
// and its method tables. Classes are made by ObjcRuntime::RegisterClass, never freed, and are
// themselves objects (immortal CFObjects) that receive class messages.
//
// Methods are added, never replaced or removed, so a method found once stays valid for the
// run and runs without a lock; the tables are guarded by a mutex. Any thread may call.
#include "platform/CFObject.h"
#include "platform/objc/ObjcRuntime.h"

#include <QByteArray>
#include <QString>
#include <mutex>
#include <unordered_map>

class ObjcClass final : public CFObject {
public:
    ObjcClass(QString name, QString bundleIdentifier, ObjcClass* superclass);

    const QString& Name() const { return m_name; }
    // The name as UTF-8, for diagnostics.
    const char* NameBytes() const { return m_nameBytes.constData(); }
    const QString& BundleIdentifier() const { return m_bundleIdentifier; }
    ObjcClass* Superclass() const { return m_superclass; }
    // True for the class itself and every subclass of it.
    bool IsKindOf(const ObjcClass* other) const;

    // False (and the table unchanged) when the class already has a method for the selector.
    bool AddInstanceMethod(ObjcRuntime::SEL selector, ObjcRuntime::Method method);
    bool AddClassMethod(ObjcRuntime::SEL selector, ObjcRuntime::Method method);
    bool AddInstanceMethod(const char* selector, ObjcRuntime::Method method);
    bool AddClassMethod(const char* selector, ObjcRuntime::Method method);

    // The method of this class or its nearest superclass; nullptr when none has one.
    const ObjcRuntime::Method* FindInstanceMethod(ObjcRuntime::SEL selector) const;
    const ObjcRuntime::Method* FindClassMethod(ObjcRuntime::SEL selector) const;

    const char* TypeName() const override { return "ObjcClass"; }

private:
    using Table = std::unordered_map<ObjcRuntime::SEL, ObjcRuntime::Method>;
    const ObjcRuntime::Method* findOwn(const Table& table, ObjcRuntime::SEL selector) const;

    QString m_name;
    QByteArray m_nameBytes;
    QString m_bundleIdentifier;
    ObjcClass* m_superclass;
    mutable std::mutex m_mutex;
    Table m_instanceMethods;
    Table m_classMethods;
};
