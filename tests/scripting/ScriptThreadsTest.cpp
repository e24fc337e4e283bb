// Graphics runs on two threads at once, each with nested runs and script settings: each run
// draws only on its own picture and finds only its own picture in its nested runs.
#include "ScriptingTestSupport.h"

#include <thread>

namespace {

class ScriptThreadsTest : public ScriptingTest {};

TEST_F(ScriptThreadsTest, TwoGraphicsRunsOnTwoThreadsKeepTheirOwnPictures) {
    const QString source = Lines({"Dim X, Y, v As Integer", "Dim i As Integer", "For i = 1 To 20",
                                  "v = Val(TS_RunScript(\"Print Str(Width)\"))", "TS_SetPref \"shared\", Str(v)",
                                  "For Y = 0 To Height - 1", "For X = 0 To Width - 1", "Rof(X, Y) = v", "Next", "Next", "Next",
                                  "Print Str(v) + TS_GetPref(\"__System.Version\")"});
    PicturePtr pictures[2] = {Picture::New(31, 4), Picture::New(57, 4)};
    QString results[2];
    std::thread threads[2];
    for (int k = 0; k < 2; ++k) {
        threads[k] = std::thread([&, k] {
            TavraZUScript runner(QStringLiteral("Graphics"), {}, pictures[k]);
            runner.Source = source;
            runner.Run();
            results[k] = runner.GetResult();
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(results[0], QStringLiteral("310005"));
    EXPECT_EQ(results[1], QStringLiteral("570005"));
    EXPECT_EQ(qRed(pictures[0]->Image().pixel(30, 3)), 31);
    EXPECT_EQ(qRed(pictures[1]->Image().pixel(56, 3)), 57);
    const QString shared = TavraScriptMng::GetPref(QStringLiteral("shared")).StringValue();
    EXPECT_TRUE(shared == QStringLiteral("31") || shared == QStringLiteral("57"));
    EXPECT_TRUE(messages.Requests().empty());
}

}  // namespace
