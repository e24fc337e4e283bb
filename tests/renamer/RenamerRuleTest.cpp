// Rules run for one file: every source, selector and action, with the names and reports they give.
#include <gtest/gtest.h>

#include "RenamerTestSupport.h"

using namespace RenamerTest;

namespace {
// One row of a table: the rule text, the file's name and length in bytes, the name the rule must
// give, and the types of the errors reported, in order. An empty types list means that nothing may
// be reported.
struct Case {
    const char* rule;
    const char* name;
    qint64 length;
    const char* expected;
    std::vector<int> types;
};

// Each row goes through RunRule, which parses the rule anew, so sequence numbers and implied steps
// do not leak from one row to the next. The whole type list is compared, so an extra report fails
// the row just as a missing one does.
void runTable(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        const Result r = RunRule(QString::fromUtf8(c.rule), File(QString::fromUtf8(c.name), c.length));
        EXPECT_EQ(r.name, QString::fromUtf8(c.expected)) << c.rule << " on " << c.name;
        EXPECT_EQ(r.types, c.types) << c.rule << " on " << c.name;
    }
}
}  // namespace

// The dates come from File(): created 2009-05-03, modified 2010-11-24. Format letters work in
// either case, and single ones are replaced even inside a word, so the "d" of "day" becomes 3 and
// "ay" stays. A format with nothing usable, such as "abc", reports type 1 and falls back to the
// default form.
TEST(RenamerRule, Sources) {
    // The size unit is chosen before rounding: 1048575 is below 1024 * 1024, so it stays in KB and
    // rounds to 1024KB, while 1536 / 1024 = 1.5 gives 2KB. A sequence takes its width from the
    // characters written, "-3" giving two places and a start at 0. Sixteen digits are held to
    // twelve places, and 99999999999 stops at 2147483647, padded to its eleven places.
    runTable({
        {"[作成日]", "a.jpg", 0, "09年05月03日", {}},
        {"[作成日:yyyy/m/d]", "a.jpg", 0, "2009/5/3", {}},
        {"[作成日:YYYY-MM-DD]", "a.jpg", 0, "2009-05-03", {}},
        {"[作成日:yymmdd_day]", "a.jpg", 0, "090503_3ay", {}},
        {"[修正日]", "a.jpg", 0, "10年11月24日", {}},
        {"[修正日:abc]", "a.jpg", 0, "10年11月24日", {1}},
        {"[ファイルサイズ]", "a", 0, "0Byte", {}},
        {"[ファイルサイズ]", "a", 1023, "1023Byte", {}},
        {"[ファイルサイズ]", "a", 1024, "1KB", {}},
        {"[ファイルサイズ]", "a", 1536, "2KB", {}},
        {"[ファイルサイズ]", "a", 1048575, "1024KB", {}},
        {"[ファイルサイズ]", "a", 2000000, "2MB", {}},
        {"[ファイルサイズ:KB単位]", "a", 2000000, "1953KB", {}},
        {"[ファイルサイズ:kb]", "a", 2000000, "1953KB", {}},
        {"[ファイルサイズ:KB 単位]", "a", 2000000, "1953KB", {}},
        {"[ファイルサイズ:byte]", "a", 2000000, "2000000Byte", {}},
        {"[ファイルサイズ:PB]", "a", 2000000, "2MB", {1}},
        {"[ファイルサイズ]", "a", 1024LL * 1024 * 1024 * 1024 * 2048, "2048TB", {}},
        {"[拡張子]", "photo.JPG", 0, "JPG", {}},
        {"[拡張子]", "archive.tar.gz", 0, "gz", {}},
        {"[拡張子]", ".profile", 0, "profile", {}},
        {"[拡張子]", "README", 0, "", {}},
        {"[拡張子]", "name.", 0, "", {}},
        {"[クリエータ]", "a", 0, "", {}},
        {"[ファイルタイプ]", "a", 0, "", {}},
        {"[文字列:photo]", "a", 0, "photo", {}},
        {"[文字列]", "a", 0, "", {}},
        {"[ファイル名]", "photo.jpg", 0, "photo.jpg", {}},
        {"[表示ファイル名]", "photo.jpg", 0, "photo.jpg", {}},
        {"[連番:0001から]", "a", 0, "0001", {}},
        {"[連番:9から]", "a", 0, "9", {}},
        {"[連番:-3から]", "a", 0, "00", {}},
        {"[連番:0000000000000001]", "a", 0, "000000000001", {}},
        {"[連番:99999999999から]", "a", 0, "02147483647", {}},
        {"[連番]", "a", 0, "0", {}},
    });
    // The tables compare types alone; here the text is checked too, and it must quote the option
    // as the rule wrote it.
    const Result size = RunRule(QStringLiteral("[ファイルサイズ:PB]"), File(QStringLiteral("a"), 5));
    ASSERT_EQ(size.messages.size(), 1u);
    EXPECT_EQ(size.messages[0], QStringLiteral("オプション「PB」は有効な単位ではありません。オプションの指定を無視します。"));
}

TEST(RenamerRule, TheCodesComeFromTheFile) {
    RenamerFile::FakeValues v = File(QStringLiteral("a.jpg"));
    v.macType = QStringLiteral("JPEG");
    v.macCreator = QStringLiteral("8BIM");
    EXPECT_EQ(RunRule(QStringLiteral("[ファイルタイプ]「-」[クリエータ]"), v).name, QStringLiteral("JPEG-8BIM"));
    // A code that starts with a NUL character counts as no code, so the "abc" behind it must not
    // show up in the name.
    v.macType = QString(QChar(0)) + QStringLiteral("abc");
    EXPECT_EQ(RunRule(QStringLiteral("[ファイルタイプ]"), v).name, QString());
}

// The counters live in the statement's elements, so repeated Execute calls on one statement go on
// counting. This is why the test keeps its statements instead of calling RunRule.
TEST(RenamerRule, SequenceNumbersCountPerElementAndRun) {
    RenamerStatement numbers(QStringLiteral("[連番:010から]"));
    RenamerStatement twice(QStringLiteral("[連番:1]「-」[連番:1]"));
    const RenamerFile file = RenamerFile::Fake(File(QStringLiteral("a")));
    EXPECT_EQ(numbers.Execute(file, nullptr), QStringLiteral("010"));
    EXPECT_EQ(numbers.Execute(file, nullptr), QStringLiteral("011"));
    // Two sequence elements in one rule count separately; a shared counter would give "1-2" here.
    EXPECT_EQ(twice.Execute(file, nullptr), QStringLiteral("1-1"));
    EXPECT_EQ(twice.Execute(file, nullptr), QStringLiteral("2-2"));
    RenamerStatement nine(QStringLiteral("[連番:9から]"));
    nine.Execute(file, nullptr);
    // The written width is a minimum: 9 has one place, yet the next number is 10 in full.
    EXPECT_EQ(nine.Execute(file, nullptr), QStringLiteral("10"));
}

// A count that is missing, zero or not a number selects nothing and reports type 0, but on an
// empty text the same count reports nothing. Blanks within a count are skipped, so " 1 2" means
// 12. Matches ignore Latin letter case and do not overlap: "aa" is found once in "aaa".
TEST(RenamerRule, Selectors) {
    // A selection may have several pieces, and a rule ending in a selector joins them: 10, 4 and 8
    // give "1048". Neighbouring matches merge into one piece, so the last 猫 element of 猫犬猫猫犬 is
    // 猫猫. "Before" is the text ahead of the first piece and "after" the text behind the last.
    // Without a selector the whole name is the selection, so nothing lies before it.
    runTable({
        {"[ファイル名][の左:3]", "photo12.jpg", 0, "pho", {}},
        {"[ファイル名][の右:3文字]", "photo12.jpg", 0, "jpg", {}},
        {"[ファイル名][の左:20]", "photo12.jpg", 0, "photo12.jpg", {}},
        {"[ファイル名][の左:abc]", "photo12.jpg", 0, "", {0}},
        {"[ファイル名][の左]", "photo12.jpg", 0, "", {0}},
        {"[ファイル名][の右:0]", "photo12.jpg", 0, "", {0}},
        {"[文字列][の左:0]", "photo12.jpg", 0, "", {}},
        {"[ファイル名][の左: 1 2]", "abcdefghijklmn", 0, "abcdefghijkl", {}},
        {"[ファイル名][の数字部分][の最初の要素]", "MacOS10.4.8", 0, "10", {}},
        {"[ファイル名][の数字部分][の最後の要素]", "MacOS10.4.8", 0, "8", {}},
        {"[ファイル名][の数字部分]", "MacOS10.4.8", 0, "1048", {}},
        {"[ファイル名][の指定文字列:猫]", "猫犬猫猫犬", 0, "猫猫猫", {}},
        {"[ファイル名][の指定文字列:猫][の最後の要素]", "猫犬猫猫犬", 0, "猫猫", {}},
        {"[ファイル名][の指定文字列以外:猫][の最後の要素]", "猫犬猫猫犬", 0, "犬", {}},
        {"[ファイル名][の指定文字列以外:狐][の最初の要素]", "子豚狸狐猫", 0, "子豚狸", {}},
        {"[ファイル名][の数字部分][の指定文字列:3]", "a12b34", 0, "3", {}},
        {"[ファイル名][の数字部分][の指定文字列以外:xx]", "a1b2", 0, "12", {}},
        {"[ファイル名][の指定文字列:aa]", "aaa", 0, "aa", {}},
        {"[ファイル名][の指定文字列:img]", "IMG_img", 0, "IMGimg", {}},
        {"[ファイル名][の指定文字列:]", "abc", 0, "abc", {}},
        {"[ファイル名][の数字部分][の前]", "ver3.2", 0, "ver", {}},
        {"[ファイル名][の数字部分][の後]", "ver3.2", 0, "", {}},
        {"[ファイル名][の左:3][の後]", "photo12.jpg", 0, "to12.jpg", {}},
        {"[ファイル名][の最初の要素]", "abc", 0, "abc", {}},
        {"[ファイル名][の前]", "abc", 0, "", {}},
    });
}

// An action changes the selected pieces and leaves the text around them in place. Padding also
// drops surplus leading zeros: with three places 1 becomes 001 and 0123 becomes 123, while 2000
// keeps its four digits. A piece that is not a number, such as 00ab, is left alone.
TEST(RenamerRule, Actions) {
    runTable({
        {"[ファイル名][を大文字にする]", "photo.jpg", 0, "PHOTO.JPG", {}},
        {"[ファイル名][の左:1文字][を大文字にする]", "photo.jpg", 0, "Photo.jpg", {}},
        {"[ファイル名][を小文字にする]", "PHOTO.JPG", 0, "photo.jpg", {}},
        {"[ファイル名][の数字部分][を削除]", "IMG_0012.jpg", 0, "IMG_.jpg", {}},
        {"[ファイル名][の数字部分][を取出す]", "IMG_0012.jpg", 0, "0012", {}},
        {"[ファイル名][の数字部分][を桁揃えする:3桁]", "a1b0123c5", 0, "a001b123c005", {}},
        {"[ファイル名][の数字部分][を桁揃えする:3桁]", "x2000", 0, "x2000", {}},
        {"[ファイル名][の数字部分][を桁揃えする:3桁]", "x000", 0, "x000", {}},
        {"[ファイル名][の数字部分][を桁揃えする:4桁]", "7_00012", 0, "0007_0012", {}},
        {"[ファイル名][の指定文字列:00ab][を桁揃えする:3桁]", "x00ab", 0, "x00ab", {}},
        {"[ファイル名][の数字部分][を置換える]", "a1b2", 0, "ab", {}},
        {"[ファイル名][の指定文字列:犬][を置換える:猫]", "犬と犬", 0, "猫と猫", {}},
        {"[ファイル名][を半角にする]", "ＡＢＣ１２３", 0, "ＡＢＣ１２３", {}},
        {"[ファイル名][の数字部分][を半角にする]", "a1b2", 0, "12", {}},
        {"[ファイル名][の左:2][を大文字にする][を確定する][の右:3]", "abcdef", 0, "def", {}},
        {"[ファイル名][の左:2][を大文字にする][の右:3]", "abcdef", 0, "def", {}},
    });
}

TEST(RenamerRule, AHugeDigitCountIsBounded) {
    // One place more than a name can hold is as far as the padding goes.
    const Result r = RunRule(QStringLiteral("[ファイル名][の数字部分][を桁揃えする:999999999]"), File(QStringLiteral("a1")));
    // The number grows to 255 places, 254 zeros and the 1, so the name has 256 characters with its
    // "a".
    EXPECT_EQ(r.name, QStringLiteral("a") + QString(254, QLatin1Char('0')) + QStringLiteral("1"));
}

TEST(RenamerRule, ATextThatMultipliesStaysBounded) {
    // Every round doubles the text: each "a" becomes "aba".
    QString rule = QStringLiteral("「ab」");
    // Fixing the text at the end of a round lets the next selector search the replaced text. From
    // two characters, 14 rounds would reach 2 * 2^14 = 32768, so the limit has to lie below that
    // for this test to exercise it.
    for (int i = 0; i < 14; ++i) rule += QStringLiteral("[の指定文字列:a][を置換える:aba][を確定する]");
    const Result r = RunRule(rule, File(QStringLiteral("x")));
    // The result is cut at exactly the limit rather than dropped, and its beginning survives.
    EXPECT_EQ(r.name.size(), qsizetype(RenamerOperand::kMaxLength));
    EXPECT_TRUE(r.name.startsWith(QStringLiteral("ababab")));
}

TEST(RenamerRule, TheWorkedExampleAndTheImpliedSteps) {
    // A second source starts a text of its own, so removing the digits from "photo12.jpg" does not
    // touch the "pho-" already gathered.
    EXPECT_EQ(RunRule(QStringLiteral("[ファイル名][の左:3]「-」[ファイル名][の数字部分][を削除]"), File(QStringLiteral("photo12.jpg"))).name,
              QStringLiteral("pho-photo.jpg"));
    EXPECT_EQ(RunRule(QStringLiteral("「IMG_」[ファイル名]"), File(QStringLiteral("a.png"))).name, QStringLiteral("IMG_a.png"));
    EXPECT_EQ(RunRule(QStringLiteral("[ファイル名][を大文字にする][の数字部分]"), File(QStringLiteral("ab12"))).name, QStringLiteral("12"));
    EXPECT_EQ(RunRule(QStringLiteral("[ファイル名][の数字部分][を削除]"), File(QStringLiteral("IMG0012.jpg"))).name, QStringLiteral("IMG.jpg"));
    // A selector or action without a source before it works on an empty text, not on the file's
    // name.
    EXPECT_EQ(RunRule(QStringLiteral("[の左:3]"), File(QStringLiteral("abcdef"))).name, QString());
    EXPECT_EQ(RunRule(QStringLiteral("[を大文字にする]"), File(QStringLiteral("abcdef"))).name, QString());
    // The first colon ends the word and later ones belong to the option. Likewise each kind of
    // bracket is plain text inside the other.
    EXPECT_EQ(RunRule(QStringLiteral("[文字列:a:b]"), File(QStringLiteral("x"))).name, QStringLiteral("a:b"));
    EXPECT_EQ(RunRule(QStringLiteral("「a]b」"), File(QStringLiteral("x"))).name, QStringLiteral("a]b"));
    EXPECT_EQ(RunRule(QStringLiteral("[文字列:「x」]"), File(QStringLiteral("x"))).name, QStringLiteral("「x」"));
    EXPECT_EQ(RunRule(QStringLiteral("「」"), File(QStringLiteral("x"))).name, QString());
}
