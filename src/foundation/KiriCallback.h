#pragma once
// A call prepared now and made later: a method of a QObject named without regard to letter case,
// the arguments for it, and the target held weakly, so a pending callback never keeps a window
// alive. A method is findable when the target's class declares it as a slot, a signal or
// Q_INVOKABLE (inherited ones included), and takes at most ten parameters.
//
// Candidates are the methods of the right name and parameter count, tried in the reverse of the
// meta-object's order: the last one declared is tried first. A candidate whose parameter types do
// not accept the arguments (or whose body raises IllegalCastException) is skipped for the next.
//
// Main thread only (the target's own thread). The callback is fixed after construction.
#include <QMetaMethod>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

class QMetaObject;
class QObject;

class KiriCallback {
public:
    // The caller's own argument list, shared: values changed in it later are the values passed.
    // nullptr means no arguments, as does an empty list.
    using Arguments = std::shared_ptr<std::vector<QVariant>>;

    // Raises NilObjectException for a null target and KeyNotFoundException when the target's
    // class has no method of that name taking exactly as many parameters as there are arguments.
    KiriCallback(QObject* target, const QString& methodName, Arguments arguments = nullptr);
    virtual ~KiriCallback() = default;

    // Makes the call once on the given target, or on the stored one when target is null.
    // With raiseErrors a failure (target gone, the method's own exception, a target of another
    // class) reaches the caller; without it every failure is swallowed. When no candidate accepts
    // the arguments nothing is called and nothing is reported in either mode.
    virtual void Execute(bool raiseErrors, QObject* target = nullptr);

protected:
    // Calls one candidate; raises IllegalCastException when an argument does not fit.
    void InvokeMethod(const QMetaMethod& method, QObject* object) const;

    std::vector<QMetaMethod> CallbackInfo;
    QPointer<QObject> TargetObjRef;
    Arguments CallbackParams;
    const QMetaObject* TargetClassInfo = nullptr;
};
