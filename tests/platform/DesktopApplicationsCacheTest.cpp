// The applications of a MIME type are read once and kept until an applications folder or a
// mimeapps.list changes (modification time to the nanosecond, size, inode).
#include <gtest/gtest.h>

#include <QStringList>

#include "platform/DesktopApplications.h"
#include "platform/DesktopEntry.h"
#include "support/DesktopAppsSandbox.h"

namespace {

class DesktopApplicationsCache : public ::testing::Test, public DesktopAppsSandbox {
protected:
    void SetUp() override {
        WriteApp(QStringLiteral("viewer.desktop"), "Viewer", "ビューア", "image/png;");
        WriteApp(QStringLiteral("editor.desktop"), "Editor", "", "image/png;image/jpeg;");
        MakeFile(QStringLiteral("config/mimeapps.list"), "[Default Applications]\nimage/png=editor.desktop;\n");
        Settle();
    }
    QStringList png() { return DesktopApplications::ApplicationsForMimeType(QStringLiteral("image/png")); }
};

}  // namespace

TEST_F(DesktopApplicationsCache, SecondCallReadsNoFileAndAnEntryComesFromTheIndex) {
    const QStringList first = png();
    EXPECT_EQ(first, (QStringList{AppPath(QStringLiteral("editor.desktop")), AppPath(QStringLiteral("viewer.desktop"))}));
    const uint64_t reads = DesktopEntry::ReadCount();
    EXPECT_EQ(png(), first);
    // Another type is answered from the same index.
    EXPECT_EQ(DesktopApplications::ApplicationsForMimeType(QStringLiteral("image/jpeg")),
              QStringList{AppPath(QStringLiteral("editor.desktop"))});
    const DesktopEntry viewer = DesktopApplications::Entry(AppPath(QStringLiteral("viewer.desktop")));
    EXPECT_EQ(viewer.DisplayName(), QStringLiteral("ビューア"));
    EXPECT_EQ(DesktopEntry::ReadCount(), reads);
}

TEST_F(DesktopApplicationsCache, ChangedListOrFolderIsReadAgain) {
    png();
    // The same list written again with another default, its time moved by one nanosecond only.
    MakeFile(QStringLiteral("config/mimeapps.list"), "[Default Applications]\nimage/png=viewer.desktop;\n");
    Settle(1);
    uint64_t reads = DesktopEntry::ReadCount();
    EXPECT_EQ(png().first(), AppPath(QStringLiteral("viewer.desktop")));
    EXPECT_GT(DesktopEntry::ReadCount(), reads);

    // A list that appears in another folder.
    MakeFile(QStringLiteral("home/applications/mimeapps.list"), "[Removed Associations]\nimage/png=viewer.desktop;\n");
    MakeFile(QStringLiteral("config/mimeapps.list"), "");
    Settle(2);
    EXPECT_EQ(png(), QStringList{AppPath(QStringLiteral("editor.desktop"))});

    // An application removed from its folder.
    ASSERT_TRUE(Remove(QStringLiteral("system/applications/editor.desktop")));
    Settle(3);
    reads = DesktopEntry::ReadCount();
    EXPECT_TRUE(png().isEmpty());
    EXPECT_GT(DesktopEntry::ReadCount(), reads);
}

// A folder changed within the last second is not trusted: a second change in the same tick of
// the file system's clock would not move its time.
TEST_F(DesktopApplicationsCache, RecentFolderIsReadAgainUntilItSettles) {
    WriteApp(QStringLiteral("fresh.desktop"), "Fresh", "", "image/png;");
    png();
    const uint64_t reads = DesktopEntry::ReadCount();
    png();
    EXPECT_GT(DesktopEntry::ReadCount(), reads);
    Settle();
    png();
    const uint64_t settled = DesktopEntry::ReadCount();
    EXPECT_EQ(png().size(), 3);
    EXPECT_EQ(DesktopEntry::ReadCount(), settled);
}
