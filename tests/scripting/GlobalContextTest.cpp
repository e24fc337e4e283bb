// The global functions: the yes-or-no question, nested scripts (apostrophes made quotes), a
// stored context that is missing, and reading text files (regular files only, up to the
// string limit).
#include "ScriptingTestSupport.h"

#include "support/LogRows.h"

#include <sys/stat.h>

namespace {

// The functions are reached through scripts, by RunScript or by a runner that a test sets up
// itself when it needs a source directory or the error code.
class GlobalContextTest : public ScriptingTest {};

TEST_F(GlobalContextTest, TS_YesNoBoxIsTrueOnlyForYes) {
    const struct {
        const char* answer;
        const char* printed;
    } cases[] = {{"はい", "True"}, {"いいえ", "False"}};
    for (const auto& c : cases) {
        // The prepared answer is the text of the button taken as pressed, so it has to match one
        // of the three labels checked below.
        messages.answer = QString::fromUtf8(c.answer);
        EXPECT_EQ(RunScript(QStringLiteral("Print TS_YesNoBox(\"続けますか\")")), QString::fromLatin1(c.printed)) << c.answer;
        // back() on an empty list is undefined, so the test stops here if no question was asked.
        ASSERT_FALSE(messages.Requests().empty());
        EXPECT_EQ(messages.Requests().back().message, QStringLiteral("続けますか"));
        EXPECT_EQ(messages.Requests().back().buttons,
                  QStringList({QStringLiteral("はい"), QStringLiteral("中止"), QStringLiteral("いいえ")}));
    }
}

// The inner script sits inside a double-quoted literal, so its own strings are written with
// apostrophes. In the last case y is not declared, the nested run answers "", and the outer Print
// yields just "after".
TEST_F(GlobalContextTest, NestedScriptsTakeApostrophesAsQuotesAndReturnTheirLastPrint) {
    const struct {
        QString source;
        QString result;
    } cases[] = {
        {QStringLiteral("Print TS_RunScript(\"Print 'done'\")"), QStringLiteral("done")},
        {Lines({"Dim s As String", "s = TS_RunScript(\"Print 7\")", "Print s"}), QStringLiteral("7")},
        {QStringLiteral("Print TS_RunScript(\"Print 'x'\", \"Window\")"), QStringLiteral("x")},
        // A nested compile error is the nested run's: the caller goes on with "".
        {Lines({"Print TS_RunScript(\"y = 1\") + \"after\""}), QStringLiteral("after")},
    };
    for (const auto& c : cases) EXPECT_EQ(RunScript(c.source), c.result) << c.source.toStdString();
}

TEST_F(GlobalContextTest, AMissingStoredContextIsLoggedAndTheScriptStillRuns) {
    // Created before the run so that it is there when the row is written.
    LogRows log;
    EXPECT_EQ(RunScript(QStringLiteral("Print TS_RunScriptWithContext(\"Print 'ran'\", \"Nowhere\")")), QStringLiteral("ran"));
    EXPECT_TRUE(log.Rows(QStringLiteral("TSGlobalContextt"))
                    .contains(QStringLiteral("Err@TS_RunScriptWithContext -- コンテキスト Nowhereは定義されていません")));
}

TEST_F(GlobalContextTest, TS_OpenTextFileReadsRegularFilesOnly) {
    MakeFile(QStringLiteral("src/near.txt"), QStringLiteral("近くの文字").toUtf8());
    const FolderItem far = MakeFile(QStringLiteral("elsewhere/far.txt"), "far away");
    // Opening a pipe for reading blocks until a writer appears, and there is none here. The
    // function has to tell the file's kind before it opens it, or this test would hang.
    ASSERT_EQ(::mkfifo(Path(QStringLiteral("src/pipe")).toUtf8().constData(), 0600), 0);
    const struct {
        QString path;
        QString text;
    } cases[] = {
        {QStringLiteral("near.txt"), QStringLiteral("近くの文字")},
        {far.NativePath(), QStringLiteral("far away")},
        {QStringLiteral("missing.txt"), QString()},
        {QStringLiteral("pipe"), QString()},
        {Path(QStringLiteral("src")), QString()},
    };
    // Plain names are looked up in src, the source directory, while a full path such as far.txt's
    // is taken as it is. The missing file, the pipe and the folder give an empty text without
    // ending the run in an error.
    for (const auto& c : cases) {
        // Braces are needed: with parentheses this line would declare a function instead of a
        // runner.
        TavraZUScript runner{QString()};
        runner.SetSourceDirectory(Item(QStringLiteral("src")));
        runner.Source = QStringLiteral("Print TS_OpenTextFile(\"") + c.path + QStringLiteral("\")");
        runner.Run();
        EXPECT_EQ(runner.LastOutcome(), ZuScript::Outcome::Normal) << c.path.toStdString();
        EXPECT_EQ(runner.GetResult(), c.text) << c.path.toStdString();
    }
    // TS_GetFolderItem names the item in the source directory, also when it does not exist.
    TavraZUScript runner{QString()};
    runner.SetSourceDirectory(Item(QStringLiteral("src")));
    runner.Source = QStringLiteral("Print TS_GetFolderItem(\"none.txt\")");
    runner.Run();
    EXPECT_EQ(runner.GetResult(), Path(QStringLiteral("src/none.txt")));
}

TEST_F(GlobalContextTest, ATextFileBeyondTheStringLimitEndsTheRunWithR5) {
    // Each 'a' is one byte and one character in UTF-8, so the text is exactly one character over
    // the limit.
    const FolderItem big = MakeFile(QStringLiteral("big.txt"), QByteArray(kZuMaxStringLength + 1, 'a'));
    TavraZUScript runner{QString()};
    runner.Source = QStringLiteral("Print TS_OpenTextFile(\"") + big.NativePath() + QStringLiteral("\")");
    runner.Run();
    EXPECT_EQ(runner.LastOutcome(), ZuScript::Outcome::RuntimeError);
    EXPECT_EQ(runner.RuntimeErrorCode(), int(ZuR_StringLength));
    // The user sees the runtime error once; the test stops here otherwise, since the next line
    // reads the first request.
    ASSERT_EQ(messages.Requests().size(), 1u);
    EXPECT_TRUE(messages.Requests()[0].message.endsWith(QStringLiteral("文字列が長すぎます")));
}

}  // namespace
