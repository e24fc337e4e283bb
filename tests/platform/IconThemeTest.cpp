// The icon theme read ahead: without a theme nothing is started; with one, the icons asked for on
// the main thread right after the reading began are the theme's, asked once the reading ended
// (the thread sanitizer sees both threads use Qt's icon loader), and a reading can follow another.
#include <gtest/gtest.h>

#include <QFile>
#include <QIcon>
#include <QImage>
#include <QPixmap>

#include "IconThemeFixture.h"
#include "platform/IconTheme.h"

namespace {

QRgb Middle(const QIcon& icon) {
    const QImage image = icon.pixmap(QSize(16, 16)).toImage();
    return image.isNull() ? 0 : image.pixel(8, 8);
}

TEST(IconThemeTest, WithoutAThemeNothingIsReadAndIconsAreNull) {
    ASSERT_TRUE(QIcon::themeName().isEmpty()) << "the offscreen platform has no icon theme";
    IconTheme::ReadAhead({QStringLiteral("folder")});
    IconTheme::Wait();
    EXPECT_TRUE(IconTheme::Name().isEmpty());
    EXPECT_TRUE(IconTheme::FromTheme(QStringLiteral("tavra-no-such-icon")).isNull());
}

TEST_F(IconThemeFixture, IconsAskedWhileTheThemeIsReadAreTheThemes) {
    UseTheme({"folder", "user-home"});
    for (int round = 0; round < 3; ++round) {
        IconTheme::ReadAhead({QStringLiteral("folder"), QStringLiteral("user-home")});
        EXPECT_EQ(IconTheme::Name(), QStringLiteral("tavra-test"));
        EXPECT_EQ(Middle(IconTheme::FromTheme(QStringLiteral("user-home"))), ColourOf(1).rgb()) << round;
        EXPECT_EQ(Middle(IconTheme::FromTheme(QStringLiteral("folder"))), ColourOf(0).rgb()) << round;
        EXPECT_TRUE(IconTheme::FromTheme(QStringLiteral("tavra-no-such-icon")).isNull());
    }
    IconTheme::Wait();
}

// The icons named are looked up by the reading: one whose file went after it is still found (its
// picture is read when drawn), one not named is looked up when asked, and is gone.
TEST_F(IconThemeFixture, TheReadingLooksUpTheIconsNamed) {
    UseTheme({"computer", "user-desktop"});
    IconTheme::ReadAhead({QStringLiteral("computer")});
    IconTheme::Wait();
    for (const char* name : {"computer", "user-desktop"})
        ASSERT_TRUE(QFile::remove(ThemeFolder() + QStringLiteral("/16x16/places/%1.png").arg(QLatin1String(name))));
    EXPECT_FALSE(IconTheme::FromTheme(QStringLiteral("computer")).isNull());
    EXPECT_TRUE(IconTheme::FromTheme(QStringLiteral("user-desktop")).isNull());
}

}  // namespace
