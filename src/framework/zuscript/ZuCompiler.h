#pragma once
// Compiles a source in two passes: pass 1 takes the procedure headings and the main program's
// `Dim`s, pass 2 emits the bytecode of the main program and then of each procedure, binding every
// name against the locals, the globals and procedures, then the context's member table and the
// built-ins. Each statement reports at most one error, the first check that fails.
#include "framework/zuscript/ZuProgram.h"

#include <QString>
#include <vector>

struct ZuCompileError {
    int line = 0;
    int number = 0;
    QString message;
};

class ZuCompiler {
public:
    static constexpr int kMaxSource = 1'048'576;
    static constexpr int kMaxCode = 1'000'000;
    static constexpr int kMaxConstants = 65'535;
    static constexpr int kMaxNesting = 64;
    static constexpr int kMaxErrors = 100;

    // Errors come sorted by line, at most kMaxErrors; the program is usable only without errors.
    static bool Compile(const QString& source, const ZuHostClass& context, ZuProgram& program,
                        std::vector<ZuCompileError>& errors);
    // The message of a compile error number, without its "N : " prefix; empty for none.
    static QString Message(int number);
};
