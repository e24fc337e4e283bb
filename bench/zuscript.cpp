// The script engine against Lua 5.4 in the same process: the same micro-programs alternated,
// five rounds, the median ratio of our time to Lua's and its range; then member calls over a
// 6000 x 4000 buffer and the compile time of generated 5,000- and 50,000-line scripts.
#include "zuscript_programs.h"

#include "framework/zuscript/ZuCompiler.h"
#include "framework/zuscript/ZuHostClass.h"
#include "framework/zuscript/ZuScript.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

namespace {

// Odd, so that index kRounds / 2 of a sorted list is the true middle: 5 / 2 = 2, the third of
// five.
constexpr int kRounds = 5;

// Each event assigns rather than appends, so only the last Print and the last error survive a run.
class BenchEngine : public ZuScript {
public:
    QString printed;
    QString error;

protected:
    void Event_Print(const QString& text) override { printed = text; }
    void Event_CompilerError(int line, int number, const QString& message) override {
        error = QStringLiteral("compile %1 at %2: %3").arg(number).arg(line).arg(message);
    }
    void Event_RuntimeError(int line, const QString& message) override {
        error = QStringLiteral("run-time at %1: %2").arg(line).arg(message);
    }
};

// A context over a plain buffer of Integers, as a picture context's channel access would be.
class BufferContext : public ZuContext {
public:
    // The factors are widened before they are multiplied. Every element starts at 0; 6000 x 4000
    // makes 24,000,000 of them, 96 MB.
    BufferContext(int w, int h) : width(w), height(h), data(size_t(w) * size_t(h)) {}
    static const ZuHostClass& Table() {
        // Built once, on the first call, and shared by all instances, so a handler must reach its
        // buffer through the Object it is given. CompileTimes uses the table without any instance.
        static const ZuHostClass table = [] {
            ZuHostClass t;
            auto self = [](Object* o) -> BufferContext& { return *static_cast<BufferContext*>(o); };
            t.Method(QStringLiteral("Width"), {}, ZuType::Integer, [self](Object* o, ZuCallFrame& f) { f.result.i = self(o).width; });
            t.Method(QStringLiteral("Height"), {}, ZuType::Integer, [self](Object* o, ZuCallFrame& f) { f.result.i = self(o).height; });
            t.Method(QStringLiteral("Rof"), {ZuParam{ZuType::Integer}, ZuParam{ZuType::Integer}}, ZuType::Integer,
                     [self](Object* o, ZuCallFrame& f) {
                         BufferContext& b = self(o);
                         // A negative coordinate turns into a huge unsigned one (-1 becomes
                         // 4294967295), so one comparison per axis rejects both ends. Cells lie
                         // row by row: (1, 1) at width 6000 is index 6001. Outside the buffer the
                         // getter answers 0.
                         const uint32_t x = uint32_t(f.args[0].i), y = uint32_t(f.args[1].i);
                         f.result.i = x < uint32_t(b.width) && y < uint32_t(b.height) ? b.data[size_t(y) * size_t(b.width) + x] : 0;
                     });
            // The assigned value arrives as the last argument, after the coordinates: Rof(2, 0) =
            // 9 gives 2, 0, 9. Writes outside the buffer are dropped.
            t.Setter(QStringLiteral("Rof"), {ZuParam{ZuType::Integer}, ZuParam{ZuType::Integer}, ZuParam{ZuType::Integer}},
                     [self](Object* o, ZuCallFrame& f) {
                         BufferContext& b = self(o);
                         const uint32_t x = uint32_t(f.args[0].i), y = uint32_t(f.args[1].i);
                         if (x < uint32_t(b.width) && y < uint32_t(b.height)) b.data[size_t(y) * size_t(b.width) + x] = f.args[2].i;
                     });
            return t;
        }();
        return table;
    }
    const ZuHostClass& HostClass() const override { return Table(); }
    int width, height;
    std::vector<int32_t> data;
};

// Engine, source and context are ready before the clock starts, so Run alone is timed, compiling
// included, just as RunLua's time includes loading its chunk. An error takes the place of the
// printed text and so shows in the results column.
double RunZu(const char* source, ObjectPtr context, QString* printed) {
    BenchEngine engine;
    engine.Source = QString::fromUtf8(source);
    engine.Context = std::move(context);
    ZuScript::Limits limits;
    // The shifted 1 must be 64 bits wide here and in the next line, as neither result fits an int.
    limits.steps = int64_t(1) << 62;
    limits.memoryBytes = int64_t(1) << 32;
    engine.SetLimits(limits);
    QElapsedTimer t;
    t.start();
    engine.Run();
    const double ms = double(t.nsecsElapsed()) / 1e6;
    *printed = engine.error.isEmpty() ? engine.printed : engine.error;
    return ms;
}

double RunLua(const char* source, QString* printed) {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    QElapsedTimer t;
    t.start();
    // The || keeps lua_pcall from running when loading failed. Either failure leaves its message
    // on top of the stack, where success leaves the chunk's single result, so index -1 serves
    // both. The text is copied out before lua_close frees it.
    if (luaL_loadstring(L, source) != LUA_OK || lua_pcall(L, 0, 1, 0) != LUA_OK) {
        *printed = QStringLiteral("lua error: ") + QString::fromUtf8(lua_tostring(L, -1));
    } else {
        *printed = QString::number(lua_tointeger(L, -1));
    }
    const double ms = double(t.nsecsElapsed()) / 1e6;
    lua_close(L);
    return ms;
}

// Divides within each round, so the median ratio need not be the quotient of the median times.
// Times of 10, 10, 20, 30, 30 against 10, 20, 10, 10, 30 have medians 20 and 10, yet the ratios 1,
// 0.5, 2, 3, 1 have the median 1.
void Compare(const char* name, const char* zu, const char* lua, bool withContext) {
    std::vector<double> ours, theirs, ratios;
    QString zuOut, luaOut;
    for (int r = 0; r < kRounds; ++r) {
        // The context is new each round: the member program turns 0 into 255, so a reused buffer
        // would print 0 in the second round.
        ours.push_back(RunZu(zu, withContext ? std::make_shared<BufferContext>(6000, 4000) : nullptr, &zuOut));
        theirs.push_back(RunLua(lua, &luaOut));
        ratios.push_back(ours.back() / theirs.back());
    }
    std::vector<double> sorted = ratios;
    std::sort(sorted.begin(), sorted.end());
    // The times may be sorted only after the ratios are taken, since sorting breaks the pairing by
    // round.
    std::sort(ours.begin(), ours.end());
    std::sort(theirs.begin(), theirs.end());
    std::printf("%-22s ZuScript %9.1f ms  Lua %9.1f ms  ratio %.2f (%.2f to %.2f)  results %s / %s\n", name,
                ours[kRounds / 2], theirs[kRounds / 2], sorted[kRounds / 2], sorted.front(), sorted.back(),
                qPrintable(zuOut), qPrintable(luaOut));
    std::fflush(stdout);
}

// A script of about `lines` lines: procedures with nested loops, Select Case, expressions and
// member calls.
QString Generated(int lines) {
    QStringList out;
    out << QStringLiteral("Dim total As Integer") << QStringLiteral("Dim label As String");
    int k = 0;
    // Each turn adds a whole procedure of 24 lines, and the calls come on top, so the length is
    // only near the request: for 5,000 the loop stops at 4,994 lines with 208 procedures, and
    // their calls make 5,202. CompileTimes therefore counts the real lines.
    while (out.size() < lines - 20) {
        out << QStringLiteral("Sub Work%1(n As Integer, ByRef acc As Integer)").arg(k)
            << QStringLiteral("Dim i, j As Integer") << QStringLiteral("Dim d As Double")
            << QStringLiteral("For i = 0 To n - 1") << QStringLiteral("For j = 0 To i Step 2")
            << QStringLiteral("acc = acc + (i * j + %1) Mod 7 - j \\ 3").arg(k)
            << QStringLiteral("d = d + i / (j + 1.5) * %1.25").arg(k % 9)
            << QStringLiteral("Next") << QStringLiteral("Next")
            << QStringLiteral("Select Case acc Mod 4") << QStringLiteral("Case 0")
            << QStringLiteral("label = \"zero\" + Str(acc)") << QStringLiteral("Case 1, 2")
            << QStringLiteral("label = Left(label + \"ab\", 3)") << QStringLiteral("Case Is > 2")
            << QStringLiteral("Rof(i Mod Width, 0) = acc") << QStringLiteral("Case Else")
            << QStringLiteral("acc = acc + Rof(1, 1)") << QStringLiteral("End Select")
            << QStringLiteral("If d > 100 And acc < 50 Or Len(label) = 3 Then")
            << QStringLiteral("total = total + 1") << QStringLiteral("End If")
            << QStringLiteral("End Sub") << QString();
        ++k;
    }
    for (int p = 0; p < k; ++p) out << QStringLiteral("Work%1 3, total").arg(p);
    return out.join(QLatin1Char('\r'));
}

void CompileTimes() {
    for (int lines : {5000, 50000}) {
        const QString source = Generated(lines);
        const int actual = int(source.count(QLatin1Char('\r'))) + 1;
        std::vector<double> times;
        bool ok = true;
        for (int r = 0; r < kRounds; ++r) {
            ZuProgram program;
            std::vector<ZuCompileError> errors;
            QElapsedTimer t;
            t.start();
            // Compile stands left of the && so that it still runs after a failed round; one
            // failure keeps ok false for the rest.
            ok = ZuCompiler::Compile(source, BufferContext::Table(), program, errors) && ok;
            times.push_back(double(t.nsecsElapsed()) / 1e6);
            if (!errors.empty()) std::printf("  error %d at %d: %s\n", errors[0].number, errors[0].line, qPrintable(errors[0].message));
        }
        std::sort(times.begin(), times.end());
        std::printf("compile %6d lines    %8.1f ms (median of %d; %s; goal for 5,000 lines: 50 ms)\n", actual,
                    times[kRounds / 2], kRounds, ok ? "compiled" : "FAILED");
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::printf("ZuScript against Lua %s, %d rounds alternated (goal: ratio at most 1.5)\n", LUA_RELEASE, kRounds);
    // The argument matches any part of a name in kPrograms, but the last two benchmarks only by
    // the exact words "member" and "compile": "calls" runs the function calls and not the member
    // calls.
    const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    for (const auto& p : ZuBenchPrograms::kPrograms)
        if (only.isEmpty() || QString::fromLatin1(p.name).contains(only)) Compare(p.name, p.zu, p.lua, false);
    if (only.isEmpty() || only == QLatin1String("member"))
        Compare("member calls 6000x4000", ZuBenchPrograms::kMemberZu, ZuBenchPrograms::kMemberLua, true);
    if (only.isEmpty() || only == QLatin1String("compile")) CompileTimes();
    return 0;
}
