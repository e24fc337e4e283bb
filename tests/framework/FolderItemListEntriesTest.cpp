/*
 * Runs FolderItem's two listing calls, ListEntries into a vector and ListNames into a callback,
 * against real files. A fixture builds a fresh temporary folder for each of its tests, and the
 * expected results come from Children(), Info() or the other listing, so the calls are checked for
 * agreement with one another as well as for fixed values. Refusals are checked through the errno
 * value each call leaves in its error argument. Two cases stand apart: one lists a locked folder
 * from a forked child, and one lists the machine's own root folder without the fixture.
 */
#include "framework/FolderItem.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

#include "support/ForkedCheck.h"

namespace {
// Holds the folder the tests list: nine files, Folder3 and two links, so twelve entries at the top
// level. The count is asserted below, so adding an entry here means changing those numbers too.
class ListEntriesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        // The names mix case, leading zeros, digit runs of different length, punctuation and
        // Japanese, so byte order and name order differ: by bytes file10.jpg comes before
        // file1.jpg's larger neighbours such as file02.jpg only by chance of digits, not by value.
        for (const char* name : {"file10.jpg", "File2.jpg", "file1.jpg", "b.txt", "A.txt", "file02.jpg", "写真.jpg",
                                 ".hidden", "_x"}) {
            QFile f(m_dir.path() + '/' + QString::fromUtf8(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            // The length is the name's count of UTF-8 bytes: 5 for b.txt, 10 for 写真.jpg (two
            // characters of three bytes, then four). The file closes at the end of each turn,
            // which flushes the bytes before a test reads the size.
            f.write(QByteArray(int(std::strlen(name)), 'x'));
        }
        // One call makes both levels. Only Folder3 shows in the top listing; inner stays empty and
        // serves as the empty folder further down.
        ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("Folder3/inner")));
        // A relative target is resolved from the link's own folder, so link9 leads to Folder3,
        // while nothing named nowhere is ever made and the second link leads to no item.
        ASSERT_EQ(::symlink("Folder3", QFile::encodeName(m_dir.path() + "/link9").constData()), 0);
        ASSERT_EQ(::symlink("nowhere", QFile::encodeName(m_dir.path() + "/dangling").constData()), 0);
    }
    FolderItem Root() const { return FolderItem(m_dir.path()); }

    QTemporaryDir m_dir;
};

QStringList namesOf(const std::vector<FolderItem::ListEntry>& entries) {
    QStringList names;
    for (const auto& e : entries) names << e.item.Name();
    return names;
}

TEST_F(ListEntriesTest, EveryDetailListsTheSameItemsInTheOrderOfChildren) {
    QStringList expected;
    for (const FolderItem& child : Root().Children()) expected << child.Name();
    // Nine files, one folder and two links make 12, with .hidden and the dangling link counted.
    // Without this check, two empty listings would also agree.
    ASSERT_EQ(expected.size(), 12);
    for (const auto detail :
         {FolderItem::ListDetail::Names, FolderItem::ListDetail::Kinds, FolderItem::ListDetail::Stats}) {
        // Starting from -1, a 0 afterwards shows that the call wrote its success and did not just
        // leave the variable alone.
        int error = -1;
        const auto entries = Root().ListEntries(detail, &error);
        EXPECT_EQ(error, 0);
        EXPECT_EQ(namesOf(entries), expected) << namesOf(entries).join(", ").toStdString();
        for (const auto& e : entries) EXPECT_EQ(e.item.Parent(), Root()) << e.item.NativePath().toStdString();
    }
}

TEST_F(ListEntriesTest, KindsAndStatsDescribeTheItemItselfWithoutFollowingLinks) {
    const struct {
        const char* name;
        bool directory, alias, regular;
    } cases[] = {
        {"Folder3", true, false, false},
        {"link9", false, true, false},
        {"dangling", false, true, false},
        {"b.txt", false, false, true},
        {".hidden", false, false, true},
    };
    const auto kinds = Root().ListEntries(FolderItem::ListDetail::Kinds);
    const auto stats = Root().ListEntries(FolderItem::ListDetail::Stats);
    ASSERT_EQ(kinds.size(), stats.size());
    for (const auto& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        const auto find = [&](const std::vector<FolderItem::ListEntry>& list) {
            return std::find_if(list.begin(), list.end(), [&](const auto& e) { return e.item.Name() == name; });
        };
        const auto k = find(kinds);
        const auto s = find(stats);
        // These must stop the test: the loop below dereferences both iterators, which is not
        // allowed for end().
        ASSERT_NE(k, kinds.end()) << c.name;
        ASSERT_NE(s, stats.end()) << c.name;
        for (const auto* e : {&*k, &*s}) {
            EXPECT_EQ(e->info.directory, c.directory) << c.name;
            EXPECT_EQ(e->info.alias, c.alias) << c.name;
            EXPECT_EQ(e->info.regular, c.regular) << c.name;
        }
        // A full entry answers what Info() answers.
        const auto info = s->item.Info();
        // This holds for dangling too, so Info() must describe the link itself; following it would
        // find nothing.
        ASSERT_TRUE(info) << c.name;
        EXPECT_TRUE(s->hasStat);
        EXPECT_EQ(s->info.inode, info->inode) << c.name;
        EXPECT_EQ(s->info.device, info->device) << c.name;
        EXPECT_EQ(s->info.length, info->length) << c.name;
        EXPECT_EQ(s->info.modifiedNs, info->modifiedNs) << c.name;
        EXPECT_EQ(s->info.mode, info->mode) << c.name;
    }
    const auto names = Root().ListEntries(FolderItem::ListDetail::Names);
    for (const auto& e : names) {
        EXPECT_FALSE(e.hasStat);
        // Folder3 is in this list as well: with Names the flag stays false even for a folder, so
        // false here does not mean that the item is no folder.
        EXPECT_FALSE(e.info.directory);
    }
}

TEST_F(ListEntriesTest, WhatIsNoReadableFolderListsNothingAndSaysWhy) {
    const struct {
        FolderItem item;
        int error;
    } cases[] = {
        {FolderItem(), EINVAL},
        {Root().Child(QStringLiteral("missing")), ENOENT},
        {Root().Child(QStringLiteral("b.txt")), ENOTDIR},
        {Root().Child(QStringLiteral("link9")), ENOTDIR},  // a link to a folder is not followed
    };
    for (const auto& c : cases) {
        // Here the start value is 0, the reverse of the success checks, so each expected code must
        // have been written by the call.
        int error = 0;
        EXPECT_TRUE(c.item.ListEntries(FolderItem::ListDetail::Kinds, &error).empty()) << c.item.NativePath().toStdString();
        EXPECT_EQ(error, c.error) << c.item.NativePath().toStdString();
    }
    int error = -1;
    EXPECT_TRUE(Root().Child(QStringLiteral("Folder3")).Child(QStringLiteral("inner")).ListEntries(
        FolderItem::ListDetail::Stats, &error).empty());
    EXPECT_EQ(error, 0) << "an empty folder is no failure";
}

// The names listing is the Kinds listing without its items: the same names' bytes (not UTF-8 as
// well), kinds and order, the count told with each, and the same refusals.
TEST_F(ListEntriesTest, NamesListTheKindsListingWithoutItems) {
    // The byte E9 followed by a dot is not valid UTF-8. The file is made with open() on raw bytes,
    // so no conversion through QString can alter the name.
    const QByteArray latin1 = QFile::encodeName(m_dir.path()) + "/caf\xe9.jpg";
    const int fd = ::open(latin1.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
    struct Named {
        QByteArray name;
        bool directory, alias;
        bool operator==(const Named&) const = default;
    };
    std::vector<Named> expected;
    for (const auto& e : Root().ListEntries(FolderItem::ListDetail::Kinds)) {
        expected.push_back({e.item.NameBytes(), e.info.directory, e.info.alias});
    }
    // The fixture's twelve entries and the one just made.
    ASSERT_EQ(expected.size(), 13u);
    // At least one folder and one link must be present, or the flag comparisons below could pass
    // with flags that are always false.
    ASSERT_TRUE(std::any_of(expected.begin(), expected.end(), [](const Named& n) { return n.directory; }));
    ASSERT_TRUE(std::any_of(expected.begin(), expected.end(), [](const Named& n) { return n.alias; }));

    std::vector<Named> got;
    std::vector<size_t> counts;
    int error = -1;
    Root().ListNames(
        [&](std::string_view name, bool directory, bool alias, size_t count) {
            // A string_view owns nothing, so the bytes are copied into a QByteArray to be compared
            // after the listing has ended.
            got.push_back({QByteArray(name.data(), qsizetype(name.size())), directory, alias});
            counts.push_back(count);
        },
        &error);
    EXPECT_EQ(error, 0);
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(expected[i].name.toStdString());
        EXPECT_EQ(got[i].name, expected[i].name);
        EXPECT_EQ(got[i].directory, expected[i].directory);
        EXPECT_EQ(got[i].alias, expected[i].alias);
        // Every call is told the full total, 13, from the first name on, not a running number.
        EXPECT_EQ(counts[i], expected.size());
    }

    const struct {
        FolderItem item;
        int error;
    } refused[] = {
        {FolderItem(), EINVAL},
        {Root().Child(QStringLiteral("missing")), ENOENT},
        {Root().Child(QStringLiteral("b.txt")), ENOTDIR},
        {Root().Child(QStringLiteral("link9")), ENOTDIR},
    };
    for (const auto& c : refused) {
        size_t handed = 0;
        c.item.ListNames([&](std::string_view, bool, bool, size_t) { ++handed; }, &error);
        EXPECT_EQ(handed, 0u) << c.item.NativePath().toStdString();
        EXPECT_EQ(error, c.error) << c.item.NativePath().toStdString();
    }
}

// Root reads every folder, so the check runs as nobody in a child process; the sandbox is opened
// to others for it.
TEST_F(ListEntriesTest, AnUnreadableFolderSaysSo) {
    const QByteArray locked = QFile::encodeName(m_dir.path() + "/Folder3");
    // The other user needs the execute bit on the sandbox to reach Folder3 at all, and the read
    // bit to list the sandbox itself.
    ASSERT_EQ(::chmod(QFile::encodeName(m_dir.path()).constData(), 0755), 0);
    // The mode is put back before any skip or result check, since removing the temporary folder
    // has to enter Folder3 to delete inner.
    ASSERT_EQ(::chmod(locked.constData(), 0), 0);
    const ForkedReport report = RunForked(DropToUnprivileged, [this](ChildChecks& check) {
        int error = -1;
        check.Expect(!Root().ListEntries(FolderItem::ListDetail::Names, &error).empty(),
                     "the sandbox itself cannot be read by this user, so the check would prove nothing");
        check.ExpectEq(error, 0, "error of the readable folder");
        check.Expect(Root().Child(QStringLiteral("Folder3")).ListEntries(FolderItem::ListDetail::Names, &error).empty(),
                     "the unreadable folder lists nothing");
        check.ExpectEq(error, EACCES, "error of the unreadable folder");
    });
    ::chmod(locked.constData(), 0755);
    if (report.skipped) GTEST_SKIP() << report.text;
    EXPECT_TRUE(report.text.empty()) << report.text;
}

// Joining a name to "/" with another slash would give a path such as "//etc"; the parent must also
// come back as "/". The contents differ between machines, so only a non-empty listing is required.
TEST(ListEntriesRoot, TheRootFolderListsPlainAbsolutePaths) {
    const auto entries = FolderItem(QStringLiteral("/")).ListEntries(FolderItem::ListDetail::Kinds);
    ASSERT_FALSE(entries.empty());
    for (const auto& e : entries) {
        EXPECT_FALSE(e.item.NativePathBytes().startsWith("//")) << e.item.NativePath().toStdString();
        EXPECT_EQ(e.item.Parent(), FolderItem(QStringLiteral("/")));
    }
}
}  // namespace
