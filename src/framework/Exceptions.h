#pragma once
// The framework's exception hierarchy. Each exception carries a message and the stack captured
// where it was made (one text per frame, innermost first). Exceptions never cross a Qt event
// handler: QApplication::notify and every task worker catch them and report through ErrMng.
#include <QString>
#include <QStringList>
#include <exception>
#include <memory>
#include <vector>

class RuntimeException : public std::exception {
public:
    explicit RuntimeException(QString message = QString());
    const char* what() const noexcept override { return m_what.constData(); }
    const QString& Message() const { return m_message; }
    void SetMessage(const QString& message);
    // Frames of the stack where the exception was made, innermost first. The addresses are taken
    // when the exception is made (cheap); their names are looked up on the first call.
    const QStringList& Stack() const;
    void SetStack(const QStringList& stack);
    // The framework's class name of the exception ("NilObjectException"...).
    virtual QString TypeName() const { return QStringLiteral("RuntimeException"); }

private:
    QString m_message;
    QByteArray m_what;
    std::vector<void*> m_frames;
    mutable QStringList m_stack;
    mutable bool m_symbolized = false;
};

// Captures the calling thread's stack as texts, skipping the given number of innermost frames.
QStringList CaptureStack(int skipFrames = 0);

#define TAVRA_DECLARE_EXCEPTION(Name, Base)                                   \
    class Name : public Base {                                                \
    public:                                                                   \
        explicit Name(QString message = QString()) : Base(std::move(message)) {} \
        QString TypeName() const override { return QStringLiteral(#Name); }   \
    };

TAVRA_DECLARE_EXCEPTION(NilObjectException, RuntimeException)
TAVRA_DECLARE_EXCEPTION(KeyNotFoundException, RuntimeException)
TAVRA_DECLARE_EXCEPTION(TypeMismatchException, RuntimeException)
TAVRA_DECLARE_EXCEPTION(OutOfBoundsException, RuntimeException)
TAVRA_DECLARE_EXCEPTION(IllegalCastException, RuntimeException)
TAVRA_DECLARE_EXCEPTION(FunctionNotFoundException, RuntimeException)
TAVRA_DECLARE_EXCEPTION(UnsupportedFormatException, RuntimeException)
TAVRA_DECLARE_EXCEPTION(UnsupportedOperationException, RuntimeException)
TAVRA_DECLARE_EXCEPTION(InvalidArgumentException, RuntimeException)
TAVRA_DECLARE_EXCEPTION(IOException, RuntimeException)
TAVRA_DECLARE_EXCEPTION(OutOfMemoryException, RuntimeException)
TAVRA_DECLARE_EXCEPTION(StackOverflowException, RuntimeException)
TAVRA_DECLARE_EXCEPTION(ThreadAccessingUIException, RuntimeException)

// An Objective-C exception that left a message send. Handle() is the exception object of our
// Objective-C runtime (an NSException); every copy of this exception keeps it alive.
class ObjCException : public RuntimeException {
public:
    explicit ObjCException(QString message = QString(), std::shared_ptr<void> handle = nullptr)
        : RuntimeException(std::move(message)), m_handle(std::move(handle)) {}
    QString TypeName() const override { return QStringLiteral("ObjCException"); }
    void* Handle() const { return m_handle.get(); }

private:
    std::shared_ptr<void> m_handle;
};

// Turns any caught exception into the framework's form: our own exceptions as they are, a
// standard exception as a RuntimeException with its what() text.
RuntimeException ToRuntimeException(std::exception_ptr e);
