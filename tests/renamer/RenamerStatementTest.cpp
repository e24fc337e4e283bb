// Parsing rule texts: the errors with their type, position and message, and the chain built.
#include <gtest/gtest.h>

#include "RenamerTestSupport.h"

using namespace RenamerTest;

// Positions count characters from 0: "[ファイル名]" takes 0 to 6, so stray text behind it is at 7. A
// missing closing bracket is placed at the end of the text, and an unknown word at 0 wherever it
// stands. Stray text and missing brackets leave no elements at all, whereas an unknown word is
// skipped and the known ones are kept. Of two unknown words the later one is reported.
TEST(RenamerStatement, ParseErrors) {
    struct Case {
        const char* rule;
        int type;  // -1: no error
        int position;
        const char* message;
        bool elements;
    } cases[] = {
        {"", -1, 0, "", false},
        {"[ファイル名]", -1, 0, "", true},
        {"[ファイル名] [拡張子]", 3, 7, "コンテキストがありません：「 」または [ ]で囲われていない文字列があります。", false},
        {"abc", 3, 0, "コンテキストがありません：「 」または [ ]で囲われていない文字列があります。", false},
        {"[ファイル名]]", 3, 7, "コンテキストがありません：「 」または [ ]で囲われていない文字列があります。", false},
        {"[ファイル名]\n", 3, 7, "コンテキストがありません：「 」または [ ]で囲われていない文字列があります。", false},
        {"[ファイル名", 3, 6, "]がありません", false},
        {"「abc", 3, 4, "」がありません", false},
        {"[ファイル名：x]", 2, 0, "不明な要素です : ファイル名：x", false},
        {"[]", 2, 0, "不明な要素です : ", false},
        {"[ ファイル名 ]", 2, 0, "不明な要素です :  ファイル名 ", false},
        {"[[ファイル名]", 2, 0, "不明な要素です : [ファイル名", false},
        {"[ファイル名][不明][拡張子]", 2, 0, "不明な要素です : 不明", true},
        {"[不明1][不明2:x]", 2, 0, "不明な要素です : 不明2:x", false},
        {"[ファイル名:x:y]", -1, 0, "", true},
        {"[の指定文字列以外:a]", -1, 0, "", true},
        {"[ファイル名][を大文字にする]", -1, 0, "", true},
    };
    for (const Case& c : cases) {
        RenamerStatement s(QString::fromUtf8(c.rule));
        if (c.type < 0) {
            EXPECT_FALSE(s.CompileErr) << c.rule;
        } else {
            // The checks below dereference CompileErr, so the test has to stop here if there is
            // none.
            ASSERT_TRUE(s.CompileErr) << c.rule;
            EXPECT_EQ(s.CompileErr->Type(), c.type) << c.rule;
            EXPECT_EQ(s.CompileErr->Position(), c.position) << c.rule;
            EXPECT_EQ(s.CompileErr->Msg(), QString::fromUtf8(c.message)) << c.rule;
        }
        // Checked apart from the error because both can be present: a rule with an unknown word
        // still has a chain.
        EXPECT_EQ(!s.Elements().empty(), c.elements) << c.rule;
    }
}

TEST(RenamerStatement, WordsIgnoreLatinLetterCaseOnly) {
    // No word of the language has Latin letters; letter case still may not matter for one that would.
    EXPECT_TRUE(RenamerStatement::ElementForWord(RenamerChars::FromQString(QStringLiteral("ファイル名"))));
    // Half-width katakana are different characters, and the lookup does not fold them into the
    // full-width word.
    EXPECT_FALSE(RenamerStatement::ElementForWord(RenamerChars::FromQString(QStringLiteral("ﾌｧｲﾙ名"))));
    RenamerStatement s(QStringLiteral("[ファイル名:x:y]"));
    ASSERT_EQ(s.Elements().size(), 1u);
    EXPECT_EQ(RenamerChars::ToQString(s.Elements()[0]->Options), QStringLiteral("x:y"));
}

TEST(RenamerStatement, TheChainHoldsTheImpliedSteps) {
    using Kind = RenamerElement::Kind;
    // Gives each element a short label. The casts come first because Get and Fix would otherwise
    // be labelled by their general kind. A text source without options is labelled Empty, which is
    // how an implied source shows; 「-」 has options and so counts as Src.
    auto kinds = [](const RenamerStatement& s) {
        std::vector<std::string> out;
        for (const auto& e : s.Elements()) {
            if (dynamic_cast<const RenamerAction_Get*>(e.get()))
                out.push_back("Get");
            else if (dynamic_cast<const RenamerAction_Fix*>(e.get()))
                out.push_back("Fix");
            else if (dynamic_cast<const RenamerSource_Text*>(e.get()) && e->Options.empty())
                out.push_back("Empty");
            else
                out.push_back(e->ElementKind() == Kind::Source ? "Src" : e->ElementKind() == Kind::Selector ? "Sel" : "Act");
        }
        return out;
    };
    RenamerStatement name(QStringLiteral("[ファイル名]"));
    EXPECT_EQ(kinds(name), (std::vector<std::string>{"Src"}));
    const RenamerFile file = RenamerFile::Fake(File(QStringLiteral("photo.JPG")));
    EXPECT_EQ(name.Execute(file, nullptr), QStringLiteral("photo.JPG"));
    // The closing steps are added by the first Execute, not by the parser. The second run must
    // find them there and not append another pair, or the chain would grow with each file.
    EXPECT_EQ(kinds(name), (std::vector<std::string>{"Src", "Get", "Get"}));
    EXPECT_EQ(name.Execute(file, nullptr), QStringLiteral("photo.JPG"));
    EXPECT_EQ(kinds(name), (std::vector<std::string>{"Src", "Get", "Get"}));

    RenamerStatement example(QStringLiteral("[ファイル名][の左:3]「-」[ファイル名][の数字部分][を削除]"));
    // A Get goes in before each following source and closes the text gathered so far. The last
    // part has none yet, since this statement has not been executed.
    EXPECT_EQ(kinds(example), (std::vector<std::string>{"Src", "Sel", "Get", "Src", "Get", "Src", "Sel", "Act"}));
    RenamerStatement mixed(QStringLiteral("[ファイル名][を大文字にする][の数字部分]"));
    // An action directly after a source gets a Get before it, and a selector after an action gets
    // a Fix, so that it searches the changed text.
    EXPECT_EQ(kinds(mixed), (std::vector<std::string>{"Src", "Get", "Act", "Fix", "Sel"}));
    RenamerStatement lone(QStringLiteral("[の左:3]"));
    EXPECT_EQ(kinds(lone), (std::vector<std::string>{"Empty", "Sel"}));
    RenamerStatement unknown(QStringLiteral("[ファイル名][不明][拡張子]"));
    EXPECT_EQ(kinds(unknown), (std::vector<std::string>{"Src", "Get", "Src"}));
    // A rule with an unknown word still runs with what is left: the name "a.jpg", then the
    // extension "jpg".
    EXPECT_EQ(unknown.Execute(RenamerFile::Fake(File(QStringLiteral("a.jpg"))), nullptr), QStringLiteral("a.jpgjpg"));
}

TEST(RenamerStatement, ErrorsReachTheReceiverInElementOrder) {
    const Result r = RunRule(QStringLiteral("[修正日:abc][ファイル名][の左:x][ファイルサイズ:PB]"), File(QStringLiteral("a")));
    // The 1s come from the date format and the size unit, the 0 from the count "x"; the plain name
    // between them reports nothing.
    EXPECT_EQ(r.types, (std::vector<int>{1, 0, 1}));
    const Result empty = RunRule(QString(), File(QStringLiteral("a")));
    EXPECT_TRUE(empty.name.isEmpty());
    EXPECT_TRUE(empty.types.empty());
}
