#pragma once
// Fakes for the script engine's tests: an engine that records its events, and recording contexts
// whose members log every call ("Name(arg, arg)", texts quoted) and answer what a test sets.
#include "framework/Exceptions.h"
#include "framework/zuscript/ZuHostClass.h"
#include "framework/zuscript/ZuScript.h"

#include <QMap>
#include <QStringList>
#include <functional>

// The application's blocking main-thread call, as foundation makes it: a queued call and a wait on
// a condition variable, with the queue's hand-over marked for the thread sanitizer.
void RunOnMainThreadBlocking(const std::function<void()>& work);

struct RecordingEngine : ZuScript {
    QStringList prints;
    struct CompileEvent {
        int line;
        int number;
        QString message;
    };
    std::vector<CompileEvent> compileErrors;
    std::vector<std::pair<int, QString>> runtimeErrors;

    void Event_Print(const QString& text) override { prints << text; }
    void Event_CompilerError(int line, int number, const QString& message) override {
        compileErrors.push_back({line, number, message});
    }
    void Event_RuntimeError(int line, const QString& message) override { runtimeErrors.emplace_back(line, message); }
};

// The base of the fakes: a call log and answers by member name.
class FakeContextBase : public ZuContext {
public:
    QStringList log;
    QMap<QString, QString> textAnswers;  // member name -> String result
    QStringList nestedRuns;              // texts TS_RunScript ran
    QList<int> nestedCodes;              // their run-time error codes (0: none)
    QString againSource;                 // what TS_RunAgain runs nested

    static QString ArgText(const ZuValue& v, ZuParam p) {
        if (p.array) {
            QStringList parts;
            for (int32_t x : v.Ints()) parts << QString::number(x);
            return QLatin1Char('[') + parts.join(QLatin1Char(' ')) + QLatin1Char(']');
        }
        switch (p.type) {
        case ZuType::Integer: return QString::number(v.i);
        case ZuType::Double: return QString::number(v.d);
        case ZuType::Boolean: return v.b ? QStringLiteral("True") : QStringLiteral("False");
        case ZuType::String: return QLatin1Char('"') + v.s + QLatin1Char('"');
        case ZuType::Color: return QStringLiteral("&c%1").arg(v.c, 6, 16, QLatin1Char('0')).toUpper().replace(QStringLiteral("&C"), QStringLiteral("&c"));
        case ZuType::Object: return v.o ? QStringLiteral("obj") : QStringLiteral("Nil");
        default: return QString();
        }
    }
    // An invoker that logs the call, then lets `answer` fill the result.
    static ZuInvoker Rec(const QString& name, std::vector<ZuParam> params,
                         std::function<void(FakeContextBase&, ZuCallFrame&)> answer = {}) {
        return [name, params, answer](Object* context, ZuCallFrame& f) {
            auto& self = *static_cast<FakeContextBase*>(context);
            QStringList parts;
            for (int k = 0; k < f.count && k < int(params.size()); ++k) parts << ArgText(f.args[k], params[k]);
            self.log << name + QLatin1Char('(') + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
            if (answer) answer(self, f);
        };
    }
    static void RunNested(FakeContextBase& self, ZuCallFrame& f, const QString& text, ObjectPtr context);
};

// The global context's members the tests use.
class FakeGlobalContext : public FakeContextBase {
public:
    static void AddGlobals(ZuHostClass& t);
    static const ZuHostClass& Table();
    const ZuHostClass& HostClass() const override { return Table(); }
};

class FakeFolderViewerContext : public FakeGlobalContext {
public:
    static const ZuHostClass& Table();
    const ZuHostClass& HostClass() const override { return Table(); }
};

// A graphics context over a small picture of Integer channels.
class FakeGraphicsContext : public FakeGlobalContext {
public:
    FakeGraphicsContext(int w = 4, int h = 2) : width(w), height(h), red(size_t(w * h)), green(size_t(w * h)) {}
    static const ZuHostClass& Table();
    const ZuHostClass& HostClass() const override { return Table(); }
    int width, height;
    std::vector<int32_t> red, green;
    int32_t textSize = 12;
    uint32_t foreColor = 0;
    bool logPixels = true;
};
