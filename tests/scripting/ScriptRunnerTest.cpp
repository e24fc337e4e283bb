// The runner: the context a name selects, the last printed text, compile errors (one dialog, one
// row each in the one error list), run-time errors, and the script settings' system keys.
#include "ScriptingTestSupport.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

// Runs short scripts through TavraZUScript and checks what each run leaves behind: the chosen
// context, the last printed text, the outcome, the message boxes and the rows of the error list.
// RunScript makes a fresh runner for each call, so whatever one call leaves for the next lives
// outside the runner, such as the settings in TavraScriptMng and the current TSErrListWindow.
// Tests that need one runner across steps build it themselves. The fixture resets the settings and
// deletes the error list around each test, so the order of the tests does not matter.
class ScriptRunnerTest : public ScriptingTest {};

// An empty or unknown name falls back to the global context instead of leaving the runner without
// one.
TEST_F(ScriptRunnerTest, TheContextNameChoosesTheContextIgnoringCase) {
    const struct {
        const char* name;
        const char* context;
    } cases[] = {
        {"", "TavraScriptGlobalContext"},
        {"NoSuchContext", "TavraScriptGlobalContext"},
        {"TavraScriptGlobalContext", "TavraScriptGlobalContext"},
        {"graphics", "TSGraphicsContext"},
        {"FOLDERVIEWER", "TSFolderViewerContext"},
        {"window", "TSWindowContext"},
        {"Screen", "TSScreenContext"},
        {"rUNTIME", "TSRuntimeContext"},
    };
    for (const auto& c : cases) {
        TavraZUScript runner(QString::fromLatin1(c.name));
        ASSERT_TRUE(runner.Context) << c.name;
        EXPECT_EQ(runner.Context->ClassName(), QString::fromLatin1(c.context)) << c.name;
        // The cast must succeed for the special contexts too: each is a kind of the global
        // context, which holds the pointer back to its runner.
        auto* context = dynamic_cast<TavraScriptGlobalContext*>(runner.Context.get());
        ASSERT_NE(context, nullptr);
        EXPECT_EQ(context->Opener(), &runner);
    }
}

TEST_F(ScriptRunnerTest, TheResultIsTheLastPrintedText) {
    const struct {
        QString source;
        QString result;
    } cases[] = {
        {Lines({"Print \"a\"", "Print \"b\""}), QStringLiteral("b")},
        {QStringLiteral("Dim x As Integer"), QString()},
        {Lines({"Print 1", "Print 2.5"}), QStringLiteral("2.5")},
    };
    // Each Print replaces the result, so "a" then "b" leaves "b" and not "ab". A script that
    // prints nothing leaves an empty string.
    for (const auto& c : cases) EXPECT_EQ(RunScript(c.source), c.result) << c.source.toStdString();
    EXPECT_TRUE(messages.Requests().empty());
}

TEST_F(ScriptRunnerTest, CompileErrorsShowOneDialogAndOneRowEachWithTheirLines) {
    // LF line ends: the list still shows each faulty line, without a line end in it.
    const QString source = Lines({"x = 1", "Dim ok As Integer", "y = 2", "GoTo L"});
    ZuScript::Outcome outcome;
    RunScript(source, QString(), {}, &outcome);
    EXPECT_EQ(outcome, ZuScript::Outcome::CompileFailed);
    ASSERT_EQ(messages.Requests().size(), 1u);
    EXPECT_EQ(messages.Requests()[0].message, QStringLiteral("スクリプトのコンパイル中にエラーが発生しました"));
    EXPECT_TRUE(messages.Requests()[0].explanation.startsWith(QStringLiteral("line : 0") + QChar(13) + QStringLiteral("msg : ")));
    EXPECT_TRUE(messages.Requests()[0].explanation.endsWith(QStringLiteral("(11)")));

    // The runner was local to RunScript and is gone by now, so the list window outlives the run
    // that filled it.
    TSErrListWindow* list = TSErrListWindow::Current();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(list->windowTitle(), QStringLiteral("コンパイルエラー"));
    const QStringList expected[] = {
        {"0", "x = 1", QStringLiteral("11 : 定義（宣言）されていない識別子が使用されています")},
        {"2", "y = 2", QStringLiteral("11 : 定義（宣言）されていない識別子が使用されています")},
        {"3", "GoTo L", QStringLiteral("4 : コンパイラが実装されていません")},
    };
    ASSERT_EQ(list->RowCount(), 3);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(list->Cell(r, c), expected[r][c]) << r << "," << c;

    // A second failing runner shows its dialog again and refills the same window.
    RunScript(QStringLiteral("Print \"fine\"\r\rz = 3"));
    // The recorder was not cleared, so this is the first run's dialog plus one more.
    EXPECT_EQ(messages.Requests().size(), 2u);
    EXPECT_EQ(TSErrListWindow::Current(), list);
    ASSERT_EQ(list->RowCount(), 1);
    EXPECT_EQ(list->Cell(0, 0), QStringLiteral("2"));
    EXPECT_EQ(list->Cell(0, 1), QStringLiteral("z = 3"));
}

TEST_F(ScriptRunnerTest, ARerunOfTheSameRunnerClosesItsErrorList) {
    TavraZUScript runner{QString()};
    runner.Source = QStringLiteral("x = 1");
    runner.Run();
    // A QPointer turns null when its window is deleted, so it can be tested later where a plain
    // pointer would dangle.
    QPointer<TSErrListWindow> list = TSErrListWindow::Current();
    ASSERT_TRUE(list);
    runner.Source = QStringLiteral("Print \"ok\"");
    runner.Run();
    // No event loop runs here, so a deletion put off with deleteLater happens only when its event
    // is sent by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(list);
    EXPECT_EQ(runner.GetResult(), QStringLiteral("ok"));
}

TEST_F(ScriptRunnerTest, ARunTimeErrorShowsItsMessageInABox) {
    const struct {
        QString source;
        QString detail;
    } cases[] = {
        {Lines({"Dim a(1) As Integer", "a(5) = 1"}), QStringLiteral("配列の添字が範囲外です")},
        {Lines({"Dim i As Integer", "i = 1 \\ 0"}), QStringLiteral("0で除算しました")},
    };
    for (const auto& c : cases) {
        // The recorder serves both cases, so it is emptied to make the count of one box hold for
        // each.
        messages.asked.clear();
        ZuScript::Outcome outcome;
        RunScript(c.source, QString(), {}, &outcome);
        EXPECT_EQ(outcome, ZuScript::Outcome::RuntimeError);
        ASSERT_EQ(messages.Requests().size(), 1u);
        EXPECT_EQ(messages.Requests()[0].message, QStringLiteral("スクリプトの実行中にエラーが発生しました") + QChar(13) + QChar(13) +
                                                      QStringLiteral("内容：") + c.detail);
    }
}

TEST_F(ScriptRunnerTest, SystemKeysSurviveTS_SetPrefAndMissingKeysAreEmpty) {
    EXPECT_EQ(RunScript(QStringLiteral("Print TS_GetPref(\"__System.Version\")")), QStringLiteral("0005"));
    const QString source = Lines({"TS_SetPref \"__system.version\", \"9\"", "TS_SetPref \"__System.App\", \"x\"",
                                  "Print TS_GetPref(\"__System.Version\") + \"|\" + TS_GetPref(\"__System.App\") + \"|\" + TS_GetPref(\"never\")"});
    // The lower-case key reaches the same system entry and still does not change it. The text ends
    // in "|" because the key that was never set reads as empty.
    EXPECT_EQ(RunScript(source), QStringLiteral("0005|name=tAvra3&ver=f101|"));
    // Settings are shared by every run and gone after a restart.
    RunScript(QStringLiteral("TS_SetPref \"Shared\", \"v\""));
    // Two separate runners take part, and the key is found under another case.
    EXPECT_EQ(RunScript(QStringLiteral("Print TS_GetPref(\"SHARED\")")), QStringLiteral("v"));
    // Stands in for the restart: the settings are held in memory only, so clearing them loses the
    // value.
    TavraScriptMng::ResetForTesting();
    EXPECT_EQ(RunScript(QStringLiteral("Print TS_GetPref(\"Shared\")")), QString());
}

TEST_F(ScriptRunnerTest, TheSourceDirectoryDefaultsToTheProgramsFolder) {
    TavraZUScript runner{QString()};
    EXPECT_EQ(runner.GetSourceDirectory().NativePath(), QFileInfo(QCoreApplication::applicationDirPath()).absoluteFilePath());
    runner.SetSourceDirectory(Root());
    EXPECT_EQ(runner.GetSourceDirectory(), Root());
}

}  // namespace
