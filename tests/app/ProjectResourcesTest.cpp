#include <gtest/gtest.h>

#include <vector>

#include "app/ProjectResources.h"
#include "platform/DesktopLaunch.h"
#include "platform/RevealInFileManager.h"
#include "support/Sandbox.h"

namespace {

TEST(ProjectResourcesTest, CursorsAreQtShapes) {
    EXPECT_EQ(ProjectResources::HandCURS().shape(), Qt::OpenHandCursor);
    EXPECT_EQ(ProjectResources::GravCURS().shape(), Qt::ClosedHandCursor);
    EXPECT_EQ(ProjectResources::CrossCURS().shape(), Qt::CrossCursor);
}

TEST(ProjectResourcesTest, ScriptsReachTheRevealAndTheLauncher) {
    struct Reveal {
        std::vector<Variant> values;
        QString item, folder;
    };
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
    auto previousLauncher = DesktopLaunch::SetLauncher([&started](const DesktopLaunch::Command& c) {
        started.push_back(c);
        return true;
    });
    ProjectResources::ScrOpenTheFileUsingTheApp({Variant(photo.NativePath()), Variant(app.NativePath())});
    DesktopLaunch::SetLauncher(previousLauncher);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].program, QStringLiteral("/bin/true"));
    EXPECT_EQ(started[0].arguments, QStringList({QStringLiteral("--open"), photo.NativePath()}));
}

}  // namespace
