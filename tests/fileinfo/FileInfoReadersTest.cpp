// The format information readers (TIFF, Exif, RIFF) on blocks built here: byte orders, value
// forms, the texts, the picture's own directory winning, and damaged or hostile files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QImage>
#include <QtEndian>

#include "ExifBuilder.h"
#include "fileinfo/ByteReader.h"
#include "fileinfo/ExifReader.h"
#include "fileinfo/FileFormatInfoReader.h"
#include "fileinfo/TIFFReader.h"
#include "support/Sandbox.h"

namespace {

using namespace ExifBuilder;

// Runs the reader over bytes in memory, so most tests here need no file on disk.
std::unique_ptr<TIFFReader> ReadTiff(const QByteArray& bytes) { return FileFormatInfoReader::MakeFromBytes<TIFFReader>(bytes); }
std::unique_ptr<ExifReader> ReadExif(const QByteArray& bytes) { return FileFormatInfoReader::MakeFromBytes<ExifReader>(bytes); }

// Puts the TIFF block into a real 16 by 16 JPEG. The reader must first find the Exif segment, as
// it would in a camera's file.
QByteArray Photo(const Tiff& t) { return JpegWithExif(QImage(16, 16, QImage::Format_RGB32), Build(t)); }

// The same JPEG with a JFIF APP0 segment before its Exif APP1.
QByteArray WithJfifFirst(const QByteArray& jpeg) {
    // The segment goes right after the two-byte start marker. Its length field 0x0010 = 16 counts
    // itself but not the FFE0 marker, which makes 18 bytes in all. A wrong length would send a
    // walk over the segments to the wrong place.
    return jpeg.left(2) + QByteArray::fromHex("FFE000104A46494600010100000100010000") + jpeg.mid(2);
}

// The parameter changes nothing but the byte order, so two photos made here differ in encoding and
// not in meaning.
Tiff Camera(bool big) {
    Tiff t;
    t.bigEndian = big;
    t.ifd0 = {Ascii(270, "A view"), Ascii(271, "Can"), Ascii(272, "Model X"), Rational(282, 72, 1), Rational(283, 72, 1),
              Short(296, 2), Ascii(306, "2024:03:05 14:07:09"), Ascii(33432, "me")};
    // Several values are chosen to show a conversion. The shutter value 7/1 is an exponent and
    // reads as 1/2^7 = 1/128, apart from the exposure time 1/125. Focal length 58/10 and distance
    // 35/10 lose their fraction and read as 5 mm and 3 m, while the F number stays the fraction
    // 28/10.
    t.exif = {Rational(33434, 1, 125), Rational(33437, 28, 10), Short(34850, 3), Short(34855, 400),
              Rational(37377, 7, 1), Rational(37382, 35, 10), Short(37385, 1), Rational(37386, 58, 10),
              Long(40962, 4000), Long(40963, 3000)};
    return t;
}

TEST(ExifReaderTest, BothByteOrdersGiveTheSameText) {
    const auto little = ReadExif(Photo(Camera(false)));
    const auto big = ReadExif(Photo(Camera(true)));
    ASSERT_TRUE(little->IsExifFormat());
    EXPECT_EQ(little->GetFormatedInfoAsString(), big->GetFormatedInfoAsString());
    const QStringList lines = little->GetFormatedInfoAsString().split(QLatin1Char('\r'));
    // The date line is put in as its own expected value, so the list comparison covers the other
    // lines. Its beginning and end are checked separately below, and what stands between them is
    // left open.
    const QStringList expected = {
        "　　　説明：A view", "　メーカー：Can", "　　　機種：Model X", lines[3], "　著作情報：me", "",
        "　　解像度：x 72,y 72 pixcel / inch", "　　サイズ：4000 * 3000", "", "　露光時間：1/125", "　露光手法：絞り優先",
        "フラッシュ：発光", "　　　Ｆ値：28/10", "　焦点距離：5 mm", "ＩＳＯ感度：400", "シャッター：1/128", "被写体距離：3 m", ""};
    EXPECT_EQ(lines, expected);
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("　撮影日時：2024年3月5日"))) << lines[3].toStdString();
    EXPECT_TRUE(lines[3].endsWith(QStringLiteral("_14:07:09")));
    // IFD0 with the Exif pointer (9 entries) and the Exif directory (10).
    EXPECT_EQ(little->ExifInfoCount(), 19);
}

TEST(ExifReaderTest, TheApp1AfterAJfifSegmentIsRead) {
    // The reader has to step over APP0 to reach the Exif segment. One that looked just behind the
    // start marker would find JFIF and report no Exif.
    const auto reader = ReadExif(WithJfifFirst(Photo(Camera(false))));
    EXPECT_TRUE(reader->IsExifFormat());
    EXPECT_EQ(reader->Make, QStringLiteral("Can"));
    EXPECT_EQ(reader->ISOSpeedRatings, 400);
}

TEST(ExifReaderTest, ThePicturesOwnDirectoryWinsOverTheThumbnails) {
    Tiff t;
    // The resolution appears in both directories with different values, 72 here and 180 in the
    // thumbnail's, so the result shows which one was taken. The unit is left out here on purpose.
    t.ifd0 = {Rational(282, 72, 1), Rational(283, 72, 1)};
    t.ifd1 = {Rational(282, 180, 1), Rational(283, 180, 1), Short(296, 2), Short(259, 6)};
    t.exif = {Long(40962, 640)};
    t.thumbnail = QByteArray(64, 'T');
    const auto reader = ReadExif(Photo(t));
    EXPECT_EQ(reader->XResolution, 72);
    EXPECT_EQ(reader->YResolution, 72);
    EXPECT_EQ(reader->ResolutionUnit, QStringLiteral("inch"));  // IFD0 lacks it: the thumbnail's fills in
    EXPECT_EQ(reader->ExifImageWidth, 640);
}

TEST(ExifReaderTest, ValueFormsAndEmptyItems) {
    Tiff t;
    // With its closing NUL "Abc" is 4 bytes and fits in the entry itself, whereas "Abcde" needs 6
    // and is stored elsewhere through an offset. The line break in the description has to go,
    // because '\r' separates the lines of the finished text.
    t.ifd0 = {Ascii(271, "Abc"), Ascii(272, "Abcde"), Ascii(270, "one\r\ntwo")};
    // Neither value has a text of its own, so the labels stay with nothing behind them.
    t.exif = {Short(34850, 9), Short(37385, 16)};
    const auto reader = ReadExif(Photo(t));
    EXPECT_EQ(reader->Make, QStringLiteral("Abc"));
    const QString text = reader->GetFormatedInfoAsString();
    EXPECT_TRUE(text.contains(QStringLiteral("　　　機種：Abcde\r")));
    EXPECT_TRUE(text.contains(QStringLiteral("　　　説明：onetwo\r")));
    EXPECT_TRUE(text.contains(QStringLiteral("\r　露光手法：\rフラッシュ：\r")));
    // A missing date drops its whole line. Other missing items keep their label, with an empty
    // text or a 0.
    EXPECT_FALSE(text.contains(QStringLiteral("撮影日時")));
    EXPECT_TRUE(text.contains(QStringLiteral("　　解像度：x 0,y 0 pixcel / \r　　サイズ：0 * 0\r\r")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("　焦点距離：0 mm\rＩＳＯ感度：0\rシャッター：\r被写体距離：0 m\r")));
    // A NUL that closes a stored string must not reach the text.
    EXPECT_FALSE(text.contains(QChar(0)));
}

TEST(ExifReaderTest, FilesWithoutExif) {
    // The cases are a valid JPEG without Exif, one that ends directly after its APP1 marker and so
    // has no length to read, no bytes at all, and plain text. All must give the same sentence and
    // a count of 0.
    for (const QByteArray& bytes : {Jpeg(QImage(8, 8, QImage::Format_RGB32)), QByteArray("\xFF\xD8\xFF\xE1", 4), QByteArray(),
                                    QByteArray("not a picture at all")}) {
        const auto reader = ReadExif(bytes);
        EXPECT_FALSE(reader->IsExifFormat());
        EXPECT_EQ(reader->ExifInfoCount(), 0);
        EXPECT_EQ(reader->GetFormatedInfoAsString(), QStringLiteral("このファイルはExif情報を持っていません"));
    }
}

// A named pipe that carries a picture's name is no file to read: the readers answer at once, as
// for a file without Exif, instead of waiting for a writer that never comes.
TEST(ExifReaderTest, ANamedPipeCalledLikeAPictureIsAnsweredAtOnce) {
    Sandbox sandbox;
    const QByteArray path = sandbox.PathBytes(QStringLiteral("x.jpg"));
    // Opening a pipe for reading normally blocks until some process opens it for writing. Nothing
    // does so here, so a reader that opened it that way would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo(path.constData(), 0600), 0);
    const FolderItem pipe = sandbox.Item(QStringLiteral("x.jpg"));
    ByteReader bytes(pipe);
    EXPECT_FALSE(bytes.IsOpen());
    EXPECT_EQ(bytes.Size(), 0u);
    const auto exif = FileFormatInfoReader::Make<ExifReader>(pipe);
    EXPECT_FALSE(exif->IsExifFormat());
    // Zero bytes read shows that the pipe was refused, and not opened and found empty.
    EXPECT_EQ(exif->BytesRead(), 0u);
    const auto tiff = FileFormatInfoReader::Make<TIFFReader>(sandbox.Item(QStringLiteral("x.jpg")));
    EXPECT_EQ(tiff->BytesRead(), 0u);
}

TEST(ExifReaderTest, ZeroDenominatorsAndHostileOffsetsReadAsZero) {
    Tiff t;
    // The model entry claims 0x7FFFFFFF characters but has 8 bytes of data, so the count cannot be
    // used as the size of a read.
    t.ifd0 = {Rational(282, 72, 0), {272, 2, 0x7FFFFFFF, {}, QByteArray(8, 'x')}};
    t.exif = {Rational(37386, 5, 0), Rational(37377, 0, 0)};
    const auto reader = ReadExif(Photo(t));
    EXPECT_TRUE(reader->IsExifFormat());
    EXPECT_EQ(reader->XResolution, 0);
    EXPECT_EQ(reader->FocalLength, 0);
    // The exponent 0/0 reads as 0, and 2^0 = 1 gives "1/1". This differs from a missing entry,
    // whose shutter text is empty.
    EXPECT_EQ(reader->ShutterSpeedValue, QStringLiteral("1/1"));
    // Bounds the text at 65536 characters, however large the count in the entry is.
    EXPECT_LE(reader->Model.size(), 64 * 1024);
}

// A little-endian TIFF whose directories are written by hand: each {entries, next}.
QByteArray HandTiff(const std::vector<std::pair<std::vector<std::array<uint32_t, 4>>, uint32_t>>& ifds, uint32_t first = 8) {
    // Directories follow the 8-byte header without gaps. One with n entries takes 2 + 12n + 4
    // bytes, so after a single entry the next starts at 8 + 18 = 26. Neither `first` nor a `next`
    // is checked against this layout, which lets a test point them anywhere.
    QByteArray out("II*\0", 4);
    auto put32 = [&out](uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); };
    auto put16 = [&out](uint16_t v) { out.append(reinterpret_cast<const char*>(&v), 2); };
    put32(first);
    for (const auto& [entries, next] : ifds) {
        put16(uint16_t(entries.size()));
        // The four numbers are tag, type, count, and then the value itself or the offset where it
        // is stored.
        for (const auto& e : entries) {
            put16(uint16_t(e[0]));
            put16(uint16_t(e[1]));
            put32(e[2]);
            put32(e[3]);
        }
        put32(next);
    }
    return out;
}

TEST(TIFFReaderTest, BothByteOrdersAndValueForms) {
    Tiff t;
    // The x resolution 144/2 must be divided out to 72. Four samples of 8 bits give a count of 4,
    // but the depth text lists three of them.
    t.ifd0 = {Short(256, 640), Long(257, 480), Shorts(258, {8, 8, 8, 8}), Short(259, 5), Short(262, 2),
              Ascii(270, "Twenty letters here."), Rational(282, 144, 2), Rational(283, 300, 1), Short(296, 2),
              Ascii(306, "2024:03:05 14:07:09")};
    const auto little = ReadTiff(Build(t));
    t.bigEndian = true;
    const auto big = ReadTiff(Build(t));
    EXPECT_TRUE(little->Enable);
    EXPECT_EQ(little->GetFormatedInfoAsString(), big->GetFormatedInfoAsString());
    const QStringList lines = big->GetFormatedInfoAsString().split(QLatin1Char('\r'));
    // Seven lines, because this file has a date; without one the text has six.
    ASSERT_EQ(lines.size(), 7);
    EXPECT_EQ(lines[0], QStringLiteral("　　説明：Twenty letters here."));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("作成日時：2024年3月5日")));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(" 14:07:09")));
    EXPECT_EQ(lines.mid(2), (QStringList{"　サイズ：640*480", "　解像度：x 72,y 300 pixcel/inch", "　色深度：8,8,8",
                                         "圧縮方法：LZW", "　カラー：RGBダイレクトカラ"}));
    EXPECT_EQ(big->SamplesPerPixel, 4);
    // The field keeps the closing NUL, which the text line above does not show.
    EXPECT_EQ(big->ImageDescription, QByteArray("Twenty letters here.\0", 21));
}

TEST(TIFFReaderTest, SamplesShortTextsAndNames) {
    struct Case {
        std::vector<Entry> entries;
        QString depth;
        int samples;
        int width;
    };
    // Covers the three shapes of the depth text. One sample gives "8"; three give all values; two
    // give just the first, "16", while the sample count is still 2. The width 40000 lies above
    // 32767 and would turn negative if the 16 bits were read as signed.
    const std::vector<Case> cases = {
        {{Short(258, 8), Short(256, 40000)}, "8", 1, 40000},
        {{Shorts(258, {8, 8, 8})}, "8,8,8", 3, 0},
        {{Shorts(258, {16, 8})}, "16", 2, 0},
    };
    for (const Case& c : cases) {
        Tiff t;
        t.ifd0 = c.entries;
        const auto reader = ReadTiff(Build(t));
        EXPECT_EQ(reader->BitsPerSample, c.depth);
        EXPECT_EQ(reader->SamplesPerPixel, c.samples);
        EXPECT_EQ(reader->ImageWidth, c.width);
    }
    Tiff t;
    t.ifd0 = {Ascii(270, "ab"), Short(259, 32773)};
    const auto reader = ReadTiff(Build(t));
    // Three bytes with the NUL fit inside the entry, so the text is read from the entry and not
    // from an offset.
    EXPECT_EQ(reader->ImageDescription, QByteArray("ab\0", 3));
    const QStringList lines = reader->GetFormatedInfoAsString().split(QLatin1Char('\r'));
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[0], QStringLiteral("　　説明：ab"));
    EXPECT_EQ(lines[1], QStringLiteral("　サイズ：0*0"));
    EXPECT_EQ(lines[3], QStringLiteral("　色深度："));
    EXPECT_EQ(lines[4], QStringLiteral("圧縮方法：ITU-T Group3"));
    EXPECT_EQ(lines[5], QStringLiteral("　カラー：黒モードモノクロ"));
    // Type 3 is a 16-bit value. Compression 9 has no name here, so the label stands alone.
    EXPECT_EQ(ReadTiff(HandTiff({{{{259, 3, 1, 9}}, 0}}))->GetFormatedInfoAsString().split('\r')[4], QStringLiteral("圧縮方法："));
}

TEST(TIFFReaderTest, TheFirstDirectoryWinsAndLaterOnesFillIn) {
    // IFD0: width 640, IFD1 (a reduced image): width 160 and a description.
    const QByteArray file = HandTiff({{{{256, 4, 1, 640}}, 26}, {{{256, 4, 1, 160}, {270, 2, 3, 0x6869}}, 0}});
    const auto reader = ReadTiff(file);
    EXPECT_EQ(reader->ImageWidth, 640);
    EXPECT_EQ(reader->ImageDescription, QByteArray("ih\0", 3));
}

TEST(TIFFReaderTest, HostileDirectoriesEndTheWalk) {
    // A directory linking to itself, a count far past the file, an offset past the end, no IFD.
    const auto cycle = ReadTiff(HandTiff({{{{256, 4, 1, 7}}, 8}}));
    EXPECT_TRUE(cycle->Enable);
    EXPECT_EQ(cycle->ImageWidth, 7);
    QByteArray huge = HandTiff({{{{256, 4, 1, 9}}, 0}});
    // Bytes 8 and 9 are the entry count, which now says 65535 in a file with room for one entry.
    huge[8] = char(0xFF);
    huge[9] = char(0xFF);
    EXPECT_TRUE(ReadTiff(huge)->Enable);
    EXPECT_EQ(ReadTiff(HandTiff({}, 0xFFFFFFF0))->ImageWidth, 0);
    // A first offset of 0 means there is no directory. The header alone makes the reader enabled,
    // and the text is made of the initial values, without a date line.
    const auto none = ReadTiff(HandTiff({}, 0));
    EXPECT_TRUE(none->Enable);
    EXPECT_EQ(none->GetFormatedInfoAsString().split('\r').size(), 6);
    // Resolution with a zero denominator; a date past the end of the file.
    const auto odd = ReadTiff(HandTiff({{{{282, 5, 1, 0x7FFFFF00}, {306, 2, 20, 0x7FFFFFF0}}, 0}}));
    EXPECT_EQ(odd->XResolusion, 0);
    ASSERT_TRUE(odd->DateTime.has_value());
    EXPECT_EQ(odd->DateTime->year, 0);
    const auto notTiff = ReadTiff("PK\3\4 something");
    EXPECT_FALSE(notTiff->Enable);
}

TEST(RIFFReaderTest, CanvasSizeAndShortFiles) {
    const auto r = FileFormatInfoReader::MakeFromBytes<RIFFReader>(QByteArray::fromHex("5249464601E00280"));
    EXPECT_EQ(r->CanvasHeight, 480);
    EXPECT_EQ(r->CanvasWidth, 640);
    EXPECT_EQ(r->GetFormatedInfoAsString(), QStringLiteral("サイズ：横 640 縦 480"));
    // The file ends after 6 bytes. The height is complete and kept, and the width stays 0.
    const auto cut = FileFormatInfoReader::MakeFromBytes<RIFFReader>(QByteArray::fromHex("524946460102"));
    EXPECT_EQ(cut->CanvasHeight, 0x0102);
    EXPECT_EQ(cut->CanvasWidth, 0);
    EXPECT_EQ(FileFormatInfoReader::Make<RIFFReader>(FolderItem())->GetFormatedInfoAsString(), QStringLiteral("サイズ：横 0 縦 0"));
    Sandbox box;
    const FolderItem file = box.MakeFile("p.rif", QByteArray::fromHex("5249464601E00280"));
    // Each call makes a new reader, and a second one over the same file has to give the same text.
    EXPECT_EQ(FileFormatInfoReader::Make<RIFFReader>(file)->GetFormatedInfoAsString(),
              FileFormatInfoReader::Make<RIFFReader>(file)->GetFormatedInfoAsString());
    EXPECT_EQ(FileFormatInfoReader::Make<RIFFReader>(box.Item("missing.rif"))->CanvasWidth, 0);
    // The base reads nothing and says nothing.
    EXPECT_EQ(FileFormatInfoReader::Make<FileFormatInfoReader>(file)->GetFormatedInfoAsString(), QString());
}

TEST(TIFFReaderTest, ADirectoryPastOneMebibyteIsRead) {
    Sandbox box;
    QByteArray file("II*\0", 4);
    const uint32_t at = 3 * 1024 * 1024;
    file.append(reinterpret_cast<const char*>(&at), 4);
    // The 8-byte header plus this padding puts the directory at exactly 3145728. The hand-made
    // TIFF's own header is dropped with mid(8), and its directory can be moved because it holds
    // its one value in the entry and links to nothing.
    file.append(QByteArray(at - 8, '\0'));
    file += HandTiff({{{{256, 4, 1, 5000}}, 0}}).mid(8);
    const auto reader = FileFormatInfoReader::Make<TIFFReader>(box.MakeFile("far.tif", file));
    EXPECT_EQ(reader->ImageWidth, 5000);
    // The file is over 3 MiB, so this limit holds only if the reader jumps to the offset instead
    // of reading up to it.
    EXPECT_LT(reader->BytesRead(), 64u * 1024);
}

}  // namespace
