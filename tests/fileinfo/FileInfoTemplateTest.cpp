// The template compiler: the compiled forms byte for byte, and the faults that stop a compile.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include "fileinfo/FileInfoMng.h"
#include "fileinfo/TavraScriptFInfoCodeReader.h"
#include "support/LogRows.h"

namespace {

// One source and the form it must give. The form is written in hex because it contains Shift-JIS
// bytes that cannot stand in a UTF-8 source file.
struct FormCase {
    const char* source;
    const char* hex;  // the whole compiled form
};

class CompiledForms : public ::testing::TestWithParam<FormCase> {};

TEST_P(CompiledForms, AreByteExact) {
    const FormCase& c = GetParam();
    // The constructor does the whole compile, and the getters only report on it. The check for an
    // empty error comes first, so that a failed compile shows its message beside the differing
    // bytes.
    const TavraScriptFInfoCodeReader compiler(QString::fromUtf8(c.source));
    EXPECT_EQ(compiler.GetErrorString(), QString());
    EXPECT_EQ(compiler.GetInterpretedSourceAsText().toHex(), QByteArray(c.hex)) << c.source;
    EXPECT_EQ(compiler.GetOriginalScr(), QString::fromUtf8(c.source));
}

// Literals are Shift-JIS: サイズ： is 83 54 83 43 83 59 81 46.
std::string CaseName(const ::testing::TestParamInfo<FormCase>& info) { return "form" + std::to_string(info.index); }

// A form is a 16-byte mark, two four-digit numbers, the code, then the literals. The first number
// counts everything after the mark and the second the code alone. For the second case that is 52 -
// 16 = 36, and 16 for four codes of 4 bytes. A literal starts with its own length, those four
// digits included: 8 bytes of サイズ： give 0012. @nnn in the code refers to literals by position, and
// parameters such as the 3 of の左３ are stored among them.
INSTANTIATE_TEST_SUITE_P(
    Templates, CompiledForms,
    ::testing::Values(
        // TSCR0100TEXTFINF00080000
        FormCase{"", "54534352303130305445585446494e463030303830303030"},
        // 52 bytes: 0036 0016 @000SIZECOMPC013 0012 サイズ：
        FormCase{"「サイズ：」[サイズ]を詳しく[改行]",
                 "54534352303130305445585446494e4630303336303031364030303053495a45434f4d5043303133303031328354834383598146"},
        // @000@001, 0005a 0005b
        FormCase{"「a」「b」", "54534352303130305445585446494e463030323630303038403030304030303130303035613030303562"},
        // NAME @001 LEFT @000 @002 INDX; literals -, 3, 001
        FormCase{"[ファイル名]の左３.「-」[連番001から]",
                 "54534352303130305445585446494e4630303439303032344e414d45403030314c4546544030303040303032494e4458303030352d303030353330303037303031"},
        FormCase{"サイズ/を詳しくして", "54534352303130305445585446494e46303031363030303853495a45434f4d50"},
        // の左 alone: the parameter 0
        FormCase{"ファイル名/の左", "54534352303130305445585446494e4630303235303031324e414d45403030304c4546543030303530"},
        // an empty literal is the entry 0004; separators inside 「」 stay
        FormCase{"「」[コメント]「a.b[x]」",
                 "54534352303130305445585446494e46303033343030313240303030434f4d4d403030313030303430303130612e625b785d"},
        // full-width brackets and digits, empty words skipped
        FormCase{"［画像サイズ］/を簡単に//［元のコメント］の右１２文字",
                 "54534352303130305445585446494e4630303334303032305053495a53494d50434f4d4d4030303052494748303030363132"},
        FormCase{"連番", "54534352303130305445585446494e46303032303030303840303030494e445830303034"}),
    CaseName);

TEST(FileInfoTemplate, TheDefaultCompilesToItsKnownForm) {
    const QByteArray form = TavraScriptFInfoCodeReader(FileInfoMng::DefaultTemplate()).GetInterpretedSourceAsText();
    ASSERT_EQ(form.size(), 180);
    EXPECT_EQ(form.left(24), QByteArray("TSCR0100TEXTFINF01640076"));
    // The code follows the 24-byte header and is as long as the header's second number, 0076,
    // says. The literals therefore start at 24 + 76 = 100.
    const QByteArray code = form.mid(24, 76);
    EXPECT_EQ(code, QByteArray("@000KINDC013@001SIZE@002SIZECOMP@003C013@004PSIZC013@005CRDAC013@006MDDAC013"));
    EXPECT_EQ(code.size() / 4, 19);
    QList<int> lengths;
    for (qsizetype p = 100; p < form.size();) {
        // The length includes its own four digits, so adding it leads straight to the next
        // literal. 種類： is 6 bytes and gives 10. The seven lengths add up to 80, which ends the
        // walk exactly at 180.
        const int n = form.mid(p, 4).toInt();
        lengths << n;
        p += n;
    }
    EXPECT_EQ(lengths, (QList<int>{10, 20, 5, 5, 16, 12, 12}));
}

struct ErrorCase {
    const char* source;
    const char* named;  // the word the message names; empty: a message of its own
};

std::string FaultName(const ::testing::TestParamInfo<ErrorCase>& info) { return "fault" + std::to_string(info.index); }

// Kept apart from the compiled forms because a fault must leave no form at all, not a partial one.
class CompileFaults : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(CompileFaults, StopWithAMessageAndNoForm) {
    const ErrorCase& c = GetParam();
    // The recorder has to exist before the compiler is made, since the compile and its log lines
    // happen in the constructor.
    LogRows log;
    const TavraScriptFInfoCodeReader compiler(QString::fromUtf8(c.source));
    const QString error = compiler.GetErrorString();
    ASSERT_FALSE(error.isEmpty()) << c.source;
    EXPECT_TRUE(compiler.GetInterpretedSourceAsText().isEmpty());
    // An empty name marks a fault that is not about an unknown word. Its wording is not fixed
    // here; it only has to appear in the log as well.
    if (*c.named) {
        EXPECT_EQ(error, QStringLiteral("項目 ") + QString::fromUtf8(c.named) +
                             QStringLiteral(" は有効なキーワードではありません。文字列として扱うためにはこれを「」で囲って下さい。"));
    } else {
        EXPECT_TRUE(log.Rows(QStringLiteral("TScrFInfoCR")).contains(error)) << error.toStdString();
    }
    // The line that reports a finished compile must be missing, so the log cannot show a fault and
    // a success for the same source.
    EXPECT_FALSE(log.Rows(QStringLiteral("TScrFInfoCR")).join(QLatin1Char('\n')).contains(QStringLiteral("解釈を終了しました")));
}

// Literals become placeholders before the source is cut into words, so text that touches a literal
// joins it: サイズ「x」 is looked up as サイズ@000. A space between brackets is a word of its own and is
// refused, although empty words are skipped. A placeholder typed by hand is refused too. The last
// two sources open a 「 that is never closed.
INSTANTIATE_TEST_SUITE_P(Templates, CompileFaults,
                         ::testing::Values(ErrorCase{"[サイズ] [改行]", " "},
                                           ErrorCase{"[ファイル名]abc", "abc"},
                                           ErrorCase{"サイズ「x」", "サイズ@000"},
                                           ErrorCase{"「x」abc", "@000abc"},
                                           ErrorCase{"@000", "@000"},
                                           ErrorCase{"[サイズ]を詳しく「x」", "を詳しく@000"},
                                           ErrorCase{"「x」[サイズ]「abc", ""},
                                           ErrorCase{"[サイズ]「", ""}),
                         FaultName);

TEST(FileInfoTemplate, TheFormsLimitsAreHeld) {
    QString literals;
    // Literals are numbered with three digits, @000 to @999, so 1000 is the most a form can
    // address. Empty ones take 4 bytes of code and 4 of literal each, 8000 together, which stays
    // below the size limit. It is therefore the count that makes the next one fail.
    for (int i = 0; i < 1000; ++i) literals += QStringLiteral("「」");
    EXPECT_EQ(TavraScriptFInfoCodeReader(literals).GetErrorString(), QString());
    EXPECT_FALSE(TavraScriptFInfoCodeReader(literals + QStringLiteral("「」")).GetErrorString().isEmpty());
    // Parameters count as literals too.
    EXPECT_FALSE(TavraScriptFInfoCodeReader(literals + QStringLiteral("/の左3")).GetErrorString().isEmpty());

    QString breaks;
    // Each line break is 4 bytes of code: 2497 * 4 = 9988, and with the two numbers 9996. One more
    // would make 10000, which four digits cannot hold.
    for (int i = 0; i < 2497; ++i) breaks += QStringLiteral("[改行]");
    const QByteArray longest = TavraScriptFInfoCodeReader(breaks).GetInterpretedSourceAsText();
    EXPECT_EQ(longest.mid(16, 8), QByteArray("99969988"));
    EXPECT_FALSE(TavraScriptFInfoCodeReader(breaks + QStringLiteral("[改行]")).GetErrorString().isEmpty());
}

}  // namespace
