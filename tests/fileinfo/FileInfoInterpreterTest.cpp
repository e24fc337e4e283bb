// The template interpreter over files in a sandbox: the default template's lines, modifiers,
// serial numbers, dates, sizes, types, comments and labels, and the forms it rejects.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QImage>

#include "ExifBuilder.h"
#include "fileinfo/FileInfoMng.h"
#include "fileinfo/FileInfoValues.h"
#include "fileinfo/TavraScriptFInfo.h"
#include "fileinfo/TavraScriptFInfoCodeReader.h"
#include "foundation/MacSysInfoMng.h"
#include "model/BasicFileInfoFinder.h"
#include "support/LogRows.h"
#include "support/Sandbox.h"

namespace {

// Compiles a template to its text form and loads that into an interpreter. A compile error fails
// the test but does not stop it: an ASSERT cannot be used in a function that returns a value.
TavraScriptFInfo Interpreter(const QString& source) {
    const TavraScriptFInfoCodeReader compiler(source);
    EXPECT_EQ(compiler.GetErrorString(), QString()) << source.toStdString();
    return TavraScriptFInfo(compiler.GetInterpretedSourceAsText());
}

// Makes a new interpreter for each call, so serial numbers start afresh. Tests of what lasts from
// run to run keep an interpreter of their own.
QString RunTemplate(const QString& source, const FolderItem& file) { return Interpreter(source).GetFInfoOf(file); }

// 2024-03-05 12:00 local time, in nanoseconds.
const int64_t kMarch5 = QDateTime(QDate(2024, 3, 5), QTime(12, 0)).toMSecsSinceEpoch() * 1000000;

class FileInfoInterpreterTest : public ::testing::Test, public Sandbox {};

TEST_F(FileInfoInterpreterTest, TheDefaultTemplatesLines) {
    const FolderItem data = MakeFile("data.bin", QByteArray(123456, 'x'), kMarch5);
    // The template's lines end with a carriage return. The last one ends that way too, so the
    // split gives a sixth, empty item.
    const QStringList lines = RunTemplate(FileInfoMng::DefaultTemplate(), data).split(QLatin1Char('\r'));
    ASSERT_EQ(lines.size(), 6);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("種類：")));
    // 123456 / 1024 is 120.5625, cut to two decimals.
    EXPECT_EQ(lines[1], QStringLiteral("ファイルサイズ：120.56KB(123456Byte)"));
    EXPECT_EQ(lines[2], QStringLiteral("画像サイズ：不明"));
    EXPECT_EQ(lines[4], QStringLiteral("修正日：2024/03/05"));
    EXPECT_EQ(lines[5], QString());

    const FolderItem photo = MakeFile("photo.jpg", ExifBuilder::Jpeg(QImage(640, 480, QImage::Format_RGB32)));
    EXPECT_EQ(RunTemplate(FileInfoMng::DefaultTemplate(), photo).split(QLatin1Char('\r'))[2], QStringLiteral("画像サイズ：640*480"));
    const FolderItem folder = MakeFolder("folder");
    // A folder has no picture size to look for and gets a dash, while a file that is no picture
    // gets "unknown".
    EXPECT_EQ(RunTemplate(FileInfoMng::DefaultTemplate(), folder).split(QLatin1Char('\r'))[2], QStringLiteral("画像サイズ：-"));
}

TEST_F(FileInfoInterpreterTest, PictureSizeModes) {
    const FolderItem photo = MakeFile("photo.jpg", ExifBuilder::Jpeg(QImage(640, 480, QImage::Format_RGB32)));
    const FolderItem text = MakeFile("notes.txt", "hello");
    // The full stop ends a modifier, and the bracketed bar is literal text that keeps the two
    // results apart.
    const QString source = QStringLiteral("[画像サイズ]を詳しく.「|」[画像サイズ]を簡単に");
    EXPECT_EQ(RunTemplate(source, photo), QStringLiteral("横640dot*縦480dot|640*480"));
    EXPECT_EQ(RunTemplate(source, text), QStringLiteral("サイズ不明|-"));
}

TEST_F(FileInfoInterpreterTest, SerialNumbersRunOnAcrossRuns) {
    // The digits give both the first number and its width, and the count belongs to the
    // interpreter: the second file gets 002.
    TavraScriptFInfo info = Interpreter(QStringLiteral("[ファイル名]の左３.「-」[連番001から]"));
    EXPECT_EQ(info.GetFInfoOf(MakeFile("photo.jpg", "x")), QStringLiteral("pho-001"));
    EXPECT_EQ(info.GetFInfoOf(MakeFile("abcdef.png", "x")), QStringLiteral("abc-002"));
    // A new interpreter starts again.
    EXPECT_EQ(RunTemplate(QStringLiteral("[連番07から][連番07から]"), MakeFile("a", "x")), QStringLiteral("0708"));
}

TEST_F(FileInfoInterpreterTest, DatesInTheirThreeForms) {
    const FolderItem file = MakeFile("d.txt", "x", kMarch5);
    // The plain form pads month and day with zeros, the detailed one does not and adds the
    // weekday, and the short one is digits alone.
    EXPECT_EQ(RunTemplate(QStringLiteral("[修正日]「|」[修正日]を詳しく.「|」[修正日]を簡単に"), file),
              QStringLiteral("2024/03/05|2024年3月5日火曜日|20240305"));
    // The day of creation is not fixed by the test, so it checks just that there is a text.
    EXPECT_FALSE(RunTemplate(QStringLiteral("[作成日]"), file).isEmpty());
}

// The template's quick paths (the C library's local day, the kind without a second stat) answer
// what the general ones do.
TEST_F(FileInfoInterpreterTest, QuickDatesAndKindsMatchTheGeneralOnes) {
    // Local time to nanoseconds since the epoch. An int64_t of nanoseconds reaches about 292 years
    // either way, which covers the years used here.
    const auto at = [](int year, int month, int day, int hour, int minute, int second, int ms) {
        return QDateTime(QDate(year, month, day), QTime(hour, minute, second, ms)).toMSecsSinceEpoch() * 1000000;
    };
    // Values where day arithmetic slips: both sides of a midnight, a leap day, the end of 32-bit
    // seconds and times before the epoch. There, -1.5 seconds must round down to -2; plain
    // division would give -1.
    const std::vector<int64_t> times = {
        1,  // just after the epoch (0 means no date)
        at(2024, 3, 5, 0, 0, 0, 0),       at(2024, 3, 4, 23, 59, 59, 999), at(2000, 2, 29, 12, 0, 0, 0),
        at(1969, 12, 31, 23, 59, 59, 500), at(1950, 6, 1, 0, 0, 0, 1),     at(2038, 1, 19, 3, 14, 8, 0),
        -1500000000,  // one and a half seconds before the epoch
    };
    for (const int64_t ns : times)
        for (const auto form : {FileInfoValues::DateForm::Short, FileInfoValues::DateForm::Long, FileInfoValues::DateForm::Digits})
            EXPECT_EQ(FileInfoValues::DateTextOfNs(ns, form), FileInfoValues::DateText(FileInfoValues::DateOfNs(ns), form))
                << ns << " form " << int(form);
    EXPECT_EQ(FileInfoValues::DateTextOfNs(0, FileInfoValues::DateForm::Short), QString());

    // Names and contents disagree on purpose: a PNG signature without an extension, and a link
    // called .txt that leads to a folder.
    const std::vector<FolderItem> items = {MakeFile("photo.jpg", ExifBuilder::Jpeg(QImage(8, 8, QImage::Format_RGB32))),
                                           MakeFile("notes.txt", "hello"), MakeFile("noname", QByteArray("\x89PNG\r\n\x1a\n", 8)),
                                           MakeFolder("folder"), MakeLink("link.txt", Path("folder"))};
    for (const FolderItem& item : items) {
        const QString general = FileInfoValues::KindText(item);
        // Without this, two empty texts would count as a match below.
        EXPECT_FALSE(general.isEmpty()) << item.Name().toStdString();
        EXPECT_EQ(FileInfoValues::KindText(item, item.Info()), general) << item.Name().toStdString();
    }
}

TEST_F(FileInfoInterpreterTest, SizesTypesAndExtensions) {
    struct Case {
        QString name;
        QByteArray contents;
        QString expected;
    };
    const QString source = QStringLiteral("[サイズ]「|」[サイズ]を詳しく.「|」[サイズ]を簡単に.「|」[タイプ]「|」[クリエーター]");
    // The plain and short sizes begin above 1024 bytes. 1025 bytes is 1.00 KB, whose zeros are
    // dropped but not the point: "1.KB". 3670016 bytes is 3.5 MB, which the short form rounds to
    // 4MB. The type follows the extension and not the contents, as the PNG files hold just the
    // letter x.
    const std::vector<Case> cases = {
        {"kilo.png", QByteArray(1024, 'x'), "-|1024Byte|-|PNGf|png"},
        {"small.png", QByteArray(500, 'x'), "-|500Byte|-|PNGf|png"},
        {"over.png", QByteArray(1025, 'x'), "1.KB|1025Byte|1KB|PNGf|png"},
        {"empty", QByteArray(), "-|0Byte|-|未設定|未設定"},
        {"big.jpeg", QByteArray(3 * 1024 * 1024 + 512 * 1024, 'x'), "3.5MB|3670016Byte|4MB|JPEG|jpeg"},
        {"paint.riff", "RIFF", "-|4Byte|-|RIFF|riff"},
        {"sound.wav", "RIFF", "-|4Byte|-|未設定|wav"},
    };
    for (const Case& c : cases) EXPECT_EQ(RunTemplate(source, MakeFile(c.name, c.contents)), c.expected) << c.name.toStdString();
    FolderItem typed = MakeFile("typed.dat", "x");
    // A type set on the file is what the template reports, whatever its extension.
    ASSERT_TRUE(typed.SetMacType(QStringLiteral("TEXT")));
    EXPECT_EQ(RunTemplate(QStringLiteral("[タイプ]"), typed), QStringLiteral("TEXT"));
}

TEST_F(FileInfoInterpreterTest, NamesCommentsAndLabelsComeOutWhole) {
    const FolderItem file = MakeFile("café ☕.jpg", "x");
    BasicFileInfo::FInfo_SetFileComment(file, QStringLiteral("コメント ☕ ok"));
    BasicFileInfo::FInfo_SetFileLabel(file, 2);
    ASSERT_EQ(BasicFileInfo::FInfo_GetFileLabel(file), 2);
    // The label's name comes from the system's table, so the expected text is looked up there.
    const QString label = MacSysInfoMng::MacSys_GetLabelStrAtIndex(2);
    ASSERT_FALSE(label.isEmpty());
    // The cup survives in the name and the comment, which are read from the file during the run.
    // The one written in the template passes through the compiled form and comes out as a question
    // mark.
    EXPECT_EQ(RunTemplate(QStringLiteral("[ファイル名]「|」[コメント]「|」[ラベル]「|」「☕」"), file),
              QStringLiteral("café ☕.jpg|コメント ☕ ok|") + label + QStringLiteral("|?"));
}

TEST_F(FileInfoInterpreterTest, LeftAndRightLimits) {
    const FolderItem file = MakeFile("abcdef.txt", "x");
    // A limit beyond the length gives the whole name and a limit of 0 gives nothing; neither is an
    // error.
    EXPECT_EQ(RunTemplate(QStringLiteral("[ファイル名]の左99.「|」[ファイル名]の左0.「|」[ファイル名]の右3.「|」[ファイル名]の右0"), file),
              QStringLiteral("abcdef.txt||txt|"));
    // The limit counts characters, not bytes, and works on a literal as well. Its digit may be
    // full-width.
    EXPECT_EQ(RunTemplate(QStringLiteral("「日本語のテキスト」/の左３"), file), QStringLiteral("日本語"));
}

TEST_F(FileInfoInterpreterTest, EmptyLiteralsReadBackAndLaterOnesFollow) {
    const FolderItem file = MakeFile("f.txt", QByteArray(10, 'x'));
    // An empty literal still takes its place in the list. If it were dropped, the references after
    // it would point at the wrong text.
    EXPECT_EQ(RunTemplate(QStringLiteral("「」[サイズ]を詳しく/「x」「」「y」"), file), QStringLiteral("10Bytexy"));
}

TEST_F(FileInfoInterpreterTest, OverflowAndMissingFilesFailOnlyTheirRun) {
    LogRows log;
    QString source;
    // One literal more than fits: 102 overflow, while the 101 further down still run. The overflow
    // empties the whole result and does not give a shortened one.
    for (int i = 0; i < 102; ++i) source += QStringLiteral("「a」");
    TavraScriptFInfo full = Interpreter(source);
    const FolderItem file = MakeFile("f.txt", "x");
    EXPECT_EQ(full.GetFInfoOf(file), QString());
    EXPECT_EQ(log.Rows(QStringLiteral("TScrFInfo")).count(QStringLiteral("StackOverFlow")), 1);
    EXPECT_TRUE(full.IsUsable());

    QString fits;
    for (int i = 0; i < 101; ++i) fits += QStringLiteral("「a」");
    EXPECT_EQ(RunTemplate(fits, file), QString(101, QLatin1Char('a')));

    TavraScriptFInfo info = Interpreter(QStringLiteral("[ファイル名]"));
    EXPECT_EQ(info.GetFInfoOf(FolderItem()), QString());
    // The same interpreter that failed on the empty item works on a real file, so a failed run
    // leaves nothing behind.
    EXPECT_EQ(info.GetFInfoOf(file), QStringLiteral("f.txt"));
}

TEST_F(FileInfoInterpreterTest, RejectedAndDamagedForms) {
    const FolderItem file = MakeFile("f.txt", "x");
    struct Case {
        QByteArray form;
        QStringList logged;
    };
    // The length and the header are tested separately. The first form is 20 characters, short of
    // the 24 that a form without tokens has; "TSCR" fails both tests and logs both rows, in this
    // order; the third is long enough but has a wrong header.
    const std::vector<Case> rejected = {
        {"TSCR0100TEXTFINF0008", {"エラー：ソースが短すぎます"}},
        {"TSCR", {"エラー：ソースが短すぎます", "エラー：ヘッダ不一致"}},
        {"TSCR0100TEXTFOOF00080000", {"エラー：ヘッダ不一致"}},
    };
    for (const Case& c : rejected) {
        LogRows log;
        TavraScriptFInfo info(c.form);
        EXPECT_FALSE(info.IsUsable());
        EXPECT_EQ(info.GetFInfoOf(file), QString());
        QStringList errors = log.Rows(QStringLiteral("TScrFInfo")).filter(QStringLiteral("エラー"));
        EXPECT_EQ(errors, c.logged) << c.form.toStdString();
    }
    // No tokens: empty text, still usable.
    TavraScriptFInfo empty(QByteArray("TSCR0100TEXTFINF00080000"));
    EXPECT_EQ(empty.GetFInfoOf(file), QString());
    EXPECT_TRUE(empty.IsUsable());
    // A reference past the literals ends the run.
    EXPECT_EQ(TavraScriptFInfo(QByteArray("TSCR0100TEXTFINF00160008NAME@005")).GetFInfoOf(file), QString());
    // Lengths larger than the form are held inside it.
    EXPECT_EQ(TavraScriptFInfo(QByteArray("TSCR0100TEXTFINF99999999NAME")).GetFInfoOf(file), QStringLiteral("f.txt"));
    // The numbers add up: 0021 counts the two length fields (8), the token @000 (4) and the
    // literal (9). The literal's own 0009 counts its four digits and the five letters of "hello".
    EXPECT_EQ(TavraScriptFInfo(QByteArray("TSCR0100TEXTFINF00210004@0000009hello")).GetFInfoOf(file), QStringLiteral("hello"));
    // A literal that claims 9999 is not trimmed to what is there, unlike the lengths in the
    // header: the run gives nothing.
    EXPECT_EQ(TavraScriptFInfo(QByteArray("TSCR0100TEXTFINF00210004@0009999hello")).GetFInfoOf(file), QString());
}

}  // namespace
