// Line breaks of Japanese messages: quoted names stay on one line in every message box, and a
// text broken at phrases keeps its words whole; the joiners are invisible to responders.
#include <QLabel>
#include <QMessageBox>

#include <gtest/gtest.h>

#include "foundation/JapaneseWrap.h"
#include "foundation/ModMessage.h"
#include "support/LabelLines.h"

namespace {

using namespace labeltest;

// The two sentences are joined by a carriage return. The message box test expects it to come out
// as a line feed, while the phrase test expects it to survive unchanged.
const QString kWarning = QStringLiteral("一覧ウインドウでの「ぼかし」は指定したファイルを上書き保存し、取り消しもできません。") +
                         QChar(13) + QStringLiteral("続けてよろしいですか？");

// Looks the label up by the object name Qt gives it inside QMessageBox. findChild returns null
// when no such label exists, so the caller has to check before using it.
QLabel* InformativeLabel(QMessageBox& box) {
    return box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
}

TEST(JapaneseWrapTest, TheMessageBoxNeverBreaksAQuotedName) {
    auto box = ModMessage::BuildMessageBox(QStringLiteral("この操作は取り消しできません"), kWarning, QStringLiteral("OK"),
                                           QStringLiteral("キャンセル"), QString(), 2);
    QLabel* label = InformativeLabel(*box);
    ASSERT_TRUE(label);
    EXPECT_EQ(JapaneseWrap::Plain(label->text()), QString(kWarning).replace(QChar(13), QChar(10)));
    // One width could pass by luck, because the quoted name may simply not reach the end of a line
    // there. Stepping by 3 pixels from 60 to 420 moves the line end across the text, and an empty
    // result means no line ended inside the name.
    for (int width = 60; width <= 420; width += 3) {
        const QString broken = BreakInside(LaidOut(label->text(), label->font(), width), {QStringLiteral("「ぼかし」")});
        EXPECT_TRUE(broken.isEmpty()) << width << ": " << broken.toStdString();
    }
}

TEST(JapaneseWrapTest, PhrasesKeepWordsWholeAndStillBreak) {
    const QString text = JapaneseWrap::BreakAtPhrases(kWarning + QChar(13) + QStringLiteral("ほかのファイルは元のまま残っています。"));
    const QFont font = QLabel().font();
    // These are pieces that must not be split. A piece carries its trailing particle or
    // punctuation, as in 「ぼかし」は, so a break between the quote and は counts as a failure too.
    const QStringList words = {QStringLiteral("一覧ウインドウでの"), QStringLiteral("「ぼかし」は"), QStringLiteral("指定した"),
                               QStringLiteral("ファイルを"), QStringLiteral("上書き"), QStringLiteral("保存し、"),
                               QStringLiteral("取り消しも"), QStringLiteral("できません。"), QStringLiteral("よろしいですか？"),
                               QStringLiteral("元のまま"), QStringLiteral("残っています。")};
    bool brokeSomewhere = false;
    for (int width = 120; width <= 420; width += 3) {
        const auto paragraphs = LaidOut(text, font, width);
        const QString broken = BreakInside(paragraphs, words);
        EXPECT_TRUE(broken.isEmpty()) << width << ": " << broken.toStdString();
        // The check above would also pass if nothing ever wrapped, for instance with a joiner
        // between every two characters. This records that at least one paragraph took more than
        // one line.
        for (const QStringList& lines : paragraphs) brokeSomewhere = brokeSomewhere || lines.size() > 1;
    }
    EXPECT_TRUE(brokeSomewhere) << "narrow labels still wrap, between phrases";
    // Removing the joiners gives back the exact input, carriage returns included; only the message
    // box turns those into line feeds.
    EXPECT_EQ(JapaneseWrap::Plain(text), kWarning + QChar(13) + QStringLiteral("ほかのファイルは元のまま残っています。"));
}

TEST(JapaneseWrapTest, JoinersGoOnlyWhereNeeded) {
    const QChar j(JapaneseWrap::kJoiner);
    // Holds one input with the expected results of KeepQuotesWhole and BreakAtPhrases. For 元のまま
    // the first adds nothing, as there is no quote, while the second puts a joiner into each of
    // the three gaps. A gap without a joiner remains a possible line break.
    struct Case {
        QString in, quotes, phrases;
    };
    for (const Case& c : {
             Case{QStringLiteral("「ab」"), QStringLiteral("「") + j + "a" + j + "b" + j + QStringLiteral("」"),
                  QStringLiteral("「") + j + "a" + j + "b" + j + QStringLiteral("」")},
             Case{QStringLiteral("a b"), QStringLiteral("a b"), QStringLiteral("a b")},
             Case{QStringLiteral("元のまま"), QStringLiteral("元のまま"),
                  QStringLiteral("元") + j + QStringLiteral("の") + j + QStringLiteral("ま") + j + QStringLiteral("ま")},
             Case{QStringLiteral("のファ"), QStringLiteral("のファ"), QStringLiteral("のフ") + j + QStringLiteral("ァ")},
             // An unclosed or very long quote is left to break (not after its opening bracket).
             Case{QStringLiteral("「ab"), QStringLiteral("「ab"), QStringLiteral("「") + j + QStringLiteral("ab")},
             Case{QStringLiteral("「") + QString(50, QChar('x')) + QStringLiteral("」"),
                  QStringLiteral("「") + QString(50, QChar('x')) + QStringLiteral("」"),
                  QStringLiteral("「") + j + QString(50, QChar('x')) + j + QStringLiteral("」")},
             // A particle stays with the quote; a new word after it may start a line.
             Case{QStringLiteral("」は"), QStringLiteral("」は"), QStringLiteral("」") + j + QStringLiteral("は")},
             Case{QStringLiteral("」画"), QStringLiteral("」画"), QStringLiteral("」画")},
             // One kana between kanji is inside a compound; a particle run ends a phrase.
             Case{QStringLiteral("読み込め"), QStringLiteral("読み込め"),
                  QStringLiteral("読") + j + QStringLiteral("み") + j + QStringLiteral("込") + j + QStringLiteral("め")},
             Case{QStringLiteral("として読"), QStringLiteral("として読"),
                  QStringLiteral("と") + j + QStringLiteral("し") + j + QStringLiteral("て読")},
         }) {
        SCOPED_TRACE(c.in.toStdString());
        EXPECT_EQ(JapaneseWrap::KeepQuotesWhole(c.in), c.quotes);
        EXPECT_EQ(JapaneseWrap::BreakAtPhrases(c.in), c.phrases);
        // Text already broken at phrases may be passed on to a message, so the quote step must
        // accept joiners that are present. 「ab」 keeps its three joiners instead of getting six.
        EXPECT_EQ(JapaneseWrap::KeepQuotesWhole(JapaneseWrap::BreakAtPhrases(c.in)), c.phrases) << "no joiner doubled";
    }
}

TEST(JapaneseWrapTest, ANameIsKeptWholeUnlessItIsTooLong) {
    const QString name = QStringLiteral("夏休みの旅行_写真_02.jpg");
    const QString whole = JapaneseWrap::KeepWhole(name);
    EXPECT_EQ(JapaneseWrap::Plain(whole), name);
    // A name of n characters has n - 1 gaps and gets one joiner in each: 16 characters here become
    // 31.
    EXPECT_EQ(whole.size(), 2 * name.size() - 1);
    // One character over the limit is enough for the name to come back without joiners, so that it
    // can still wrap.
    const QString tooLong(JapaneseWrap::kLongestKept + 1, QChar(0x3042));
    EXPECT_EQ(JapaneseWrap::KeepWhole(tooLong), tooLong);
}

TEST(JapaneseWrapTest, RespondersReadTheWordsWithoutJoiners) {
    MessageRequest seen;
    // The responder is shared by the whole program and this lambda refers to the local request.
    // The previous one is therefore kept and put back before the test returns.
    auto previous = ModMessage::SetResponder([&](const MessageRequest& r) {
        seen = r;
        return QStringLiteral("OK");
    });
    ModMessage::Msg_ShowMessage(QStringLiteral("題"), JapaneseWrap::BreakAtPhrases(QStringLiteral("元のまま残っています。")),
                                QStringLiteral("OK"), QString(), 0);
    ModMessage::SetResponder(std::move(previous));
    EXPECT_EQ(seen.explanation, QStringLiteral("元のまま残っています。"));
}

}  // namespace
