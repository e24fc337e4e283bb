/*
 * Captures call stacks as raw addresses and turns them into readable names. Making an exception
 * records only addresses; the costly lookup waits for the first Stack() call, whose result is
 * kept. The loader's text is tried first, then the program's own symbol table.
 */
#include "framework/Exceptions.h"

#include <cxxabi.h>
#include <execinfo.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "framework/ProgramSymbols.h"

namespace {
QString demangled(const std::string& mangled) {
    int status = 0;
    // The demangler allocates its result with malloc, so the owner releases it with free.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status),
                                                std::free);
    if (status != 0 || !name) return QString();
    return QString::fromLocal8Bit(name.get());
}

// backtrace_symbols gives "binary(mangled+0x12) [0xaddr]": the demangled name where there is one.
// Where the loader knows no name ("binary(+0x12) [0xaddr]": the executable exports few symbols),
// the name from the executable's symbol table, as it stands when it demangles to nothing (a C
// function); else the loader's text.
QString frameText(void* frame, const char* raw) {
    const char* open = std::strchr(raw, '(');
    const char* plus = open ? std::strchr(open, '+') : nullptr;
    // In "app(_Z3foov+0x12)" the name between bracket and plus is _Z3foov; in "app(+0x12)" nothing
    // lies between, so the symbol table is asked.
    if (open && plus && plus != open + 1) {
        const QString name = demangled(std::string(open + 1, plus));
        return name.isEmpty() ? QString::fromLocal8Bit(raw) : name;
    }
    std::string mangled;
    unsigned long offset = 0;
    if (!ProgramSymbols::Find(frame, mangled, offset)) return QString::fromLocal8Bit(raw);
    const QString name = demangled(mangled);
    return name.isEmpty() ? QString::fromLocal8Bit(mangled.c_str()) : name;
}

QStringList symbolize(void* const* frames, int n) {
    QStringList stack;
    if (n <= 0) return stack;
    char** symbols = backtrace_symbols(frames, n);
    if (!symbols) return stack;
    for (int i = 0; i < n; ++i) stack << frameText(frames[i], symbols[i]);
    // The array and its strings are one block, so one free releases both.
    std::free(symbols);
    return stack;
}
}  // namespace

QStringList CaptureStack(int skipFrames) {
    void* frames[64];
    const int n = backtrace(frames, 64);
    // The extra 1 drops this function's own frame. With 5 frames and 10 to skip, first is held to
    // 5 and the result is empty.
    const int first = std::min(n, 1 + std::max(0, skipFrames));
    return symbolize(frames + first, n - first);
}

RuntimeException::RuntimeException(QString message) : m_message(std::move(message)) {
    m_what = m_message.toUtf8();
    void* frames[64];
    const int n = backtrace(frames, 64);
    // Frame 0 is this constructor, so it is left out.
    if (n > 1) m_frames.assign(frames + 1, frames + n);
}

const QStringList& RuntimeException::Stack() const {
    if (!m_symbolized) {
        m_stack = symbolize(m_frames.data(), int(m_frames.size()));
        m_symbolized = true;
    }
    return m_stack;
}

void RuntimeException::SetStack(const QStringList& stack) {
    m_stack = stack;
    // Marks the given texts as final; otherwise the next Stack() would overwrite them from the
    // recorded addresses.
    m_symbolized = true;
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
