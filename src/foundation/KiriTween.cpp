/*
 * Moves a numeric property towards an end value according to elapsed clock time, not the number of
 * updates, so late or uneven calls only make the steps coarser. StartTween records the clock and
 * the two values, and each UpdateValue turns the elapsed time into a rate from 0 to 1, bends it in
 * ValueForRate and writes the result through SetValue. A nonzero StartTimeMS is what marks the
 * tween as running.
 */
#include "foundation/KiriTween.h"

#include <QMetaObject>
#include <QObject>
#include <QVariant>

#include <algorithm>

#include "framework/Clock.h"
#include "framework/Exceptions.h"

KiriTween::KiriTween(QObject* target, const QString& propertyName) {
    if (!target) throw NilObjectException();
    const QMetaObject* type = target->metaObject();
    for (int i = 0; i < type->propertyCount(); ++i) {
        const QMetaProperty property = type->property(i);
        if (QString::fromLatin1(property.name()).compare(propertyName, Qt::CaseInsensitive) == 0) {
            TargetPropInfo = property;
            break;
        }
    }
    // Dynamic properties are searched only when no declared one matched; from here on, the
    // validity of TargetPropInfo decides which way reads and writes go.
    if (!TargetPropInfo.isValid()) {
        const QList<QByteArray> dynamicNames = target->dynamicPropertyNames();
        for (const QByteArray& name : dynamicNames) {
            if (QString::fromUtf8(name).compare(propertyName, Qt::CaseInsensitive) == 0) {
                DynamicPropName = name;
                break;
            }
        }
        if (DynamicPropName.isEmpty()) throw KeyNotFoundException();
    }
    TargetProp = propertyName;
    TargetRef = target;
}

void KiriTween::StartTween(double endValue) {
    StartTimeMS = Microseconds();
    StartValue = GetValue();
    EndValue = endValue;
}

void KiriTween::StartTween(double startValue, double endValue, double durationMilliseconds) {
    if (durationMilliseconds > 0) DurationMiliSec = durationMilliseconds;
    // Written before the start because StartTween(endValue) reads the property back: if its setter
    // limits 1.5 to 1, the tween runs from 1.
    SetValue(startValue);
    StartTween(endValue);
}

bool KiriTween::UpdateValue() {
    if (!(StartTimeMS > 0)) return false;
    double rate = 1;
    // A duration of 0 or less (or not a number) ends the tween on its first update rather than
    // dividing by zero.
    if (DurationMiliSec > 0) {
        // Both clock readings are in microseconds and the duration is in milliseconds: 75000
        // elapsed of 300 * 1000 gives 0.25.
        rate = (Microseconds() - StartTimeMS) / (DurationMiliSec * 1000.0);
        // A clock that reads earlier than the start gives rate 0, and a late update stops at 1.0
        // exactly, which the equality test below relies on.
        rate = std::max(std::min(rate, 1.0), 0.0);
    }
    SetValue(ValueForRate(StartValue, EndValue, rate));
    if (rate == 1.0) {
        EndTween();
        return false;
    }
    return true;
}

void KiriTween::EndTween() {
    // Cleared before the write, so code that reacts to the property change already sees the tween
    // as idle, and a restart made there is not wiped out.
    StartTimeMS = 0;
    SetValue(EndValue);
}

double KiriTween::ValueForRate(double startValue, double endValue, double rate) {
    // The curves agree at 0 and 1 and differ between: from 0 to 100 at rate 0.5, linear gives 50,
    // type 1 gives 25 and type 2 gives 75.
    double k = rate;
    if (TweenType == 1) {
        k = rate * rate;
    } else if (TweenType == 2) {
        k = 1.0 - (1.0 - rate) * (1.0 - rate);
    }
    return startValue * (1.0 - k) + endValue * k;
}

double KiriTween::GetValue() {
    try {
        QObject* target = TargetRef.data();
        if (!target) return 0;
        const QVariant value =
            TargetPropInfo.isValid() ? TargetPropInfo.read(target) : target->property(DynamicPropName.constData());
        bool ok = false;
        const double number = value.toDouble(&ok);
        return ok ? number : 0;
    } catch (...) {
        return 0;
    }
}

void KiriTween::SetValue(double value) {
    try {
        QObject* target = TargetRef.data();
        if (!target) return;
        if (TargetPropInfo.isValid()) {
            // write() converts the double to the property's own type.
            TargetPropInfo.write(target, QVariant(value));
            return;
        }
        // A dynamic property keeps the type it has; one removed meanwhile is not made again.
        const QVariant current = target->property(DynamicPropName.constData());
        if (!current.isValid()) return;
        QVariant converted(value);
        // Converting to the type now held keeps an int property an int; when the value cannot be
        // converted, the property is left as it was.
        if (current.metaType() != converted.metaType() && !converted.convert(current.metaType())) return;
        target->setProperty(DynamicPropName.constData(), converted);
    } catch (...) {
        // A running tween never fails.
    }
}

QObject* KiriTween::GetTarget() const { return TargetRef.data(); }

QString KiriTween::GetPropName() const { return TargetProp; }
