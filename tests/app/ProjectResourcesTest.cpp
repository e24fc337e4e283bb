/*
 * Checks the program's cursors and icon, and the two script calls that show a file in the file
 * manager or open it with an application. The script calls take their arguments as Variants and
 * end in replaceable hooks, so the test records what arrives and nothing is really opened.
 */
#include <QIcon>
#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

#include <vector>

#include "app/ProjectResources.h"
#include "framework/Hook.h"
#include "platform/DesktopLaunch.h"
#include "platform/RevealInFileManager.h"
#include "support/Sandbox.h"

namespace {

TEST(ProjectResourcesTest, CursorsAreQtShapes) {
    EXPECT_EQ(ProjectResources::HandCURS().shape(), Qt::OpenHandCursor);
    EXPECT_EQ(ProjectResources::GravCURS().shape(), Qt::ClosedHandCursor);
    EXPECT_EQ(ProjectResources::CrossCURS().shape(), Qt::CrossCursor);
}

// The program's own icon, at every size the artwork generator draws, from the files beside the
// resources; a size in between is scaled from the nearest.
TEST(ProjectResourcesTest, ApplicationIconHasEveryDrawnSize) {
    const QIcon icon = ProjectResources::ApplicationIcon();
    ASSERT_FALSE(icon.isNull());
    const QList<QSize> sizes = icon.availableSizes();
    for (int side : {16, 32, 48, 64, 128, 256}) EXPECT_TRUE(sizes.contains(QSize(side, side))) << side;
    // Asked for at a drawn size, so no scaling comes in and the pixels can be compared exactly.
    const QImage drawn = icon.pixmap(QSize(256, 256)).toImage();
    const QImage file(QStringLiteral(TAVRA_SOURCE_DIR "/resources/icons/hicolor/256x256/apps/tavra.png"));
    ASSERT_FALSE(file.isNull());
    // Through a pixmap as the icon's own picture went, so the premultiplied rounding is the same.
    EXPECT_EQ(drawn, QPixmap::fromImage(file).toImage());
    // 24 is not among the drawn sizes and lies between 16 and 32.
    EXPECT_FALSE(icon.pixmap(QSize(24, 24)).isNull());
}

TEST(ProjectResourcesTest, ScriptsReachTheRevealAndTheLauncher) {
    struct Reveal {
        std::vector<Variant> values;
        QString item, folder;
    };
    // Values are turned into text, so 7 arrives as "7" and 2.5 as "2.5". With no values at all
    // both strings are empty and the call still goes through.
    const std::vector<Reveal> reveals = {
        {{Variant(QStringLiteral("/p/a b.jpg")), Variant(QStringLiteral("/p"))}, QStringLiteral("/p/a b.jpg"), QStringLiteral("/p")},
        {{Variant(QString()), Variant(QStringLiteral("/p"))}, QString(), QStringLiteral("/p")},
        {{Variant(int32_t(7)), Variant(2.5)}, QStringLiteral("7"), QStringLiteral("2.5")},
        {{}, QString(), QString()},
    };
    std::vector<std::pair<QString, QString>> revealed;
    auto previousRevealer = RevealInFileManager::InstallRevealer(
        [&revealed](const QString& item, const QString& folder) { revealed.emplace_back(item, folder); });
    for (const Reveal& r : reveals) ProjectResources::ScrShowinFinder(r.values);
    // Put back before the first ASSERT, which could leave the test early while the revealer still
    // refers to the local list.
    RevealInFileManager::InstallRevealer(previousRevealer);
    ASSERT_EQ(revealed.size(), reveals.size());
    for (size_t i = 0; i < reveals.size(); ++i) {
        EXPECT_EQ(revealed[i].first, reveals[i].item) << i;
        EXPECT_EQ(revealed[i].second, reveals[i].folder) << i;
    }

    Sandbox box;
    const FolderItem app = box.MakeFile(QStringLiteral("viewer.desktop"),
                                        "[Desktop Entry]\nType=Application\nName=Viewer\nExec=/bin/true --open %f\n");
    const FolderItem photo = box.MakeFile(QStringLiteral("写真 1.jpg"), "J");
    std::vector<DesktopLaunch::Command> started;
    // Returning true reports a successful start, though no process runs.
    ScopedHook<&DesktopLaunch::SetLauncher> scopedLauncher([&started](const DesktopLaunch::Command& c) {
        started.push_back(c);
        return true;
    });
    // The file comes first and the application second.
    ProjectResources::ScrOpenTheFileUsingTheApp({Variant(photo.NativePath()), Variant(app.NativePath())});
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].program, QStringLiteral("/bin/true"));
    // The path takes the place of "%f" as one argument, although the file name has a space in it.
    EXPECT_EQ(started[0].arguments, QStringList({QStringLiteral("--open"), photo.NativePath()}));
}

}  // namespace
