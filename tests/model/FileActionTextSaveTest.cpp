// Small text files on a full disk: neither way of writing leaves a cut-short or empty file.
#include <QByteArray>
#include <QDir>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include "framework/FolderItem.h"
#include "model/FileAction.h"
#include "settings/PrefsTestSupport.h"
#include "support/Sandbox.h"

namespace {

TEST(CreateTextFileOnAFullDisk, FailsAndKeepsTheOldFileOrMakesNone) {
    Sandbox box;
    const QByteArray old = "the tool bar item's old script";
    const FolderItem existing = box.MakeFile(QStringLiteral("item.txt"), old);
    const FolderItem fresh = box.Item(QStringLiteral("new.txt"));
    const QString text(3000, QLatin1Char('t'));  // well below Qt's 16 KiB write buffer
    {
        PrefsTest::FileSizeLimit limit(100);
        EXPECT_FALSE(FileAction::CreateTextFile(existing, text, false));
        EXPECT_FALSE(FileAction::CreateTextFile(fresh, text, true));
        EXPECT_FALSE(FileAction::CreateTextFile(box.Item(QStringLiteral("other.txt")), text, false));
    }
    EXPECT_EQ(box.Read(QStringLiteral("item.txt")), old);
    EXPECT_EQ(box.Root().Children().size(), 1u) << "no temporary, empty or cut-short file is left";

    EXPECT_TRUE(FileAction::CreateTextFile(existing, text, false));
    EXPECT_EQ(box.Read(QStringLiteral("item.txt")), text.toUtf8());
}

}  // namespace
