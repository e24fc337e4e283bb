#pragma once
// Small QObjects for the callback, tween and fade tests: methods found by name through the
// meta-object system and numeric properties to animate.
#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>

#include "framework/Exceptions.h"

// Records every call as "Name(arguments)".
class CallbackTarget : public QObject {
    Q_OBJECT
public:
    QStringList calls;

    Q_INVOKABLE void Ping() { calls << QStringLiteral("Ping()"); }
    // Same name and parameter count: the later one is tried first.
    Q_INVOKABLE void Take(int value) { calls << QStringLiteral("Take(int %1)").arg(value); }
    Q_INVOKABLE void Take(QSize value) {
        calls << QStringLiteral("Take(QSize %1x%2)").arg(value.width()).arg(value.height());
    }
    // The later overload refuses negative numbers from its own body.
    Q_INVOKABLE void Strict(const QString& value) { calls << QStringLiteral("Strict(QString %1)").arg(value); }
    Q_INVOKABLE void Strict(int value) {
        if (value < 0) throw IllegalCastException(QStringLiteral("negative"));
        calls << QStringLiteral("Strict(int %1)").arg(value);
    }
    Q_INVOKABLE void Refuse(int) { throw IllegalCastException(); }
    Q_INVOKABLE void Fail() { throw RuntimeException(QStringLiteral("boom")); }
    Q_INVOKABLE void Add(int a, int b) { calls << QStringLiteral("Add(%1)").arg(a + b); }

public slots:
    void onTick() { calls << QStringLiteral("onTick()"); }
};

class DerivedCallbackTarget : public CallbackTarget {
    Q_OBJECT
public:
    Q_INVOKABLE void Extra() { calls << QStringLiteral("Extra()"); }
};

// Numeric properties of several kinds; counts the writes.
class TweenTarget : public QObject {
    Q_OBJECT
    Q_PROPERTY(double PhysicalLeft READ physicalLeft WRITE setPhysicalLeft)
    Q_PROPERTY(int Width READ width WRITE setWidth)
    Q_PROPERTY(double Fixed READ fixed)
    Q_PROPERTY(QString Label READ label WRITE setLabel)
public:
    int writes = 0;

    double physicalLeft() const { return m_left; }
    void setPhysicalLeft(double v) {
        m_left = v;
        ++writes;
    }
    int width() const { return m_width; }
    void setWidth(int v) {
        m_width = v;
        ++writes;
    }
    double fixed() const { return 7; }
    QString label() const { return m_label; }
    void setLabel(const QString& v) {
        m_label = v;
        ++writes;
    }

private:
    double m_left = 0;
    int m_width = 0;
    QString m_label = QStringLiteral("abc");
};
