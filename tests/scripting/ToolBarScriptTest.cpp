// Tool-bar script items: the document, its script or script file, the line-break rule, and the
// refusals.
#include "ScriptingTestSupport.h"

#include "scripting/ScriptingServices.h"
#include "scripting/ToolBarScript.h"

namespace {

// Writes small tool-bar documents into the sandbox, loads each into a ToolBarScript and executes
// it. A script that runs leaves its trace in the "ran" setting, and a refused one leaves a single
// recorded message, so the tests read TavraScriptMng and the message recorder rather than a return
// value. The last test takes the same route through ScriptService.
class ToolBarScriptTest : public ScriptingTest {};

// Tags go above the "%" line and keys below it. The "%" is appended directly, so non-empty tags
// must end with their own newline.
QByteArray Document(const QByteArray& name, const QByteArray& tags, const QByteArray& keys) {
    return "!Format=[PlanePrefs]\n!DocumentName=[" + name + "]\n" + tags + "%\n" + keys;
}

TEST_F(ToolBarScriptTest, DocumentsRunTheirScriptOrSayWhyNot) {
    const QString cr(QChar(13));
    // The script files "x" and "sub/y" really exist, so the refusals of "../x" and "sub/y" below
    // come from where they lie and not from a missing file. Only the file directly beside the
    // documents may be run.
    MakeFile(QStringLiteral("items/from-file.zus"), QStringLiteral("TS_SetPref \"ran\", \"ファイル\"").toUtf8());
    MakeFile(QStringLiteral("x"), "TS_SetPref \"ran\", \"escaped\"");
    MakeFile(QStringLiteral("items/sub/y"), "TS_SetPref \"ran\", \"below\"");
    const QByteArray ok = "!DocumentVersion=[100]\n";
    const struct {
        const char* file;
        QByteArray contents;
        // State 0 alone does not mean the item can run: "empty.ppref" has state 0 but no script,
        // so it is still not executable. A wrong document name gives 1, and a CompVersion above
        // 100 gives 2.
        int32_t errState;
        bool executable;
        QString ran;        // what the script stored under "ran"
        QString detail;     // the refusal's text after the first line, for items that cannot run
    } cases[] = {
        {"inline.ppref", Document("Class:ToolBarScript", ok, "Script=[TS_SetPref \"ran\", \"a\";TS_SetPref \"two\", \"b\"]\n"), 0, true,
         QStringLiteral("a"), QString()},
        {"file.ppref", Document("Class:ToolBarScript", ok, "ScriptFile=[from-file.zus]\n"), 0, true, QStringLiteral("ファイル"), QString()},
        {"both.ppref", Document("Class:ToolBarScript", ok, "Script=[TS_SetPref \"ran\", \"inline\"]\nScriptFile=[from-file.zus]\n"), 0,
         true, QStringLiteral("inline"), QString()},
        {"v100.ppref", Document("Class:ToolBarScript", "!CompVersion=[100]\n!DocumentVersion=[300]\n", "Script=[TS_SetPref \"ran\", \"100\"]\n"),
         0, true, QStringLiteral("100"), QString()},
        {"v101.ppref", Document("Class:ToolBarScript", "!CompVersion=[101]\n", "Script=[TS_SetPref \"ran\", \"101\"]\n"), 2, false, QString(),
         QStringLiteral("ファイルのバージョンが不適切です。") + cr + QStringLiteral("このタヴラで実行可能なのはCompVerが[100]以下のものです。")},
        {"wrong.ppref", Document("Class:TavraStyle", ok, "Script=[TS_SetPref \"ran\", \"wrong\"]\n"), 1, false, QString(),
         QStringLiteral("ファイルの種類（DocumentName属性）が不適切です。") + cr +
             QStringLiteral("ツールバーで使用するスクリプトの.pprefファイルのDocumentNameは[Class:ToolBarScript]でなくてはいけません。")},
        {"plain.ppref", QByteArray("no document at all"), 1, false, QString(),
         QStringLiteral("ファイルの種類（DocumentName属性）が不適切です。") + cr +
             QStringLiteral("ツールバーで使用するスクリプトの.pprefファイルのDocumentNameは[Class:ToolBarScript]でなくてはいけません。")},
        {"empty.ppref", Document("Class:ToolBarScript", ok, "Other=[1]\n"), 0, false, QString(), QString()},
        {"absent.ppref", Document("Class:ToolBarScript", ok, "ScriptFile=[gone.zus]\n"), 0, false, QString(), QString()},
        {"up.ppref", Document("Class:ToolBarScript", ok, "ScriptFile=[../x]\n"), 0, false, QString(), QString()},
        {"down.ppref", Document("Class:ToolBarScript", ok, "ScriptFile=[sub/y]\n"), 0, false, QString(), QString()},
    };
    for (const auto& c : cases) {
        // Settings and messages are cleared for each case; otherwise a value left under "ran" by
        // the case before would hide a script that did not run.
        TavraScriptMng::ResetForTesting();
        messages.asked.clear();
        const FolderItem document = MakeFile(QStringLiteral("items/") + QString::fromLatin1(c.file), c.contents);
        ToolBarScript item(document);
        EXPECT_EQ(item.ErrState(), c.errState) << c.file;
        EXPECT_EQ(item.IsExecutable(), c.executable) << c.file;
        // Refused items are executed too: Execute must then show the message and leave "ran"
        // empty.
        item.Execute();
        EXPECT_EQ(TavraScriptMng::GetPref(QStringLiteral("ran")).StringValue(), c.ran) << c.file;
        if (c.executable) {
            EXPECT_TRUE(messages.Requests().empty()) << c.file;
            // None of the runnable documents names a context, so this is the default one.
            EXPECT_EQ(item.InitalContext, QStringLiteral("TavraScriptGlobalContext"));
        } else {
            ASSERT_EQ(messages.Requests().size(), 1u) << c.file;
            // The message is the title line, two CRs and the detail. For an item with state 0 the
            // detail is empty and the text ends after the CRs.
            EXPECT_EQ(messages.Requests()[0].message,
                      QStringLiteral("スクリプト「") + QString::fromLatin1(c.file) + QStringLiteral("」は実行できません") + cr + cr + c.detail)
                << c.file;
        }
    }
    // Two statements split at ";": both ran.
    TavraScriptMng::ResetForTesting();
    // Reuses the document the loop wrote, after a fresh reset, to look at the second statement's
    // setting.
    ToolBarScript(Item(QStringLiteral("items/inline.ppref"))).Execute();
    EXPECT_EQ(TavraScriptMng::GetPref(QStringLiteral("two")).StringValue(), QStringLiteral("b"));

    // With no file to read, the name between the brackets is empty. The message is available
    // without calling Execute.
    ToolBarScript missing(Item(QStringLiteral("items/gone.ppref")));
    EXPECT_EQ(missing.ErrState(), 5);
    EXPECT_EQ(missing.Message(), QStringLiteral("スクリプト「」は実行できません") + cr + cr + QStringLiteral("ファイルが見つかりません。"));
}

TEST_F(ToolBarScriptTest, ASemicolonInALiteralBreaksTheLineAndTheListShowsError1) {
    const FolderItem document = MakeFile(
        QStringLiteral("semi.ppref"),
        Document("Class:ToolBarScript", "!DocumentVersion=[1]\n", "InitalContext=[Window]\nScript=[Print \"a;b\"]\n"));
    ToolBarScript item(document);
    // The split at ";" takes no notice of quotes: Print "a;b" becomes the two lines Print "a and
    // b", and neither has a complete literal.
    EXPECT_EQ(item.Source, QStringLiteral("Print \"a") + QChar(13) + QStringLiteral("b\""));
    EXPECT_EQ(item.InitalContext, QStringLiteral("Window"));
    item.Execute();
    ASSERT_EQ(messages.Requests().size(), 1u);
    EXPECT_TRUE(messages.Requests()[0].explanation.endsWith(QStringLiteral("(1)")));
    TSErrListWindow* list = TSErrListWindow::Current();
    ASSERT_NE(list, nullptr);
    // At least one row is required, not exactly one, because the second half of the broken literal
    // may be reported as well.
    ASSERT_GE(list->RowCount(), 1);
    // Column 1 holds the source line and column 2 the error number with its text.
    EXPECT_EQ(list->Cell(0, 1), QStringLiteral("Print \"a"));
    EXPECT_EQ(list->Cell(0, 2), QStringLiteral("1 : 不明な構文です"));
}

TEST_F(ToolBarScriptTest, TheScriptServiceRunsToolBarScriptItems) {
    const FolderItem document =
        MakeFile(QStringLiteral("f.ppref"), Document("Class:ToolBarScript", "", "Script=[TS_SetPref \"ran\", \"service\"]\n"));
    // The document has neither a DocumentVersion nor a CompVersion tag and may still run.
    EXPECT_TRUE(ToolBarScript(document).IsExecutable());
    ScriptService::Scoped service(std::make_shared<ScriptingServices>());
    ScriptService::Current()->RunToolBarScript(document);
    EXPECT_EQ(TavraScriptMng::GetPref(QStringLiteral("ran")).StringValue(), QStringLiteral("service"));
    EXPECT_TRUE(messages.Requests().empty());

    // A document that cannot run is refused with the item's message.
    const FolderItem wrong = MakeFile(QStringLiteral("w.ppref"), Document("Class:Other", "", "Script=[TS_SetPref \"ran\", \"wrong\"]\n"));
    ScriptService::Current()->RunToolBarScript(wrong);
    ASSERT_EQ(messages.Requests().size(), 1u);
    EXPECT_EQ(messages.Requests()[0].message, ToolBarScript(wrong).Message());
    // The refused script would have stored "wrong"; the value from the first document is still
    // there, so it never ran.
    EXPECT_EQ(TavraScriptMng::GetPref(QStringLiteral("ran")).StringValue(), QStringLiteral("service"));
}

}  // namespace
