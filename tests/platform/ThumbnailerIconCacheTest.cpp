// Type icons are drawn once per type and size: later calls share that image, which is what a
// fresh draw makes, and no kind of entry (folder, special file, link, missing file) takes
// another kind's icon.
#include <gtest/gtest.h>

#include <QIcon>
#include <QImage>
#include <QStringList>

#include <utility>
#include <vector>

#include "ThumbnailFiles.h"
#include "framework/FolderItem.h"
#include "platform/Thumbnailer.h"
#include "support/Sandbox.h"

namespace {

// Every test here runs against a cache that is emptied before and after it, so an equal or changed
// cache key comes from the test's own calls and not from icons another test left behind.
class ThumbnailerIconCacheFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Thumbnailer::ForgetIcons();
        box.MakeFile(QStringLiteral("a.png"), ThumbnailFiles::PngBytes(ThumbnailFiles::QuadrantPicture(8, 8)));
        box.MakeFile(QStringLiteral("b.png"), ThumbnailFiles::PngBytes(ThumbnailFiles::QuadrantPicture(12, 6)));
        box.MakeFile(QStringLiteral("a.txt"), "words\n");
        box.MakeFolder(QStringLiteral("sub"));
        box.MakeSocket(QStringLiteral("sock"));
        // The link points at a picture, so an icon chosen by following the link can be told from
        // one chosen for the link itself.
        box.MakeLink(QStringLiteral("link.png"), box.Path(QStringLiteral("a.png")));
    }
    void TearDown() override { Thumbnailer::ForgetIcons(); }

    Sandbox box;
};

TEST_F(ThumbnailerIconCacheFixture, EachKindAndSizeIsDrawnOnceAndMatchesAFreshDraw) {
    // The last name is never created in the sandbox and stands for the missing file.
    const std::vector<QString> names = {QStringLiteral("a.png"),  QStringLiteral("a.txt"),
                                        QStringLiteral("sub"),    QStringLiteral("sock"),
                                        QStringLiteral("link.png"), QStringLiteral("nowhere.jpg")};
    for (const int size : {16, 32, 48}) {
        // These images stay alive past the ForgetIcons call, so the later draws can be compared
        // with them in both key and pixels.
        std::vector<QImage> first;
        for (const QString& name : names) {
            SCOPED_TRACE(name.toStdString() + " @" + std::to_string(size));
            const QImage a = Thumbnailer::Icon(box.Item(name), size);
            ASSERT_EQ(a.size(), QSize(size, size));
            EXPECT_EQ(a.format(), QImage::Format_ARGB32);
            // Copies of a QImage share their cache key, while a second draw would get a new one
            // even with equal pixels. Equal keys therefore prove that the second call was served
            // from the cache.
            EXPECT_EQ(Thumbnailer::Icon(box.Item(name), size).cacheKey(), a.cacheKey());
            first.push_back(a);
        }
        Thumbnailer::ForgetIcons();
        for (size_t i = 0; i < names.size(); ++i) {
            SCOPED_TRACE(names[i].toStdString() + " @" + std::to_string(size));
            const QImage fresh = Thumbnailer::Icon(box.Item(names[i]), size);
            // The new key shows that the icon really was drawn again, and the comparison after it
            // looks at the pixels, which must not depend on whether the cache was filled.
            EXPECT_NE(fresh.cacheKey(), first[i].cacheKey());
            EXPECT_EQ(fresh, first[i]);
        }
    }
}

// A theme of its own with one colour per type: the machine's theme may draw several types with
// the same generic file icon, which would hide one type taking another's icon.
class ThumbnailerIconThemeFixture : public ThumbnailerIconCacheFixture {
protected:
    // The base fixture makes the sandbox files first. The theme's files are then written before
    // the theme is selected, so its index is there when Qt looks it up.
    void SetUp() override {
        ThumbnailerIconCacheFixture::SetUp();
        // The one directory is scalable from 1 to 512, so its 32 pixel pictures also serve the
        // requests for 48 pixels.
        box.MakeFile(QStringLiteral("icons/tavra-probe/index.theme"),
                     "[Icon Theme]\nName=tavra-probe\nDirectories=32x32/mimetypes\n\n"
                     "[32x32/mimetypes]\nSize=32\nType=Scalable\nMinSize=1\nMaxSize=512\n");
        for (const auto& [name, colour] : {std::pair{"image-png", Qt::red}, std::pair{"text-plain", Qt::blue}}) {
            QImage icon(32, 32, QImage::Format_ARGB32);
            icon.fill(colour);
            box.MakeFile(QStringLiteral("icons/tavra-probe/32x32/mimetypes/%1.png").arg(QLatin1String(name)),
                         ThumbnailFiles::PngBytes(icon));
        }
        // The search paths and the theme name belong to the whole application, so they are kept
        // here for TearDown to put back.
        m_paths = QIcon::themeSearchPaths();
        m_theme = QIcon::themeName();
        // The sandbox folder goes in front of the former paths, which stay so that other themes
        // can still be found.
        QIcon::setThemeSearchPaths(QStringList{box.Path(QStringLiteral("icons"))} + m_paths);
        QIcon::setThemeName(QStringLiteral("tavra-probe"));
    }
    // The theme is put back before the base fixture empties the cache, so that no icon drawn from
    // the probe theme outlives the test.
    void TearDown() override {
        QIcon::setThemeName(m_theme);
        QIcon::setThemeSearchPaths(m_paths);
        ThumbnailerIconCacheFixture::TearDown();
    }

    // The probe icons are one flat colour, so the centre pixel tells the type, for example the
    // pixel (16, 16) of a 32 pixel icon.
    static QRgb Middle(const QImage& icon) { return icon.pixel(icon.width() / 2, icon.height() / 2); }

private:
    QStringList m_paths;
    QString m_theme;
};

TEST_F(ThumbnailerIconThemeFixture, FilesOfOneTypeShareAnIconOtherTypesAndSizesDoNot) {
    const QImage png = Thumbnailer::Icon(box.Item(QStringLiteral("a.png")), 32);
    EXPECT_EQ(Middle(png), qRgb(255, 0, 0));
    // The two pictures differ in size and content (8x8 and 12x6), so the shared key shows that the
    // type decides the icon and not the file.
    EXPECT_EQ(Thumbnailer::Icon(box.Item(QStringLiteral("b.png")), 32).cacheKey(), png.cacheKey());
    const QImage text = Thumbnailer::Icon(box.Item(QStringLiteral("a.txt")), 32);
    EXPECT_EQ(Middle(text), qRgb(0, 0, 255));
    // The probe theme has no folder icon, so this one has to come from elsewhere and must match
    // neither the red nor the blue one.
    const QImage folder = Thumbnailer::Icon(box.Item(QStringLiteral("sub")), 32);
    EXPECT_NE(folder, png);
    EXPECT_NE(folder, text);
    const QImage larger = Thumbnailer::Icon(box.Item(QStringLiteral("a.png")), 48);
    EXPECT_NE(larger.cacheKey(), png.cacheKey());
    EXPECT_EQ(larger.size(), QSize(48, 48));
    EXPECT_EQ(Middle(larger), qRgb(255, 0, 0));
}

TEST_F(ThumbnailerIconThemeFixture, AnotherThemeIsNotServedTheFormerThemesIcons) {
    const QImage probe = Thumbnailer::Icon(box.Item(QStringLiteral("a.png")), 32);
    ASSERT_EQ(Middle(probe), qRgb(255, 0, 0));
    // The cache is deliberately not emptied here: the change of theme alone must keep the red icon
    // from being served again.
    QIcon::setThemeName(QStringLiteral("hicolor"));
    const QImage other = Thumbnailer::Icon(box.Item(QStringLiteral("a.png")), 32);
    EXPECT_NE(other, probe);
    Thumbnailer::ForgetIcons();
    EXPECT_EQ(Thumbnailer::Icon(box.Item(QStringLiteral("a.png")), 32), other);
}

TEST_F(ThumbnailerIconCacheFixture, AFileGoneFromDiskGetsWhatAFreshDrawGivesIt) {
    // The same item is used before, during and after the file's absence, so an icon chosen while
    // the file was there must not stick to it.
    const FolderItem text = box.Item(QStringLiteral("a.txt"));
    const QImage present = Thumbnailer::Icon(text, 32);
    ASSERT_TRUE(box.Remove(QStringLiteral("a.txt")));
    const QImage gone = Thumbnailer::Icon(text, 32);
    Thumbnailer::ForgetIcons();
    const QImage goneFresh = Thumbnailer::Icon(text, 32);
    EXPECT_EQ(gone, goneFresh);
    box.MakeFile(QStringLiteral("a.txt"), "words\n");
    // The file is back under its old name, and the icon cached for its absence must not be served
    // in its place.
    EXPECT_EQ(Thumbnailer::Icon(text, 32), present);
    // A size of zero and an item that names no file both give a null image.
    EXPECT_TRUE(Thumbnailer::Icon(text, 0).isNull());
    EXPECT_TRUE(Thumbnailer::Icon(FolderItem(), 32).isNull());
}

TEST_F(ThumbnailerIconCacheFixture, IconsStayRightPastTheCachesBound) {
    const FolderItem png = box.Item(QStringLiteral("a.png"));
    const QImage before = Thumbnailer::Icon(png, 24);
    // Three hundred sizes of one type make as many separate entries, which is meant to push older
    // ones out.
    for (int size = 1; size <= 300; ++size) ASSERT_EQ(Thumbnailer::Icon(png, size).size(), QSize(size, size));
    // Only the pixels are compared, since the icon may have been dropped and drawn again under a
    // new key in the meantime.
    EXPECT_EQ(Thumbnailer::Icon(png, 24), before);
    EXPECT_EQ(Thumbnailer::Icon(png, 24).cacheKey(), Thumbnailer::Icon(png, 24).cacheKey());
}

}  // namespace
