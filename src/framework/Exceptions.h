#pragma once
// The framework's exception hierarchy. Each exception carries a message and the stack captured
// where it was made (one text per frame, innermost first). Exceptions never cross a Qt event
// handler: QApplication::notify and every task worker catch them and report through ErrMng.
#include <QString>
#include <QStringList>
#include <exception>

class RuntimeException : public std::exception {
public:
    explicit RuntimeException(QString message = QString());
    const char* what() const noexcept override { return m_what.constData(); }
    const QString& Message() const { return m_message; }
    void SetMessage(const QString& message);
    // Frames of the stack where the exception was made, innermost first.
    const QStringList& Stack() const { return m_stack; }
    void SetStack(const QStringList& stack) { m_stack = stack; }
    // The framework's class name of the exception ("NilObjectException"...).
    virtual QString TypeName() const { return QStringLiteral("RuntimeException"); }

private:
    QString m_message;
    QByteArray m_what;
    QStringList m_stack;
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
TAVRA_DECLARE_EXCEPTION(ObjCException, RuntimeException)

// Turns any caught exception into the framework's form: our own exceptions as they are, a
// standard exception as a RuntimeException with its what() text.
RuntimeException ToRuntimeException(std::exception_ptr e);
