#pragma once
// One numeric property of one QObject moved from a start value to an end value over a duration,
// along a linear (0), ease-in (1) or ease-out (2) curve; any other curve number is linear.
//
// The property is found by name without regard to letter case: first among the class's
// Q_PROPERTY declarations (inherited ones included, base classes first), then among the object's
// dynamic properties. Values travel as double in both directions. The target is held weakly; a
// running tween never fails: a gone target or a failing read or write is ignored (reads give 0).
// Times come from Clock::Current(). Main thread only.
#include <QByteArray>
#include <QMetaProperty>
#include <QPointer>
#include <QString>

#include <cstdint>

class QObject;

class KiriTween {
public:
    // Raises NilObjectException for a null target, KeyNotFoundException when the target has no
    // property of that name.
    KiriTween(QObject* target, const QString& propertyName);
    virtual ~KiriTween() = default;

    // Advances to the present moment; answers whether the tween is still running. A tween that
    // was never started (or has finished) answers false and writes nothing.
    virtual bool UpdateValue();
    // Stops the tween and writes the end value at once.
    virtual void EndTween();
    // Starts from the property's current value.
    virtual void StartTween(double endValue);
    // Writes startValue at once and starts; a duration of 0 or less keeps the current duration.
    virtual void StartTween(double startValue, double endValue, double durationMilliseconds);
    // The target while it lives, nullptr after it has gone.
    virtual QObject* GetTarget() const;
    // The property name as the constructor received it.
    virtual QString GetPropName() const;

    bool IsRunning() const { return StartTimeMS > 0; }

    double StartValue = 0;
    double EndValue = 0;
    double DurationMiliSec = 300;
    int32_t TweenType = 0;

protected:
    virtual double GetValue();
    virtual void SetValue(double value);
    virtual double ValueForRate(double startValue, double endValue, double rate);

    QPointer<QObject> TargetRef;
    QString TargetProp;
    // The declared property; invalid when the property is a dynamic one (DynamicPropName).
    QMetaProperty TargetPropInfo;
    QByteArray DynamicPropName;

private:
    // Clock reading (µs) when the tween started; 0 while idle.
    double StartTimeMS = 0;
};
