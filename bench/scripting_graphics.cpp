// The "Graphics" context at full size: a script reading and writing every pixel of a
// 6000 x 4000 picture (Rof(X, Y) = 255 - Rof(X, Y)) against Lua 5.4's same loop over a plain
// table in the same run, with the steps the script used; the script test window's gradient (two
// setters a pixel) at that size; and a click on a tool-bar item with a 1,000-line script up to
// its first statement. Goals: 3 s, 3 s, 15 ms; one core.
#include "zuscript_programs.h"

#include "foundation/ModMessage.h"
#include "scripting/TavraZUScript.h"
#include "scripting/ToolBarScript.h"
#include "scripting/TavraScriptMng.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

namespace {

constexpr int kW = 6000;
constexpr int kH = 4000;
constexpr int kRounds = 3;

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct ZuRun {
    double ms = 0;
    int64_t steps = 0;
    bool ok = false;
};

ZuRun RunGraphics(const QString& source, const PicturePtr& picture) {
    TavraZUScript runner(QStringLiteral("Graphics"), {}, picture);
    runner.Source = source;
    const int64_t before = runner.RunChain()->stepsLeft;
    QElapsedTimer t;
    t.start();
    runner.Run();
    ZuRun r;
    r.ms = double(t.nsecsElapsed()) / 1e6;
    r.steps = before - runner.RunChain()->stepsLeft;
    r.ok = runner.LastOutcome() == ZuScript::Outcome::Normal;
    return r;
}

double RunLua(const char* source) {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    QElapsedTimer t;
    t.start();
    if (luaL_loadstring(L, source) != LUA_OK || lua_pcall(L, 0, 1, 0) != LUA_OK)
        std::printf("lua error: %s\n", lua_tostring(L, -1));
    const double ms = double(t.nsecsElapsed()) / 1e6;
    lua_close(L);
    return ms;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ModMessage::SetResponder([](const MessageRequest& r) {
        std::printf("box: %s %s\n", qPrintable(r.message), qPrintable(r.explanation));
        return r.action;
    });
    const PicturePtr picture = Picture::New(kW, kH);

    const QString invert = QStringLiteral(
        "Dim X, Y, W, H As Integer\rW = Width\rH = Height\rFor Y = 0 To H - 1\rFor X = 0 To W - 1\r"
        "Rof(X, Y) = 255 - Rof(X, Y)\rNext\rNext");
    std::vector<double> ours, theirs, ratios;
    int64_t steps = 0;
    for (int r = 0; r < kRounds; ++r) {
        const ZuRun run = RunGraphics(invert, picture);
        if (!run.ok) std::printf("the invert script did not end normally\n");
        ours.push_back(run.ms);
        steps = run.steps;
        theirs.push_back(RunLua(ZuBenchPrograms::kMemberLua));
        ratios.push_back(ours.back() / theirs.back());
    }
    std::printf("Graphics Rof read+write %dx%d: %.0f ms (goal 3000)  Lua 5.4 table loop %.0f ms  ratio %.2f  steps %lld of %lld\n",
                kW, kH, Median(ours), Median(theirs), Median(ratios), (long long)steps,
                (long long)(ZuRunChain::kDefaultSteps + 200LL * kW * kH));

    const QString gradient = QStringLiteral(
        "Dim X,Y,W,H as Integer\rW = Width\rH = Height\rFor Y = 0 to H - 1\r  For X = 0 to W - 1\r"
        "    Rof(X,Y) = (X / W) * 255\r    Gof(X,Y) = (Y / H) * 255\r  Next\rNext");
    std::vector<double> grads;
    for (int r = 0; r < kRounds; ++r) grads.push_back(RunGraphics(gradient, picture).ms);
    std::printf("Gradient (two setters a pixel) %dx%d: %.0f ms (goal 3000)\n", kW, kH, Median(grads));

    // A tool-bar item with a 1,000-line script: from the click to the first statement.
    QTemporaryDir dir;
    QString script = QStringLiteral("TS_SetPref \"first\", \"now\"\rDim v As Integer\r");
    for (int i = 2; i < 1000; ++i) script += QStringLiteral("v = v + %1 * 2\r").arg(i);
    QFile file(dir.filePath(QStringLiteral("long.zus")));
    file.open(QIODevice::WriteOnly);
    file.write(script.toUtf8());
    file.close();
    QFile doc(dir.filePath(QStringLiteral("long.ppref")));
    doc.open(QIODevice::WriteOnly);
    doc.write("!Format=[PlanePrefs]\n!DocumentName=[Class:ToolBarScript]\n!DocumentVersion=[100]\n%\nScriptFile=[long.zus]\n");
    doc.close();
    std::vector<double> clicks;
    for (int r = 0; r < 9; ++r) {
        QElapsedTimer t;
        t.start();
        ToolBarScript item(FolderItem(doc.fileName()));
        item.Execute();
        clicks.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::printf("Tool-bar item, 1,000-line script, click to end of run: %.2f ms (goal 15 to the first statement)  ran %s\n",
                Median(clicks), qPrintable(TavraScriptMng::GetPref(QStringLiteral("first")).StringValue()));
    return 0;
}
