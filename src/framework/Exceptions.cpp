#include "framework/Exceptions.h"

#include <cxxabi.h>
#include <execinfo.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {
// backtrace_symbols gives "binary(mangled+0x12) [0xaddr]": show the demangled name where there is one.
QString demangleFrame(const char* raw) {
    QString text = QString::fromLocal8Bit(raw);
    const char* open = std::strchr(raw, '(');
    const char* plus = open ? std::strchr(open, '+') : nullptr;
    if (!open || !plus || plus == open + 1) return text;
    std::string mangled(open + 1, plus);
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status),
                                                std::free);
    if (status != 0 || !name) return text;
    return QString::fromLocal8Bit(name.get());
}
}  // namespace

QStringList CaptureStack(int skipFrames) {
    void* frames[64];
    const int n = backtrace(frames, 64);
    QStringList stack;
    char** symbols = backtrace_symbols(frames, n);
    if (!symbols) return stack;
    for (int i = 1 + skipFrames; i < n; ++i) stack << demangleFrame(symbols[i]);
    std::free(symbols);
    return stack;
}

RuntimeException::RuntimeException(QString message) : m_message(std::move(message)) {
    m_what = m_message.toUtf8();
    m_stack = CaptureStack(1);
}

void RuntimeException::SetMessage(const QString& message) {
    m_message = message;
    m_what = message.toUtf8();
}

RuntimeException ToRuntimeException(std::exception_ptr e) {
    try {
        if (e) std::rethrow_exception(e);
    } catch (const RuntimeException& r) {
        return r;
    } catch (const std::exception& s) {
        return RuntimeException(QString::fromUtf8(s.what()));
    } catch (...) {
        return RuntimeException(QStringLiteral("unknown exception"));
    }
    return RuntimeException();
}
