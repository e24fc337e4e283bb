// The application's style: the standard icons it reads itself are the platform style's own
// pictures, in the same sizes and states, also when their files were read ahead on another
// thread, and reading them loads no image-format plug-in. Under an icon theme they are still the
// platform style's icons, the theme's where it has them, and the bars' extension arrows are read
// only when first drawn.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOption>

#include <memory>
#include <vector>
#include <thread>

#include "IconThemeFixture.h"
#include "platform/IconTheme.h"
#include "platform/StandardIconStyle.h"
#include "support/ScopedReset.h"

namespace {

QImage Pixels(const QIcon& icon, const QSize& size, QIcon::Mode mode, QIcon::State state) {
    return icon.pixmap(size, mode, state).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Every icon the style reads itself, and two it leaves to the platform's style.
const QStyle::StandardPixmap kIcons[] = {
    QStyle::SP_DirIcon,        QStyle::SP_DirHomeIcon,     QStyle::SP_DirClosedIcon,
    QStyle::SP_DirOpenIcon,    QStyle::SP_DirLinkIcon,     QStyle::SP_FileIcon,
    QStyle::SP_FileLinkIcon,   QStyle::SP_DriveHDIcon,     QStyle::SP_DriveNetIcon,
    QStyle::SP_ComputerIcon,   QStyle::SP_DesktopIcon,     QStyle::SP_TrashIcon,
    QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton,
    QStyle::SP_MessageBoxWarning, QStyle::SP_DialogOkButton,
};

// The platform's style and ours answer every icon of the table alike: in both states, the sizes
// of the files and sizes between and beyond them (scaled from them), in each mode.
void ExpectThePlatformStylesIcons() {
    const QString key = QApplication::style()->name();
    const std::unique_ptr<QStyle> platform(QStyleFactory::create(key));
    StandardIconStyle style(key);
    for (const QStyle::StandardPixmap which : kIcons) {
        SCOPED_TRACE(int(which));
        const QIcon theirs = platform->standardIcon(which);
        const QIcon ours = style.standardIcon(which);
        ASSERT_FALSE(ours.isNull());
        for (const QIcon::State state : {QIcon::Off, QIcon::On}) {
            const QList<QSize> sizes = theirs.availableSizes(QIcon::Normal, state);
            EXPECT_EQ(ours.availableSizes(QIcon::Normal, state), sizes);
            QList<QSize> asked = sizes;
            asked << QSize(12, 12) << QSize(24, 24) << QSize(48, 48) << QSize(200, 200);
            for (const QSize& size : asked)
                for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Selected})
                    EXPECT_EQ(Pixels(ours, size, mode, state), Pixels(theirs, size, mode, state))
                        << size.width() << "x" << size.height() << " mode " << int(mode) << " state " << int(state);
        }
    }
}

TEST(StandardIconStyleTest, IconsAreThePlatformStylesOwn) {
    ASSERT_TRUE(QIcon::themeName().isEmpty()) << "the offscreen platform has no icon theme";
    ExpectThePlatformStylesIcons();
}

TEST(StandardIconStyleTest, RightToLeftIconsAreLeftToThePlatformStyle) {
    const QString key = QApplication::style()->name();
    const std::unique_ptr<QStyle> platform(QStyleFactory::create(key));
    StandardIconStyle style(key);
    QStyleOption option;
    option.direction = Qt::RightToLeft;
    const QIcon theirs = platform->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton, &option);
    const QIcon ours = style.standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton, &option);
    const QSize size = theirs.availableSizes().value(0, QSize(16, 10));
    EXPECT_EQ(Pixels(ours, size, QIcon::Normal, QIcon::Off), Pixels(theirs, size, QIcon::Normal, QIcon::Off));
    // And they differ from the left-to-right arrow, so the case tells something.
    EXPECT_NE(Pixels(ours, size, QIcon::Normal, QIcon::Off),
              Pixels(style.standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton), size, QIcon::Normal, QIcon::Off));
}

// The folder icon and the menu bar's arrow read ahead on another thread: the style makes them of
// those pictures (none is left waiting) and they are the platform style's own icons; files the
// style has read are not read ahead again.
TEST(StandardIconStyleTest, IconsReadAheadOnAnotherThreadAreThePlatformStylesOwn) {
    const QString key = QApplication::style()->name();
    const std::unique_ptr<QStyle> platform(QStyleFactory::create(key));
    ScopedReset<&StandardIconStyle::ResetReadAheadForTesting> freshReading;
    std::thread([] { StandardIconStyle::ReadAhead(); }).join();
    // The folder's closed and open pictures in three sizes, the arrow's in three.
    EXPECT_EQ(StandardIconStyle::ReadAheadWaiting(), 9);
    StandardIconStyle style(key);
    for (const QStyle::StandardPixmap which : {QStyle::SP_DirIcon, QStyle::SP_ToolBarHorizontalExtensionButton}) {
        SCOPED_TRACE(int(which));
        const QIcon theirs = platform->standardIcon(which);
        const QIcon ours = style.standardIcon(which);
        for (const QIcon::State state : {QIcon::Off, QIcon::On}) {
            const QList<QSize> sizes = theirs.availableSizes(QIcon::Normal, state);
            EXPECT_EQ(ours.availableSizes(QIcon::Normal, state), sizes);
            QList<QSize> asked = sizes;
            asked << QSize(24, 24) << QSize(200, 200);
            for (const QSize& size : asked)
                for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled})
                    EXPECT_EQ(Pixels(ours, size, mode, state), Pixels(theirs, size, mode, state))
                        << size.width() << "x" << size.height() << " mode " << int(mode) << " state " << int(state);
        }
    }
    EXPECT_EQ(StandardIconStyle::ReadAheadWaiting(), 0) << "the icons were made of the pictures read ahead";
    std::thread([] { StandardIconStyle::ReadAhead(); }).join();
    EXPECT_EQ(StandardIconStyle::ReadAheadWaiting(), 0) << "files read already are not read again";
}

// Whether an image-format plug-in is mapped into the process.
bool AnyImagePluginLoaded() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/imageformats/");
}

// Each test runs in a process of its own (ctest): nothing before it has read a picture.
TEST(StandardIconStyleTest, ReadingTheIconsLoadsNoImagePlugin) {
    if (AnyImagePluginLoaded()) GTEST_SKIP() << "image plug-ins were loaded before this test";
    StandardIconStyle style(QApplication::style()->name());
    for (const QStyle::StandardPixmap which : kIcons) {
        if (!StandardIconStyle::ReadsItself(which)) continue;
        ASSERT_FALSE(style.standardIcon(which).isNull());
    }
    EXPECT_FALSE(AnyImagePluginLoaded());
    // The platform's style loads them for the same icon: the check sees a load.
    const std::unique_ptr<QStyle> platform(QStyleFactory::create(QApplication::style()->name()));
    (void)platform->standardIcon(QStyle::SP_FileIcon);
    EXPECT_TRUE(AnyImagePluginLoaded());
}

// Every name the style may ask a theme for: where the theme has them, the icons are the theme's,
// as the platform's style gives them (a name Qt does not ask for would show here).
TEST_F(IconThemeFixture, UnderAThemeWithTheIconsTheyAreTheThemesAsThePlatformGivesThem) {
    UseTheme({"folder", "folder-open", "user-home", "text-x-generic", "drive-harddisk", "network-workgroup", "computer",
              "user-desktop", "user-trash"});
    ExpectThePlatformStylesIcons();
    // And the theme did answer: the folder is its picture, not Qt's.
    StandardIconStyle style(QApplication::style()->name());
    const QImage folder = Pixels(style.standardIcon(QStyle::SP_DirIcon), QSize(16, 16), QIcon::Normal, QIcon::Off);
    EXPECT_EQ(folder.pixel(8, 8), ColourOf(0).rgb());
}

// A theme without them: the icons are Qt's own pictures; those a folder window's first frame
// asks for (a folder, the home folder, a disk, the menu bar's arrow) are read by the style without
// any image plug-in, the arrow not before it is drawn.
TEST_F(IconThemeFixture, UnderAThemeWithoutTheIconsTheyAreQtsOwnReadWithoutPlugins) {
    if (AnyImagePluginLoaded()) GTEST_SKIP() << "image plug-ins were loaded before this test";
    UseTheme({});
    {
        StandardIconStyle style(QApplication::style()->name());
        for (const QStyle::StandardPixmap which : {QStyle::SP_DirIcon, QStyle::SP_DirHomeIcon, QStyle::SP_DriveHDIcon,
                                                   QStyle::SP_ToolBarHorizontalExtensionButton})
            EXPECT_FALSE(style.standardIcon(which).isNull()) << int(which);
        EXPECT_FALSE(AnyImagePluginLoaded());
    }
    ExpectThePlatformStylesIcons();
}

// A menu bar made while the icon theme is read ahead (a window's first frame) does not wait for
// that reading: its arrow is answered with the reading still under way, and once drawn it is
// the icon asked for after the reading, in either direction.
TEST_F(IconThemeFixture, TheBarsArrowMadeDuringTheThemesReadingWaitsForNone) {
    UseTheme({"folder", "user-home"});
    StandardIconStyle style(QApplication::style()->name());
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(int(direction));
        QStyleOption option;
        option.direction = direction;
        IconTheme::ReadAhead({QStringLiteral("folder"), QStringLiteral("user-home")});
        ASSERT_TRUE(IconTheme::ReadingAhead());
        const QIcon early = style.standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton, &option);
        EXPECT_TRUE(IconTheme::ReadingAhead()) << "the arrow waited for the reading";
        IconTheme::Wait();
        EXPECT_FALSE(IconTheme::ReadingAhead());
        const QIcon after = style.standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton, &option);
        const QSize size(16, 16);
        EXPECT_FALSE(Pixels(after, size, QIcon::Normal, QIcon::Off).isNull());
        EXPECT_EQ(Pixels(early, size, QIcon::Normal, QIcon::Off), Pixels(after, size, QIcon::Normal, QIcon::Off));
    }
    // Other icons still wait: the folder is the theme's, read by then.
    IconTheme::ReadAhead({QStringLiteral("folder")});
    const QImage folder = Pixels(style.standardIcon(QStyle::SP_DirIcon), QSize(16, 16), QIcon::Normal, QIcon::Off);
    EXPECT_FALSE(IconTheme::ReadingAhead());
    EXPECT_EQ(folder.pixel(8, 8), ColourOf(0).rgb());
}

}  // namespace
