// The tool bar script stand-in: it reads the document as a script item and tells why it cannot run.
#include <gtest/gtest.h>

#include "foundation/ModMessage.h"
#include "style/ToolBarScript.h"
#include "support/Sandbox.h"

namespace {

// Feeds small script documents to ToolBarScriptStandIn and checks the error state and the message
// it derives from each. Execute runs nothing in these cases; it shows that message through
// ModMessage, where a replaced responder records it.
class ToolBarScriptTest : public ::testing::Test, public Sandbox {};

// The tags go in the header, ahead of the % lines, so a case can vary the version while the script
// body stays the same.
QByteArray toolBarScriptDocument(const QByteArray& name, const QByteArray& tags) {
    return "!Format=[PlanePrefs]\n!DocumentName=[" + name + "]\n" + tags + "%\n%\n%\nScript=[Print 1;Print 2]\n";
}

TEST_F(ToolBarScriptTest, StandInNamesTheReasonTheDocumentCannotRun) {
    const QString cr(QChar(13));
    // State 0 still means not executable: its message is the heading alone, with no reason after
    // it. State 1 covers both a wrong DocumentName and text that is no document, and state 2 a
    // version of 101 against the limit of 100. The last case gives no expected message, so its
    // wording is not compared.
    const struct {
        const char* file;
        QByteArray contents;
        int32_t errState;
        QString message;
    } cases[] = {
        {"good.ppref", toolBarScriptDocument("Class:ToolBarScript", "!DocumentVersion=[100]\n"), 0,
         QStringLiteral("スクリプト「good.ppref」は実行できません") + cr + cr},
        {"other.ppref", toolBarScriptDocument("Class:TavraStyle", "!DocumentVersion=[100]\n"), 1,
         QStringLiteral("スクリプト「other.ppref」は実行できません") + cr + cr +
             QStringLiteral("ファイルの種類（DocumentName属性）が不適切です。") + cr +
             QStringLiteral("ツールバーで使用するスクリプトの.pprefファイルのDocumentNameは[Class:ToolBarScript]でなくてはいけません。")},
        {"new.ppref", toolBarScriptDocument("Class:ToolBarScript", "!DocumentVersion=[101]\n"), 2,
         QStringLiteral("スクリプト「new.ppref」は実行できません") + cr + cr + QStringLiteral("ファイルのバージョンが不適切です。") + cr +
             QStringLiteral("このタヴラで実行可能なのはCompVerが[100]以下のものです。")},
        {"plain.ppref", QByteArray("no document at all"), 1, QString()},
    };
    QStringList shown;
    // The lambda answers OK in place of a user and keeps each text in the local list.
    const ModMessage::Responder previous = ModMessage::SetResponder([&shown](const MessageRequest& request) {
        shown << request.message;
        return QStringLiteral("OK");
    });
    for (const auto& c : cases) {
        const FolderItem file = MakeFile(QString::fromLatin1(c.file), c.contents);
        ToolBarScriptStandIn script(file);
        EXPECT_EQ(script.ErrState(), c.errState) << c.file;
        EXPECT_FALSE(script.IsExecutable());
        if (!c.message.isEmpty()) {
            EXPECT_EQ(script.Message(), c.message) << c.file;
        }
        script.Execute();
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_EQ(shown.last(), script.Message());
    }
    // A missing file gives state 5, and the quotes in its message stay empty instead of naming the
    // path.
    ToolBarScriptStandIn missing(Item(QStringLiteral("gone.ppref")));
    EXPECT_EQ(missing.ErrState(), 5);
    EXPECT_EQ(missing.Message(), QStringLiteral("スクリプト「」は実行できません") + cr + cr + QStringLiteral("ファイルが見つかりません。"));
    // Puts the earlier responder back while the list captured by reference still exists.
    ModMessage::SetResponder(previous);
}

}  // namespace
