/*
 * Resolves a method name to a list of candidates once, at construction, and calls the first one
 * that accepts the stored arguments on execution. Execute walks CallbackInfo and hands each entry
 * to InvokeMethod, which converts the arguments and makes the call. IllegalCastException is the
 * signal between the two: it moves the walk on to the next candidate, while other failures end it.
 */
#include "foundation/KiriCallback.h"

#include <QByteArray>
#include <QMetaObject>
#include <QMetaType>
#include <QObject>

#include <array>

#include "framework/Exceptions.h"

namespace {
// QMetaMethod::invoke takes at most ten arguments.
constexpr int kMaxArguments = 10;

int ArgumentCount(const KiriCallback::Arguments& arguments) {
    return arguments ? int(arguments->size()) : 0;
}
}  // namespace

KiriCallback::KiriCallback(QObject* target, const QString& methodName, Arguments arguments) {
    if (!target) throw NilObjectException();
    const int n = ArgumentCount(arguments);
    const QMetaObject* type = target->metaObject();
    // With more than ten arguments the search is skipped, so the list stays empty and the
    // constructor raises KeyNotFoundException.
    if (n <= kMaxArguments) {
        for (int i = 0; i < type->methodCount(); ++i) {
            const QMetaMethod method = type->method(i);
            if (method.parameterCount() != n) continue;
            if (QString::fromLatin1(method.name()).compare(methodName, Qt::CaseInsensitive) != 0) continue;
            // The last one listed is tried first.
            CallbackInfo.insert(CallbackInfo.begin(), method);
        }
    }
    if (CallbackInfo.empty()) throw KeyNotFoundException();
    TargetObjRef = target;
    CallbackParams = std::move(arguments);
    TargetClassInfo = type;
}

void KiriCallback::Execute(bool raiseErrors, QObject* target) {
    try {
        // A target passed in replaces the stored one for this call only; TargetObjRef reads as
        // null once its object has been destroyed.
        QObject* object = target ? target : TargetObjRef.data();
        if (!object) throw NilObjectException();
        for (const QMetaMethod& method : CallbackInfo) {
            try {
                InvokeMethod(method, object);
                return;
            } catch (const IllegalCastException&) {
                // This candidate does not take these values; try the next one.
            }
        }
    } catch (...) {
        if (raiseErrors) throw;
    }
}

void KiriCallback::InvokeMethod(const QMetaMethod& method, QObject* object) const {
    // Invoking a method on an object of an unrelated class would call whatever method has that
    // index there; refuse instead.
    const QMetaObject* owner = method.enclosingMetaObject();
    if (!owner || !object->metaObject()->inherits(owner)) {
        throw TypeMismatchException(QStringLiteral("%1 is not a %2")
                                        .arg(QString::fromLatin1(object->metaObject()->className()),
                                             QString::fromLatin1(owner ? owner->className() : "?")));
    }
    const int n = method.parameterCount();
    // The argument list is shared with the caller and may have grown or shrunk since the
    // constructor matched the count, so it is checked again before it is indexed.
    if (n != ArgumentCount(CallbackParams) || n > kMaxArguments) throw IllegalCastException();

    // QGenericArgument keeps bare pointers, so names and values must outlive the call; the direct
    // connection below runs the method before these arrays go.
    std::array<QVariant, kMaxArguments> values;
    std::array<QByteArray, kMaxArguments> typeNames;
    std::array<QGenericArgument, kMaxArguments> args;
    for (int i = 0; i < n; ++i) {
        const QVariant& given = (*CallbackParams)[size_t(i)];
        const QMetaType wanted = method.parameterMetaType(i);
        typeNames[size_t(i)] = method.parameterTypeName(i);
        if (!wanted.isValid()) throw IllegalCastException();
        if (wanted.id() == QMetaType::QVariant) {
            // The parameter takes the value as it is.
            values[size_t(i)] = given;
            args[size_t(i)] = QGenericArgument(typeNames[size_t(i)].constData(), &values[size_t(i)]);
            continue;
        }
        // A copy is converted, so the caller's list keeps its own types. canConvert judges only
        // the types: the text "12" becomes 12 for an int parameter, while "abc" passes that test
        // and is refused by convert.
        QVariant converted = given;
        if (converted.metaType() != wanted) {
            if (!converted.isValid() || !QMetaType::canConvert(converted.metaType(), wanted) ||
                !converted.convert(wanted)) {
                throw IllegalCastException();
            }
        }
        values[size_t(i)] = std::move(converted);
        // The address is taken from the array slot, after the move, because a QVariant can hold
        // small values inside itself.
        args[size_t(i)] = QGenericArgument(typeNames[size_t(i)].constData(), values[size_t(i)].constData());
    }
    const bool called = method.invoke(object, Qt::DirectConnection, QGenericReturnArgument(), args[0], args[1],
                                      args[2], args[3], args[4], args[5], args[6], args[7], args[8], args[9]);
    if (!called) {
        throw RuntimeException(QStringLiteral("the method %1 could not be called")
                                   .arg(QString::fromLatin1(method.methodSignature())));
    }
}
