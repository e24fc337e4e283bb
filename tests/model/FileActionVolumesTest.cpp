// An operation on many items reads the mount table once, not once per item: replacing a
// thousand files took 8 s when every item read it again. Counted through the fake provider.
#include <QByteArray>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include "FileActionTestSupport.h"
#include "framework/FolderItem.h"
#include "model/FileAction.h"
#include "support/FakeVolumes.h"

namespace {

TEST(FileActionVolumesTest, OneReadOfTheMountTablePerOperation) {
    ScopedFakeVolumes volumes;
    const FolderItem boot = volumes->BootVolume();
    const FolderItem card = volumes->SecondVolume();
    constexpr int kItems = 60;
    // The source is once on the target's own volume and once on another, since the two may be
    // moved in different ways but must cost the same single read.
    const struct {
        const char* title;
        FolderItem from;
    } cases[] = {{"replacing on one volume", boot.Child(QStringLiteral("src"))},
                 {"replacing from another volume", card.Child(QStringLiteral("src"))}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        const FolderItem dst = boot.Child(QStringLiteral("dst"));
        std::vector<FolderItem> items;
        for (int i = 0; i < kItems; ++i) {
            const QString name = QStringLiteral("p%1.jpg").arg(i);
            items.push_back(MakeFileAt(c.from.Child(name), "new"));
            // Also resets the target for the second case, which finds the "new" files of the first
            // one there; opening for writing truncates them.
            MakeFileAt(dst.Child(name), "old");
        }
        // Created anew for each case, so its request count starts at zero: sixty conflicts must
        // lead to one question.
        MessageScript answers;  // "入れ替え"
        // Taken after the files are made, so that reads caused by the setup do not count.
        const int before = volumes->Reads();
        EXPECT_EQ(FileAction::MoveFilesToDirectoryWithUI(items, dst), 0);
        EXPECT_EQ(volumes->Reads() - before, 1);
        EXPECT_EQ(answers.Requests().size(), 1u);
        EXPECT_EQ(ReadItem(dst.Child(QStringLiteral("p0.jpg"))), "new");
        EXPECT_EQ(ReadItem(dst.Child(QStringLiteral("p%1.jpg").arg(kItems - 1))), "new");
    }

    // Even numbers go on the boot volume and odd ones on the card, 30 each, so a single operation
    // fills two trashes and still may read the table once.
    std::vector<FolderItem> trashed;
    for (int i = 0; i < kItems; ++i)
        trashed.push_back(MakeFileAt((i % 2 ? card : boot).Child(QStringLiteral("t%1.jpg").arg(i)), "t"));
    const int before = volumes->Reads();
    EXPECT_EQ(FileAction::MoveFilesToTrash(trashed), 0);
    EXPECT_EQ(volumes->Reads() - before, 1);
    for (const FolderItem& item : trashed) EXPECT_FALSE(item.Exists());
}

}  // namespace
