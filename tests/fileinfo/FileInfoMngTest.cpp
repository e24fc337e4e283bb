// The file information manager: the template stored and installed at start-up, a template that
// does not compile, a stored compiled form, and the format information texts.
#include <gtest/gtest.h>

#include <QImage>

#include "ExifBuilder.h"
#include "fileinfo/FileInfoMng.h"
#include "fileinfo/ShiftJis.h"
#include "fileinfo/TavraScriptFInfoCodeReader.h"
#include "support/MessageRecorder.h"
#include "settings/PrefsTestSupport.h"
#include "support/Sandbox.h"
#include "support/ScopedReset.h"

namespace {

// The value under this key may be a template's source or its compiled form written as text; both
// are read at start-up.
const QString kKey = QStringLiteral("FileInfoMng:DefaultScript");

// Prepares the preferences but leaves InitFileInfoMng() to the tests, since each must first decide
// what is stored under kKey. The manager is reached through static calls, so its state would
// otherwise pass from one test to the next.
class FileInfoMngTest : public PrefsTest::SandboxTest {
protected:
    void SetUp() override {
        PrefsTest::SandboxTest::SetUp();
        AppPref::InitAppPref();
    }
    bool Logged(const QString& text) const {
        for (const auto& [level, line] : syslog.Lines())
            if (line.contains(text)) return true;
        return false;
    }
    Sandbox files;
    // Declared after `files`, so it is destroyed before the sandbox with the test's files.
    ScopedReset<&FileInfoMng::ReleaseFileInfoMng> freshInfo;
};

TEST_F(FileInfoMngTest, FirstStartStoresTheDefaultAndRunsIt) {
    FileInfoMng::InitFileInfoMng();
    // What is stored is the readable source, not its compiled form.
    EXPECT_EQ(AppPref::AppPref_GetPref(kKey),
              QStringLiteral("「種類：」[ファイルの種類][改行]「ファイルサイズ：」[サイズ]「(」[サイズ]を詳しく.「)」[改行]"
                             "「画像サイズ：」[画像サイズ][改行]「作成日：」[作成日][改行]「修正日：」[修正日][改行]"));
    // The template ends each of its five rows with a line break, so splitting at the returns gives
    // six parts, the last one empty. The size is 123456 / 1024 = 120.5625, shown as 120.56KB, and
    // the detailed form gives the plain byte count.
    const QStringList lines = FileInfoMng::FInfoMng_GetDefaultInfo(files.MakeFile("a.bin", QByteArray(123456, 'x'))).split('\r');
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[1], QStringLiteral("ファイルサイズ：120.56KB(123456Byte)"));
}

// A stored template with a fault: one log line and one message saying what is wrong and at which
// character, the stored source kept, and the built-in template's information meanwhile.
TEST_F(FileInfoMngTest, ABadStoredTemplateIsToldOnceAndTheDefaultShown) {
    struct Case {
        QString source;
        QString fault;
        QString where;
    };
    // Positions count characters of the source from 1. In the first case 「種類：」 takes characters 1
    // to 5, so the stray space is the 6th; in the second and third [ファイル名] takes 1 to 7 and the
    // fault begins at the 8th. The first message names an item "@000 " that is not in the source,
    // yet its position still refers to the source.
    const Case cases[] = {
        {QStringLiteral("「種類：」 [ファイルの種類]"), QStringLiteral("項目 @000  は有効なキーワードではありません。"), QStringLiteral("（6文字目）")},
        {QStringLiteral("[ファイル名]「abc"), QStringLiteral("「 に対応する 」 がありません。"), QStringLiteral("（8文字目）")},
        {QStringLiteral("[ファイル名]abc"), QStringLiteral("項目 abc は有効なキーワードではありません。"), QStringLiteral("（8文字目）")},
        {QStringLiteral("[サイズ] [改行]"), QStringLiteral("項目   は有効なキーワードではありません。"), QStringLiteral("（6文字目）")},
    };
    const FolderItem file = files.MakeFile("a.bin", QByteArray(123456, 'x'));
    FileInfoMng::ReleaseFileInfoMng();
    FileInfoMng::FInfoMng_SetDefaultInfoScr(FileInfoMng::DefaultTemplate());
    // The reference text is made from the same file as the later ones, so that its dates and size
    // agree and only the template in use can make a difference.
    const QString standard = FileInfoMng::FInfoMng_GetDefaultInfo(file);
    ASSERT_TRUE(standard.contains(QStringLiteral("ファイルサイズ：120.56KB")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source.toStdString());
        // Releasing first makes the InitFileInfoMng() below a start-up of its own, which reads the
        // source stored for this case instead of going on with the previous one's state.
        FileInfoMng::ReleaseFileInfoMng();
        // The log keeps growing over the cases, so only the lines from this mark on are counted.
        const size_t mark = syslog.Lines().size();
        // Made anew for each case, so the expected single message is this case's own.
        MessageRecorder messages;
        AppPref::AppPref_SetPref(kKey, c.source);
        FileInfoMng::InitFileInfoMng();
        const auto lines = syslog.Lines();
        int logged = 0;
        // A line counts only if it begins with the fault and also ends with the position; the
        // comparison's true adds 1.
        for (size_t i = mark; i < lines.size(); ++i)
            logged += lines[i].second.startsWith(QStringLiteral("[err] sender=FInfoMng,msg=標準情報のスクリプト解釈に失敗しました：") + c.fault) &&
                      lines[i].second.endsWith(c.where);
        EXPECT_EQ(logged, 1);
        ASSERT_EQ(messages.Requests().size(), 1u);
        EXPECT_TRUE(messages.Requests()[0].explanation.contains(c.fault));
        EXPECT_TRUE(messages.Requests()[0].explanation.contains(c.where));
        EXPECT_EQ(AppPref::AppPref_GetPref(kKey), c.source);
        EXPECT_EQ(FileInfoMng::FInfoMng_GetDefaultInfo(file), standard);
        // The same fault again is logged, not told again.
        FileInfoMng::FInfoMng_SetDefaultInfoScr(c.source);
        // Still the one message from the start-up, although the same faulty source was just
        // installed a second time.
        EXPECT_EQ(messages.Requests().size(), 1u);
        EXPECT_EQ(FileInfoMng::FInfoMng_GetDefaultInfo(file), standard);
    }
    // The faulty templates must not disturb the format texts, which are asked for separately.
    const FolderItem png = files.MakeFile("p.png", "x");
    EXPECT_TRUE(FileInfoMng::FInfoMng_GetFormatInfoOfF(png).startsWith(QStringLiteral("フォーマット：PNGf\r\r")));
}

// A later template with a fault keeps the one installed before.
TEST_F(FileInfoMngTest, ABadTemplateKeepsTheInstalledOne) {
    // One recorder covers both calls, so the single message also shows that the good template was
    // installed without one.
    MessageRecorder messages;
    FileInfoMng::FInfoMng_SetDefaultInfoScr(QStringLiteral("「名前：」[ファイル名]"));
    FileInfoMng::FInfoMng_SetDefaultInfoScr(QStringLiteral("[ファイル名]abc"));
    EXPECT_EQ(messages.Requests().size(), 1u);
    EXPECT_EQ(FileInfoMng::FInfoMng_GetDefaultInfo(files.MakeFile("n.txt", "x")), QStringLiteral("名前：n.txt"));
}

TEST_F(FileInfoMngTest, AStoredCompiledFormIsInstalledUnchanged) {
    const QString source = QStringLiteral("「サイズ：」[サイズ]を詳しく[改行]");
    // The compiled form is bytes while a preference is text, so it is read as Shift_JIS for
    // storing, and the comparison below uses the same conversion.
    const QByteArray form = TavraScriptFInfoCodeReader(source).GetInterpretedSourceAsText();
    AppPref::AppPref_SetPref(kKey, ShiftJis::ToUnicode(form));
    FileInfoMng::InitFileInfoMng();
    // The detailed size gives only the bytes, without the KB figure, and the line break is a
    // carriage return.
    EXPECT_EQ(FileInfoMng::FInfoMng_GetDefaultInfo(files.MakeFile("f", QByteArray(123456, 'x'))),
              QStringLiteral("サイズ：123456Byte\r"));
    // Start-up must leave the stored form as it is, neither replacing it by the default nor
    // writing it anew.
    EXPECT_EQ(AppPref::AppPref_GetPref(kKey), ShiftJis::ToUnicode(form));
    // A header that is no compiled form's: installed and rejected.
    FileInfoMng::FInfoMng_SetDefaultInfoScr(QStringLiteral("TSCR0100TEXTXXXX00080000"));
    // The result is empty: unlike a faulty source, a rejected form leaves neither the earlier
    // template nor the built-in one in use.
    EXPECT_EQ(FileInfoMng::FInfoMng_GetDefaultInfo(files.MakeFile("g", "x")), QString());
}

TEST_F(FileInfoMngTest, FormatTexts) {
    const QString png = QStringLiteral("GIF形式の後継として策定された画像形式でQuickTimeでサポートされている為ほとんどのMac用ソフトで取り扱えます。但し一部のインターネット環境では利用できない事もあるので注意を要します。GIFと異なりフルカラー画像に利用でき、半透明をサポートします。");
    const QString bmp = QStringLiteral("Windows環境の標準画像形式です。QuickTimeでサポートされている為ほとんどのMac用ソフトでも取り扱えます。圧縮による劣化はありません。");
    EXPECT_EQ(FileInfoMng::FInfoMng_GetFormatInfoOfF(files.MakeFile("a.png", "x")), QStringLiteral("フォーマット：PNGf\r\r") + png);

    // Both types share one description, but the first line repeats the type exactly, including the
    // space that ends "BMP ". Only the file name is trimmed, and having no extension it leaves the
    // type to SetMacType().
    for (const char* type : {"BMP ", "BMPf"}) {
        FolderItem f = files.MakeFile(QStringLiteral("b") + QLatin1String(type).trimmed(), "x");
        ASSERT_TRUE(f.SetMacType(QLatin1String(type)));
        EXPECT_EQ(FileInfoMng::FInfoMng_GetFormatInfoOfF(f), QStringLiteral("フォーマット：") + QLatin1String(type) + QStringLiteral("\r\r") + bmp);
    }
    // An unknown type still gets the heading, with nothing behind it, and a fixed closing text.
    EXPECT_EQ(FileInfoMng::FInfoMng_GetFormatInfoOfF(files.MakeFile("c.xyz", "x")), QStringLiteral("フォーマット：\r\r追加の情報はありません"));
    // Here the content matters too: the width and height in the last line are read from the file,
    // where the files above hold just an "x".
    EXPECT_EQ(FileInfoMng::FInfoMng_GetFormatInfoOfF(files.MakeFile("d.rif", QByteArray::fromHex("52494646" "01E00280"))),
              QStringLiteral("フォーマット：RIFF\r\rCorel社のグラフィックスソフトPainter専用のファイル形式です。このファイルを開くにはPainterが必要です。\r\rサイズ：横 640 縦 480"));
    // Only the beginning and the end are compared. The picture is given no Exif data, so the text
    // must close by saying so.
    const QString jpeg = FileInfoMng::FInfoMng_GetFormatInfoOfF(files.MakeFile("e.jpg", ExifBuilder::Jpeg(QImage(8, 8, QImage::Format_RGB32))));
    EXPECT_TRUE(jpeg.startsWith(QStringLiteral("フォーマット：JPEG\r\rインターネット環境で")));
    EXPECT_TRUE(jpeg.endsWith(QStringLiteral("大切な画像にはTIFFの使用を検討して下さい。\r\rこのファイルはExif情報を持っていません")));
    // A "TIFF" that is none still gets the reader's text of its initial values.
    const QString tiff = FileInfoMng::FInfoMng_GetFormatInfoOfF(files.MakeFile("f.tif", "XXnot a tiff"));
    EXPECT_TRUE(tiff.endsWith(QStringLiteral("画質が劣化します。\r\r　　説明：\r　サイズ：0*0\r　解像度：x 0,y 0 pixcel/\r　色深度：\r圧縮方法：\r　カラー：黒モードモノクロ")));
    // No item and a missing file both give an empty text, without even the heading that an
    // existing file of unknown type gets.
    EXPECT_EQ(FileInfoMng::FInfoMng_GetFormatInfoOfF(FolderItem()), QString());
    EXPECT_EQ(FileInfoMng::FInfoMng_GetFormatInfoOfF(files.Item("missing.png")), QString());
}

}  // namespace
