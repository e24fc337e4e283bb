/*
 * Checks how a thumbnail is found for a file: from the desktop's thumbnail cache, through the
 * QuickLook-style call that also makes previews of pictures, and from a file URL turned into a
 * local path. The fixture builds a cache folder and one file that is no picture, then Cache puts a
 * PNG where a lookup for that file would search. Its URI and time are passed in, so a test can
 * store a matching, stale or foreign entry under the same name. Objects from the CF calls are
 * released by the test.
 */
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QCryptographicHash>

#include <gtest/gtest.h>

#include "ExifBuilder.h"
#include "ThumbnailFiles.h"
#include "framework/FolderItem.h"
#include "imaging/QuickLookThumbnail.h"
#include "platform/CFTypes.h"
#include "platform/CGImage.h"
#include "platform/OSLib.h"
#include "support/ScopedEnv.h"

namespace {

// A desktop thumbnail cache ("thumbnails" with its size folders) and a file that is no picture.
class DesktopThumbnailCache : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // Only the path is set here; the folders appear when Cache first writes into them.
        cache = dir.filePath(QStringLiteral("cache/thumbnails"));
        // The space and the accented letter have to be percent-encoded in the URI, and the cache
        // name is a hash of that text, so a lookup that encodes them differently finds nothing.
        file = ThumbnailFiles::Write(dir, QStringLiteral("song café.ogg"), QByteArray(2048, '\x01'));
        // The cache records modification times in whole seconds, so the nanoseconds are cut off by
        // the division.
        mtime = QString::number(file.Info()->modifiedNs / 1000000000);
    }
    // A cached thumbnail of the file, side x side/2, in that size folder, with the two text chunks
    // the desktop writes (added by hand: Qt's writer cuts a key at its first colon).
    void Cache(const char* level, int side, const QString& uri, const QString& modified) {
        QDir().mkpath(cache + QLatin1Char('/') + QLatin1String(level));
        QImage image(side, side / 2, QImage::Format_ARGB32);
        image.fill(QColor(10, 120, 200));
        QByteArray png;
        QBuffer buffer(&png);
        ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
        ASSERT_TRUE(image.save(&buffer, "png"));
        // A tEXt chunk holds its key, one zero byte and then the text. Both chunks must stand
        // before the chunk that ends the PNG.
        png = ExifBuilder::PngBeforeEnd(png, ExifBuilder::PngChunk("tEXt", "Thumb::URI" + QByteArray(1, '\0') + uri.toLatin1()) +
                                                 ExifBuilder::PngChunk("tEXt", "Thumb::MTime" + QByteArray(1, '\0') + modified.toLatin1()));
        // The name comes from the fixture's own file even when another URI was passed for the text
        // chunk. A foreign entry thus lies exactly where the lookup searches, and only its text
        // gives it away.
        QFile out(cache + QLatin1Char('/') + QLatin1String(level) + QLatin1Char('/') + Name());
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(png);
    }
    QString Uri() const { return FolderItemURLPath(file); }
    // The desktop's naming rule: the MD5 of the URI as 32 lower-case hex digits, then ".png".
    QString Name() const {
        return QString::fromLatin1(QCryptographicHash::hash(Uri().toLatin1(), QCryptographicHash::Md5).toHex()) +
               QStringLiteral(".png");
    }

    QTemporaryDir dir;
    QString cache;
    FolderItem file;
    QString mtime;
};

TEST_F(DesktopThumbnailCache, TheFittingSizeIsTakenWhenItsURLAndTimeMatch) {
    Cache("normal", 128, Uri(), mtime);
    Cache("large", 256, Uri(), mtime);
    struct Case {
        int size;
        QSize want;
    };
    // A request takes the smallest stored size that covers it: 100 is served from 128 x 64 and
    // reduced to 100 x 50, while 200 needs the 256 x 128 one. For 600 neither is enough, and the
    // larger is given unchanged.
    const std::vector<Case> cases = {
        {100, QSize(100, 50)},   // from "normal", scaled down
        {128, QSize(128, 64)},   // "normal" as it is
        {200, QSize(200, 100)},  // from "large"
        {600, QSize(256, 128)},  // the largest there is, never enlarged
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        EXPECT_EQ(OSLib::CachedDesktopThumbnail(file, c.size, cache).size(), c.want);
    }
}

TEST_F(DesktopThumbnailCache, AStaleOrForeignThumbnailIsNotTaken) {
    Cache("normal", 128, Uri(), QString::number(mtime.toLongLong() - 5));
    EXPECT_TRUE(OSLib::CachedDesktopThumbnail(file, 64, cache).isNull()) << "older than the file";
    Cache("normal", 128, QStringLiteral("file:///elsewhere.ogg"), mtime);
    EXPECT_TRUE(OSLib::CachedDesktopThumbnail(file, 64, cache).isNull()) << "another file's";
    // The same size and place as the two refused entries, now with matching text, which shows that
    // the text alone caused the refusals.
    Cache("normal", 128, Uri(), mtime);
    EXPECT_FALSE(OSLib::CachedDesktopThumbnail(file, 64, cache).isNull());
    EXPECT_TRUE(OSLib::CachedDesktopThumbnail(FolderItem(dir.path()), 64, cache).isNull()) << "a folder";
}

TEST_F(DesktopThumbnailCache, TheThumbnailCallTakesPicturesFirstThenTheUsersCache) {
    ScopedEnv env;
    // The fixture's cache is the thumbnails folder below this one, so the call finds it through
    // the environment without being given a path.
    env.Set("XDG_CACHE_HOME", dir.filePath(QStringLiteral("cache")));
    Cache("normal", 128, Uri(), mtime);
    const FolderItem picture = ThumbnailFiles::Write(dir, QStringLiteral("p.jpg"),
                                                     ThumbnailFiles::JpegBytes(ThumbnailFiles::QuadrantPicture(300, 150), false));
    struct Case {
        const char* what;
        FolderItem item;
        OSLib::CGSize size;
        QSize want;
    };
    // The 300 x 150 picture keeps its 2:1 shape: in a box 300 wide and 40 high the height decides,
    // giving 80 x 40. The file that is no picture can only be answered from its 128 x 64 cache
    // entry, reduced to 64 x 32.
    const std::vector<Case> cases = {
        {"a picture", picture, {60, 60}, QSize(60, 30)},
        {"a picture in a wide box", picture, {300, 40}, QSize(80, 40)},
        {"another file from the cache", file, {64, 64}, QSize(64, 32)},
        {"size below 1", picture, {0.5f, 60}, QSize()},
        {"a missing file", FolderItem(dir.filePath(QStringLiteral("none.jpg"))), {60, 60}, QSize()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CFURL* url = CFURLCreateFromFolderItem(c.item);
        CGImage* image = OSLib::QLThumbnailImageCreate(nullptr, url, c.size, nullptr);
        OSLib::CFRelease(url);
        // No image is expressed as a default QSize, which is also what the failing cases want.
        EXPECT_EQ(image ? image->Image().size() : QSize(), c.want);
        if (image) OSLib::CFRelease(image);
    }
    EXPECT_EQ(OSLib::QLThumbnailImageCreate(nullptr, nullptr, {60, 60}, nullptr), nullptr);
}

TEST(LocalFileOfURL, FileURLsGiveTheirPathBytes) {
    struct Case {
        QString url;
        QByteArray path;  // empty: no item
    };
    // An empty host and localhost both mean this machine; another host or scheme gives no item.
    // Query and fragment are dropped. The bytes FF FE are not valid UTF-8, so paths are compared
    // as bytes, and an encoded zero is refused because it would end a path early.
    const std::vector<Case> cases = {
        {QStringLiteral("file:///tmp/a%20b.jpg"), "/tmp/a b.jpg"},
        {QStringLiteral("file://localhost/tmp/x.png"), "/tmp/x.png"},
        {QStringLiteral("file:///tmp/%FF%FE.jpg"), "/tmp/\xff\xfe.jpg"},
        {QStringLiteral("file:///tmp/q.jpg?x=1#f"), "/tmp/q.jpg"},
        {QStringLiteral("file://server/share/a.jpg"), ""},
        {QStringLiteral("http://example.com/a.jpg"), ""},
        {QStringLiteral("file:///tmp/nul%00.jpg"), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        auto* text = new CFString(c.url);
        CFURL* url = CFURLCreateWithString(text);
        // The test's own reference to the text is given up as soon as the URL has been made from
        // it.
        OSLib::CFRelease(text);
        const FolderItem item = OSLib::LocalFileOfURL(url);
        EXPECT_EQ(item.IsNull() ? QByteArray() : item.NativePathBytes(), c.path);
        if (url) OSLib::CFRelease(url);
    }
}

}  // namespace
