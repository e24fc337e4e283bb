/*
 * Builds the member tables through which test scripts reach the fake contexts, and runs nested
 * scripts and main-thread calls for them. A context hands its table to the engine, which calls a
 * member's invoker with the context and a call frame; the invoker reads the arguments from the
 * frame, writes its result there and usually adds a line to the context's log. The folder viewer
 * and graphics tables begin as copies of the global one and then add or replace members. Tables
 * are static and shared, while logs, answers and pixels belong to a single context, so a test
 * steers and inspects its own object.
 */
#include "ZuScriptFakes.h"

#include "framework/TsanAnnotations.h"

#include <QCoreApplication>
#include <QThread>
#include <condition_variable>
#include <mutex>

namespace {
// Short forms for plain parameters, to keep the signatures below readable. ByRef and array
// parameters are written out in full where they occur.
ZuParam I() { return ZuParam{ZuType::Integer}; }
ZuParam D() { return ZuParam{ZuType::Double}; }
ZuParam S() { return ZuParam{ZuType::String}; }
ZuParam C() { return ZuParam{ZuType::Color}; }
ZuParam B() { return ZuParam{ZuType::Boolean}; }
}  // namespace

// Must be called from a thread other than the main one, while the main event loop runs. On the
// main thread the queued call could not start, because the wait below would hold up the very loop
// that has to deliver it.
void RunOnMainThreadBlocking(const std::function<void()>& work) {
    struct Call {
        std::mutex mutex;
        std::condition_variable finished;
        bool done = false;
    };
    // Shared with the queued call, because the waiting thread may return while the main thread is
    // still releasing the mutex; a local object could be gone by then.
    auto call = std::make_shared<Call>();
    // A plain pointer is enough for the work itself: the caller stays in this function until done
    // is set, and that happens after the work has returned.
    const std::function<void()>* todo = &work;
    // The slot object Qt builds around the call is written here and read on the main thread.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        TsanAnnotations::HandOver([call, todo] {
            (*todo)();
            // Taken after the work, so the lock is not held while foreign code runs. Setting done
            // under it keeps the wake-up from falling between the waiter's test and its sleep.
            std::lock_guard lock(call->mutex);
            call->done = true;
            call->finished.notify_all();
        }),
        Qt::QueuedConnection);
    std::unique_lock lock(call->mutex);
    // The condition covers a call that finished before the wait began, as well as wake-ups without
    // a cause.
    call->finished.wait(lock, [&] { return call->done; });
}

// Runs a text in a second engine and returns what it printed last as the member's String result.
// Errors of the nested script stay in that engine; the outer test sees only the code added to
// nestedCodes.
void FakeContextBase::RunNested(FakeContextBase& self, ZuCallFrame& f, const QString& text, ObjectPtr context) {
    // As the runner gives it: apostrophes made quotes.
    QString source = text;
    // Lets a script pass quoted text inside a literal: "Print 'a'" runs as Print "a". Left as it
    // is, the apostrophe would start a comment.
    source.replace(QLatin1Char('\''), QLatin1Char('"'));
    // Noted before the run, while the code is added after it. When script A runs script B on the
    // same context, nestedRuns holds A, B but nestedCodes holds B's code first, so the two lists
    // do not match by index.
    self.nestedRuns << source;
    RecordingEngine nested;
    nested.Source = source;
    nested.Context = std::move(context);
    // Has to come before Run, so that the nested script starts out with the chain of the engine
    // that called it.
    nested.SetChain(f.engine->Chain());
    nested.Run();
    self.nestedCodes << nested.RuntimeErrorCode();
    f.result.s = nested.LastPrinted();
}

void FakeGlobalContext::AddGlobals(ZuHostClass& t) {
    auto answer = [](const QString& name) {
        // Looks the answer up at the time of the call, so a test may set it after the table is
        // built. Without an entry the result is an empty text. The name is captured by copy
        // because the invoker outlives this function.
        return [name](FakeContextBase& self, ZuCallFrame& f) { f.result.s = self.textAnswers.value(name); };
    };
    t.Method(QStringLiteral("TS_SelectFolder"), {}, ZuType::String, Rec(QStringLiteral("TS_SelectFolder"), {}, answer(QStringLiteral("TS_SelectFolder"))), true);
    t.Method(QStringLiteral("TS_GetOpenFolderItem"), {}, ZuType::String,
             Rec(QStringLiteral("TS_GetOpenFolderItem"), {}, answer(QStringLiteral("TS_GetOpenFolderItem"))), true);
    t.Method(QStringLiteral("TS_MsgBox"), {S()}, ZuType::None, Rec(QStringLiteral("TS_MsgBox"), {S()}), true);
    t.Method(QStringLiteral("TS_Log"), {S(), S()}, ZuType::None, Rec(QStringLiteral("TS_Log"), {S(), S()}));
    t.Method(QStringLiteral("TS_YesNoBox"), {S()}, ZuType::Boolean,
             Rec(QStringLiteral("TS_YesNoBox"), {S()}, [](FakeContextBase&, ZuCallFrame& f) { f.result.b = true; }), true);
    t.Method(QStringLiteral("TS_RunScript"), {S()}, ZuType::String,
             [](Object* context, ZuCallFrame& f) {
                 // The nested script gets this same context, so its calls land in the same log.
                 auto& self = *static_cast<FakeContextBase*>(context);
                 RunNested(self, f, f.args[0].s, self.shared_from_this());
             });
    // The text comes from the context rather than an argument, so a script can run itself again
    // without quoting its own source; a test uses this to nest to any depth.
    t.Method(QStringLiteral("TS_RunAgain"), {}, ZuType::String, [](Object* context, ZuCallFrame& f) {
        auto& self = *static_cast<FakeContextBase*>(context);
        RunNested(self, f, self.againSource, self.shared_from_this());
    });
    t.Method(QStringLiteral("TS_Fail"), {S()}, ZuType::None, [](Object*, ZuCallFrame& f) {
        // Two kinds of failure from one member: an empty argument throws a standard exception
        // without a message, any other text a RuntimeException that carries it.
        if (f.args[0].s.isEmpty()) throw std::runtime_error("");
        throw RuntimeException(f.args[0].s);
    });
    // A member that claims steps back: the engine must take it as no charge.
    t.Method(QStringLiteral("TS_Refund"), {I()}, ZuType::None, [](Object*, ZuCallFrame& f) { f.charge = -int64_t(f.args[0].i); });
    t.Method(QStringLiteral("TS_OnMainThread"), {}, ZuType::Boolean, [](Object*, ZuCallFrame& f) {
        f.result.b = QThread::currentThread() == QCoreApplication::instance()->thread();
    }, true);
}

const ZuHostClass& FakeGlobalContext::Table() {
    static const ZuHostClass table = [] {
        ZuHostClass t;
        AddGlobals(t);
        return t;
    }();
    return table;
}

const ZuHostClass& FakeFolderViewerContext::Table() {
    static const ZuHostClass table = [] {
        // Added to a copy, so the viewer member stays unknown to scripts under the plain global
        // context.
        ZuHostClass t(FakeGlobalContext::Table());
        t.Method(QStringLiteral("Viewer_OpenNewViewer"), {S()}, ZuType::None, Rec(QStringLiteral("Viewer_OpenNewViewer"), {S()}), true);
        return t;
    }();
    return table;
}

const ZuHostClass& FakeGraphicsContext::Table() {
    static const ZuHostClass table = [] {
        ZuHostClass t(FakeGlobalContext::Table());
        // The cast holds because this table is handed out by FakeGraphicsContext alone.
        auto self = [](Object* o) -> FakeGraphicsContext& { return *static_cast<FakeGraphicsContext*>(o); };
        t.Method(QStringLiteral("Width"), {}, ZuType::Integer, [self](Object* o, ZuCallFrame& f) { f.result.i = self(o).width; });
        t.Method(QStringLiteral("Height"), {}, ZuType::Integer, [self](Object* o, ZuCallFrame& f) { f.result.i = self(o).height; });
        // One body serves as getter and setter of a channel and tells them apart by the argument
        // count: Rof(1, 0) comes with two arguments, Rof(1, 0) = 200 with three, the assigned
        // value last.
        auto channel = [self](bool isRed) {
            return [self, isRed](Object* o, ZuCallFrame& f) {
                FakeGraphicsContext& g = self(o);
                const int32_t x = f.args[0].i, y = f.args[1].i;
                // Outside the picture a write is dropped without a log line, and a read returns
                // before it touches the result.
                if (x < 0 || y < 0 || x >= g.width || y >= g.height) return;
                std::vector<int32_t>& c = isRed ? g.red : g.green;
                if (f.count == 3) {
                    // Pixels lie row by row: in the default picture, 4 wide, the point (1, 1) is
                    // element 1 * 4 + 1 = 5.
                    c[size_t(y * g.width + x)] = f.args[2].i;
                    // A test that fills many pixels can switch this off to keep the log short; the
                    // values are stored either way.
                    if (g.logPixels)
                        g.log << QStringLiteral("%1(%2, %3) = %4").arg(isRed ? "Rof" : "Gof").arg(x).arg(y).arg(f.args[2].i);
                } else {
                    f.result.i = c[size_t(y * g.width + x)];
                }
            };
        };
        t.Method(QStringLiteral("Rof"), {I(), I()}, ZuType::Integer, channel(true));
        t.Setter(QStringLiteral("Rof"), {I(), I(), I()}, channel(true));
        t.Method(QStringLiteral("Gof"), {I(), I()}, ZuType::Integer, channel(false));
        t.Setter(QStringLiteral("Gof"), {I(), I(), I()}, channel(false));
        // Rof of a colour variable, ByRef.
        t.Setter(QStringLiteral("Rof"), {ZuParam{ZuType::Color, true}, I()}, [](Object*, ZuCallFrame& f) {
            // Replaces the top byte and keeps the other two. The value is cut to eight bits first:
            // 300 becomes 44, so &c102030 turns into &c2C2030.
            f.args[0].c = (f.args[0].c & 0x00FFFF) | (uint32_t(f.args[1].i & 255) << 16);
        });
        // Only logged: the ByRef colour variable keeps its value.
        t.Method(QStringLiteral("Vof"), {ZuParam{ZuType::Color, true}, D()}, ZuType::None, Rec(QStringLiteral("Vof"), {C(), D()}));
        t.Method(QStringLiteral("Graphics_OpenImgFile"), {S(), S()}, ZuType::Boolean,
                 Rec(QStringLiteral("Graphics_OpenImgFile"), {S(), S()}, [](FakeContextBase&, ZuCallFrame& f) { f.result.b = true; }));
        t.Method(QStringLiteral("Graphics_SelectPicture"), {S()}, ZuType::None, Rec(QStringLiteral("Graphics_SelectPicture"), {S()}));
        t.Method(QStringLiteral("Graphics_NewPicture"), {S(), I(), I()}, ZuType::Boolean,
                 Rec(QStringLiteral("Graphics_NewPicture"), {S(), I(), I()}, [](FakeContextBase&, ZuCallFrame& f) { f.result.b = true; }));
        t.Method(QStringLiteral("Graphics_FocusMask"), {}, ZuType::None, Rec(QStringLiteral("Graphics_FocusMask"), {}));
        t.Method(QStringLiteral("ClearRect"), {I(), I(), I(), I()}, ZuType::None, Rec(QStringLiteral("ClearRect"), {I(), I(), I(), I()}));
        t.Method(QStringLiteral("DrawString"), {S(), I(), I()}, ZuType::None, Rec(QStringLiteral("DrawString"), {S(), I(), I()}));
        t.Method(QStringLiteral("DrawString"), {S(), I(), I(), I()}, ZuType::None, Rec(QStringLiteral("DrawString"), {S(), I(), I(), I()}));
        t.Method(QStringLiteral("DrawPicture"), {S(), I(), I()}, ZuType::None, Rec(QStringLiteral("DrawPicture"), {S(), I(), I()}));
        t.Method(QStringLiteral("DrawPicture"), {S(), I(), I(), I(), I(), I(), I(), I(), I()}, ZuType::None,
                 Rec(QStringLiteral("DrawPicture"), {S(), I(), I(), I(), I(), I(), I(), I(), I()}));
        t.Method(QStringLiteral("DrawPolygon"), {ZuParam{ZuType::Integer, false, true}}, ZuType::None,
                 Rec(QStringLiteral("DrawPolygon"), {ZuParam{ZuType::Integer, false, true}}));
        t.Field(QStringLiteral("TextSize"), ZuType::Integer,
                [self](Object* o, ZuCallFrame& f) { f.result.i = self(o).textSize; },
                [self](Object* o, ZuCallFrame& f) {
                    self(o).textSize = f.args[0].i;
                    self(o).log << QStringLiteral("TextSize = %1").arg(f.args[0].i);
                });
        t.Field(QStringLiteral("ForeColor"), ZuType::Color,
                [self](Object* o, ZuCallFrame& f) { f.result.c = self(o).foreColor; },
                [self](Object* o, ZuCallFrame& f) {
                    self(o).foreColor = f.args[0].c;
                    self(o).log << QStringLiteral("ForeColor = ") + ArgText(f.args[0], C());
                });
        // The empty setter makes the field read-only, so an assignment to it is a compile error.
        t.Field(QStringLiteral("PictureCount"), ZuType::Integer, [](Object*, ZuCallFrame& f) { f.result.i = 1; }, {});
        // The graphics context's own two-argument TS_RunScript replaces nothing of the base's
        // one-argument form; a same-typed TS_Log replaces the base's.
        t.Method(QStringLiteral("TS_RunScript"), {S(), B()}, ZuType::String, [](Object* context, ZuCallFrame& f) {
            auto& g = *static_cast<FakeContextBase*>(context);
            // With False the nested script runs without a context and can use built-ins such as
            // Print but no host members.
            RunNested(g, f, f.args[0].s, f.args[1].b ? g.shared_from_this() : nullptr);
        });
        // Logged under a different name, so a test can see that this form was called and not the
        // one copied from the global table.
        t.Method(QStringLiteral("TS_Log"), {S(), S()}, ZuType::None, Rec(QStringLiteral("Graphics.TS_Log"), {S(), S()}));
        return t;
    }();
    return table;
}
