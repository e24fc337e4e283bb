// The decoders' warnings (libpng's through Qt's image readers) go to the sink once a file, with
// the file the reading thread named, never to the handler before (the terminal); other messages
// still go there.
#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QStringList>

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "framework/DecoderWarnings.h"
#include "support/Sandbox.h"

namespace {

QStringList g_earlier;  // what reached the handler installed before the route
std::mutex g_earlierMutex;

void EarlierHandler(QtMsgType, const QMessageLogContext&, const QString& message) {
    std::lock_guard lock(g_earlierMutex);
    g_earlier << message;
}

// The CRC-32 PNG chunks carry (ISO 3309, reflected, as zlib computes it).
quint32 Crc32(const QByteArray& bytes) {
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k) crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return crc ^ 0xFFFFFFFFu;
}

QByteArray Chunk(const QByteArray& type, const QByteArray& data) {
    QByteArray out;
    const quint32 length = quint32(data.size());
    for (int shift = 24; shift >= 0; shift -= 8) out += char((length >> shift) & 0xFF);
    const QByteArray body = type + data;
    out += body;
    const quint32 crc = Crc32(body);
    for (int shift = 24; shift >= 0; shift -= 8) out += char((crc >> shift) & 0xFF);
    return out;
}

// A good PNG with an iCCP chunk whose profile is no zlib stream: libpng warns and reads on.
QByteArray PngWithBrokenProfile() {
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "PNG"));
    // After the signature (8) and the header chunk (12 + 13).
    const qsizetype afterHeader = 8 + 12 + 13;
    return png.left(afterHeader) + Chunk("iCCP", QByteArray("ICC", 3) + QByteArray(2, '\0') + "not a zlib stream") +
           png.mid(afterHeader);
}

class DecoderWarningsTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_earlier.clear();
        m_before = qInstallMessageHandler(EarlierHandler);
        DecoderWarnings::Install([this](const QString& file, const QString& message) {
            std::lock_guard lock(m_mutex);
            told << file + QLatin1Char('|') + message;
        });
    }
    void TearDown() override {
        DecoderWarnings::Uninstall();
        qInstallMessageHandler(m_before);
    }
    static void Read(const FolderItem& file) {
        QImageReader reader(file.NativePath());
        EXPECT_FALSE(reader.read().isNull()) << reader.errorString().toStdString();
    }
    QStringList Told() {
        std::lock_guard lock(m_mutex);
        return told;
    }

    Sandbox box;
    std::mutex m_mutex;
    QStringList told;

private:
    QtMessageHandler m_before = nullptr;
};

TEST_F(DecoderWarningsTest, EachFilesWarningsReachTheLogOnceAndNeverTheTerminal) {
    const QByteArray bytes = PngWithBrokenProfile();
    const FolderItem first = box.MakeFile(QStringLiteral("first.png"), bytes);
    const FolderItem second = box.MakeFile(QStringLiteral("second.png"), bytes);
    for (int i = 0; i < 3; ++i) {
        const DecoderWarnings::FileScope scope(first);
        Read(first);
    }
    // Another thread, another file; and a scope inside a scope names the inner file.
    std::thread([&] {
        const DecoderWarnings::FileScope outer(first);
        const DecoderWarnings::FileScope inner(second);
        EXPECT_EQ(DecoderWarnings::CurrentFile(), second.NativePath());
        Read(second);
    }).join();
    EXPECT_TRUE(DecoderWarnings::CurrentFile().isEmpty());
    const QStringList lines = Told();
    ASSERT_EQ(lines.size(), 2) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(lines[0].startsWith(first.NativePath() + QLatin1Char('|'))) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral("iCCP"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith(second.NativePath() + QLatin1Char('|'))) << lines[1].toStdString();

    // Without a scope: once for each text.
    for (int i = 0; i < 2; ++i) Read(first);
    EXPECT_EQ(Told().size(), 3);
    EXPECT_TRUE(Told().last().startsWith(QLatin1Char('|')));

    // Nothing of the decoders reached the handler before; the program's own messages still do.
    qWarning("a message of the program's own");
    std::lock_guard lock(g_earlierMutex);
    EXPECT_EQ(g_earlier, QStringList{QStringLiteral("a message of the program's own")});
}

// The decoders that do not speak through Qt's categories (Tell), and the warnings of a reader's
// buffer seeking past its data, belong to the scope's file; outside a scope a buffer's warning is
// the program's own and still reaches the handler before.
TEST_F(DecoderWarningsTest, ToldMessagesAndABuffersWarningsInsideAScopeAreTheFilesOnce) {
    const FolderItem file = box.MakeFile(QStringLiteral("cut.tif"), QByteArray("II*\0", 4));
    QByteArray bytes("four");
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    {
        const DecoderWarnings::FileScope scope(file);
        DecoderWarnings::Tell(QStringLiteral("TIFFReadDirectory: Failed to read directory at offset 18440."));
        DecoderWarnings::Tell(QStringLiteral("another word about the same file"));
        buffer.seek(18440);
    }
    buffer.seek(-1);
    EXPECT_EQ(Told(), QStringList{file.NativePath() + QStringLiteral("|TIFFReadDirectory: Failed to read directory at offset 18440.")});
    std::lock_guard lock(g_earlierMutex);
    ASSERT_EQ(g_earlier.size(), 1) << g_earlier.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(g_earlier[0].startsWith(QStringLiteral("QBuffer::seek"))) << g_earlier[0].toStdString();
}

}  // namespace
