// The script lexer and compiler on any bytes, read as UTF-8 and as UTF-16: no crash; errors
// sorted by line, one a line, at most 100, on lines inside the source, with numbers the language
// defines.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ZuFuzzContext.h"
#include "framework/zuscript/ZuCompiler.h"

namespace {

int LineCount(const QString& s) {
    int lines = 1;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == QLatin1Char('\r')) {
            ++lines;
            if (i + 1 < s.size() && s[i + 1] == QLatin1Char('\n')) ++i;
        } else if (s[i] == QLatin1Char('\n')) {
            ++lines;
        }
    }
    return lines;
}

bool KnownNumber(int n) { return (n >= 1 && n <= 24) || (n >= 30 && n <= 34) || n == 41; }

void Check(const QString& source) {
    ZuProgram program;
    std::vector<ZuCompileError> errors;
    const bool ok = ZuCompiler::Compile(source, ZuFuzzContext::Table(), program, errors);
    if (ok != errors.empty()) std::abort();
    if (errors.size() > size_t(ZuCompiler::kMaxErrors)) std::abort();
    const int lines = LineCount(source);
    int previous = -1;
    for (const ZuCompileError& e : errors) {
        if (e.line <= previous || e.line < 0 || e.line >= lines) std::abort();
        if (!KnownNumber(e.number) || e.message.isEmpty()) std::abort();
        previous = e.line;
    }
    if (ok && (program.code.empty() || program.code.size() != program.lines.size())) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Check(QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)));
    std::u16string units(size / 2, u'\0');
    for (size_t k = 0; k < units.size(); ++k) units[k] = char16_t(data[2 * k] | (data[2 * k + 1] << 8));
    Check(QString::fromStdU16String(units));
    return 0;
}
