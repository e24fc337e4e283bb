// The compile-error list: rows of line number, line text and message, lines indexed from 0.
#include "ScriptingTestSupport.h"

namespace {

// Instance() hands out one shared window, so its state does not begin with the test:
// InitWithScript has to come first, to set the source lines and drop earlier rows.
class ErrListWindowTest : public ScriptingTest {};

TEST_F(ErrListWindowTest, RowsShowTheLineAndTheMessageOfTheNumber) {
    TSErrListWindow* list = TSErrListWindow::Instance();
    EXPECT_EQ(TSErrListWindow::Instance(), list) << "one window";
    list->InitWithScript(QStringLiteral("first\rsecond\rthird"));
    const struct {
        int line, number;
        const char* lineText;
        QString message;
    } cases[] = {
        {1, 25, "second", QStringLiteral("25 : ZuScriptでは多重継承の利用はできません")},
        {0, 37, "first", QString()},
        {3, 28, "", QStringLiteral("28 :  クラスでないものから継承する事はできません")},
        {-1, 0, "", QString()},
        {2, 42, "third", QStringLiteral("42 : 他のクラスを継承していないクラス内でSuperキーワードを使用する事はできません")},
    };
    // Rows keep the order of the AddErr calls, so row r can be checked against cases[r]. A line
    // outside 0..2 still makes a row, with empty text: 3 is one past "third".
    for (const auto& c : cases) list->AddErr(c.line, c.number);
    // Has to hold before the loop below, which uses the row numbers as indexes into cases.
    ASSERT_EQ(list->RowCount(), int(std::size(cases)));
    for (int r = 0; r < list->RowCount(); ++r) {
        EXPECT_EQ(list->Cell(r, 0), QString::number(cases[r].line));
        EXPECT_EQ(list->Cell(r, 1), QString::fromLatin1(cases[r].lineText));
        EXPECT_EQ(list->Cell(r, 2), cases[r].message);
        // 13 is the carriage return that separates source lines; it must not end up in a cell.
        EXPECT_FALSE(list->Cell(r, 1).contains(QChar(13)));
    }
    // A source without a carriage return is one line; a new script empties the list.
    list->InitWithScript(QStringLiteral("only line"));
    EXPECT_EQ(list->RowCount(), 0);
    list->AddErr(0, 1);
    list->AddErr(1, 1);
    EXPECT_EQ(list->Cell(0, 1), QStringLiteral("only line"));
    EXPECT_EQ(list->Cell(1, 1), QString());
    EXPECT_EQ(list->Cell(0, 2), QStringLiteral("1 : 不明な構文です"));
}

}  // namespace
