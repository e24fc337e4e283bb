// What the picture readers have to say about a file goes to the debug log, one row for each file
// that gave them something to say, never to the terminal: a folder of pictures misnamed, cut
// short, broken, or not pictures at all, read by every function of the imaging road (header,
// reduced, full, metadata, the thumbnailer's preview) with the program's route of the decoders'
// messages installed, leaves nothing on the process's standard error. The files that Qt's readers
// would fail on by their structure never reach them; libpng's and libtiff's own complaints about
// the rest are caught on their way to the terminal.
#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <vector>

#include "foundation/LogMng.h"
#include "framework/DecoderWarnings.h"
#include "framework/FolderItem.h"
#include "imaging/Imaging.h"
#include "imaging/Thumbnailer.h"
#include "support/CutShortPictures.h"
#include "support/LogRows.h"

namespace {

// The process's standard error into a file while it lives; Text() ends the capture.
class ChatterStderr {
public:
    ChatterStderr() {
        m_file.open();
        std::fflush(stderr);
        m_saved = dup(STDERR_FILENO);
        dup2(m_file.handle(), STDERR_FILENO);
    }
    ~ChatterStderr() { Restore(); }
    QByteArray Text() {
        Restore();
        m_file.seek(0);
        return m_file.readAll();
    }

private:
    void Restore() {
        if (m_saved < 0) return;
        std::fflush(stderr);
        dup2(m_saved, STDERR_FILENO);
        close(m_saved);
        m_saved = -1;
    }
    QTemporaryFile m_file;
    int m_saved = -1;
};

QByteArray ChatterEncoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format)) << format;
    return bytes;
}

QImage ChatterGradient() {
    QImage image(96, 64, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb(x * 2, y * 3, 255 - x));
    return image;
}

struct ChatterCase {
    const char* name;
    QByteArray bytes;
    bool saysSomething;  // the readers have a word about it: one log row naming the file
};

std::vector<ChatterCase> ChatterCases() {
    const QByteArray png = ChatterEncoded(ChatterGradient(), "png");
    const QByteArray jpeg = ChatterEncoded(ChatterGradient(), "jpeg");
    // Qt's TIFF writer puts the directory after the strips: cut, the directory is gone.
    const QByteArray tiff = ChatterEncoded(ChatterGradient(), "tiff");
    QByteArray crc = png;
    crc[8 + 8 + 13] = char(crc[8 + 8 + 13] ^ 0x5A);  // the IHDR chunk's CRC
    QByteArray idat = png;
    idat[idat.indexOf("IDAT") + 10] = char(idat[idat.indexOf("IDAT") + 10] ^ 0x55);  // its data, not its CRC
    // Its compressed data broken under a CRC that matches: only libpng's inflating finds it.
    QByteArray zlibBroken = idat;
    {
        const qsizetype at = zlibBroken.indexOf("IDAT");
        const uint32_t length = uint32_t(uchar(zlibBroken[at - 4])) << 24 | uint32_t(uchar(zlibBroken[at - 3])) << 16 |
                                uint32_t(uchar(zlibBroken[at - 2])) << 8 | uchar(zlibBroken[at - 1]);
        const uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(zlibBroken.constData() + at), uInt(length + 4)));
        for (int i = 0; i < 4; ++i) zlibBroken[at + 4 + qsizetype(length) + i] = char(crc >> (24 - 8 * i));
    }
    const QByteArray cutTiff = cutshort::Tiff();
    return {
        {"picture.png", png, false},
        {"picture.tif", tiff, false},
        {"png-named.tif", png, false},
        {"jpeg-named.png", jpeg, false},
        {"text.jpg", QByteArray("not a picture at all\n").repeated(20), false},
        {"empty.png", QByteArray(), false},
        {"cut.png", png.left(png.size() * 6 / 10), true},
        {"cut-before-iend.png", png.chopped(12), true},
        {"crc.png", crc, true},
        {"idat-crc.png", idat, true},
        {"idat-zlib.png", zlibBroken, true},
        {"cut-directory.tif", tiff.left(tiff.size() - 40), true},
        {"cut-strips.tif", cutTiff.left(cutTiff.size() * 6 / 10), true},
    };
}

class DecoderChatterTest : public ::testing::Test {
protected:
    void SetUp() override { LogMng::TakeDecoderWarnings(); }
    void TearDown() override { DecoderWarnings::Uninstall(); }
};

TEST_F(DecoderChatterTest, EveryReadingOfABadFileLeavesOneLogRowAndNothingOnTheTerminal) {
    LogRows log;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::vector<ChatterCase> cases = ChatterCases();
    for (const ChatterCase& c : cases) {
        QFile f(dir.filePath(QString::fromLatin1(c.name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
    }
    QByteArray terminal;
    {
        ChatterStderr capture;
        for (const ChatterCase& c : cases) {
            const FolderItem file(dir.filePath(QString::fromLatin1(c.name)));
            (void)Imaging::Header(file, DecodeLimits{});
            Imaging::Request reduced;
            reduced.box = QSize(32, 32);
            (void)Imaging::Reduced(file, reduced, DecodeLimits{});
            (void)Imaging::Full(file, Imaging::Request{}, DecodeLimits{});
            (void)Imaging::Metadata(file);
            (void)Thumbnailer::Preview(file, 40, 40, true);
        }
        terminal = capture.Text();
    }
    EXPECT_TRUE(terminal.isEmpty()) << terminal.toStdString();

    const QStringList rows = log.Rows(QStringLiteral("ImageDecoder"));
    for (const ChatterCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = FolderItem(dir.filePath(QString::fromLatin1(c.name))).NativePath();
        int naming = 0;
        for (const QString& row : rows)
            if (row.startsWith(path + QStringLiteral(" : "))) ++naming;
        EXPECT_EQ(naming, c.saysSomething ? 1 : 0) << rows.join(QLatin1Char('\n')).toStdString();
    }
}

// The pictures the checks refuse before Qt's readers are the ones those readers fail on; a whole
// TIFF keeps its frame count (asked before its size).
TEST_F(DecoderChatterTest, RefusedFilesAreDamagedAndWholeOnesStillRead) {
    LogRows log;
    QTemporaryDir dir;
    for (const ChatterCase& c : ChatterCases()) {
        QFile f(dir.filePath(QString::fromLatin1(c.name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        const FolderItem file(f.fileName());
        const Imaging::Decoded full = Imaging::Full(file, Imaging::Request{}, DecodeLimits{});
        const bool picture = !c.saysSomething && !c.bytes.isEmpty() && !c.bytes.startsWith("not");
        EXPECT_EQ(full.status == Imaging::Status::Ok, picture) << c.name << " " << Imaging::StatusText(full.status);
        if (picture) {
            EXPECT_EQ(full.image.size(), ChatterGradient().size()) << c.name;
            EXPECT_EQ(Imaging::Header(file, DecodeLimits{}).frames, 1) << c.name;
        }
    }
}

}  // namespace
