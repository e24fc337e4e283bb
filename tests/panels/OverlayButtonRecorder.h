#pragma once
// The late-bound target of the overlay buttons' actions in tests: records each call in order and
// can fail on demand, as an action's method may.
#include <QObject>
#include <QString>
#include <QStringList>

#include "framework/Exceptions.h"

class OverlayButtonRecorder : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE void Pressed(const QString& caption) { calls << caption; }
    Q_INVOKABLE void Fail() {
        calls << QStringLiteral("Fail");
        throw RuntimeException(QStringLiteral("the action failed"));
    }

    QStringList calls;
};
