// Sorting and reversing a viewer's listing: each key both ways on a folder of chosen sizes (one
// sparse file over 4 GiB), times, labels and creators; missing items; unknown modes; shuffles.
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>

#include "model/BasicFileInfo.h"
#include "model/BasicFileInfoFinder.h"
#include "model/TavraFolder.h"
#include "viewers/ViewerOptionalFuncsInterface.h"
#include "ViewersTestSupport.h"

namespace VOFI = ViewerOptionalFuncsInterface;

namespace {

// Reads the listing in its present order. Positions run from 1 to Count() inclusive, so an empty
// folder gives an empty list.
QStringList NamesOf(TavraFolder& folder) {
    QStringList names;
    for (int32_t i = 1; i <= folder.Count(); ++i) names << folder.GetContentsAtNum(i)->TrueFolderItem().Name();
    return names;
}

// Takes its own copy, so the caller's list keeps its order.
QStringList Reversed(QStringList names) {
    std::reverse(names.begin(), names.end());
    return names;
}

// The birth time where the file system keeps one, else the modification time.
int64_t CreationNsOf(const FolderItem& item) {
    struct statx sx {};
    // The link itself is asked about, not its target. Asking for the birth time does not guarantee
    // it; the returned mask tells whether the file system supplied it.
    EXPECT_EQ(::statx(AT_FDCWD, item.NativePathBytes().constData(), AT_SYMLINK_NOFOLLOW, STATX_BTIME | STATX_MTIME, &sx), 0);
    const statx_timestamp& t = (sx.stx_mask & STATX_BTIME) ? sx.stx_btime : sx.stx_mtime;
    // Seconds and nanoseconds become one 64-bit number that compares directly: 1004 s and 5 ns
    // give 1004000000005.
    return int64_t(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

// Four files whose sizes, times, labels and creators each give an order of their own, so that a
// sort by the wrong key shows. The viewer and the folder refer to the same listing: tests sort
// through the viewer and read the result from the folder.
class ViewerOFISortTest : public ::testing::Test {
protected:
    // Listed by name: A.jpg, b.txt, c9, c10.png.
    void SetUp() override {
        box.MakeFolder(QStringLiteral("s"));
        // An empty creator means that none is set on the file.
        struct File {
            const char* name;
            qint64 size;
            int64_t modifiedSeconds;
            int32_t label;
            const char* creator;
        };
        // Made in an order unlike the names, so that birth times order them otherwise.
        const std::vector<File> files = {
            {"c10.png", 4096, 1004, 0, ""},
            {"A.jpg", (qint64(1) << 32) + 1, 1003, 2, "mnop"},
            {"c9", 0, 1002, 5, "zzzz"},
            {"b.txt", 10, 1001, 7, "ABCD"},
        };
        for (const File& f : files) {
            const QString path = QStringLiteral("s/") + QString::fromLatin1(f.name);
            box.MakeFile(path);
            QFile file(box.Path(path));
            // A.jpg is 4294967297 bytes long. Cut to 32 bits that would be 1, and the file would
            // wrongly sort before b.txt with its 10 bytes.
            ASSERT_TRUE(file.resize(f.size)) << f.name;  // sparse beyond 4 GiB
            FolderItem item = box.Item(path);
            BasicFileInfo::FInfo_SetFileLabel(item, f.label);
            if (*f.creator) {
                ASSERT_TRUE(item.SetMacCreator(QString::fromLatin1(f.creator)));
            }
            // Comes last because resizing the file sets its modification time to the present.
            box.SetModifiedNs(path, f.modifiedSeconds * 1000000000LL);
        }
        viewer = ViewerInterface::New();
        folder = TavraFolderMng::NewTavraFolderForMainView(box.Item(QStringLiteral("s")));
        ASSERT_TRUE(viewer->Open(folder));
        // The listing's natural order puts c9 before c10.png. Later tests count their positions
        // from this order, so it is made certain here.
        ASSERT_EQ(NamesOf(*folder), (QStringList{"A.jpg", "b.txt", "c9", "c10.png"}));
    }

    ViewerSandbox box;
    ScopedRecordingWindows windows;
    ViewerInterfacePtr viewer;
    TavraFolderPtr folder;
};

// A sort key and the names it must give in ascending order.
struct SortCase {
    int32_t mode;
    QStringList ascending;
};

TEST_F(ViewerOFISortTest, EachKeyOrdersBothWaysAndClearsTheSelection) {
    const QStringList listed = NamesOf(*folder);
    // Birth times (or modification times where none are kept) by the files themselves, stably.
    QStringList byCreation = listed;
    std::stable_sort(byCreation.begin(), byCreation.end(), [this](const QString& a, const QString& b) {
        return CreationNsOf(box.Item(QStringLiteral("s/") + a)) < CreationNsOf(box.Item(QStringLiteral("s/") + b));
    });
    // Mode 8 follows the modification seconds given in SetUp: 1001 for b.txt, 1002 for c9, 1003
    // for A.jpg and 1004 for c10.png.
    const std::vector<SortCase> cases = {
        {1, {"A.jpg", "b.txt", "c10.png", "c9"}},   // text order, not the listing's natural order
        {4, {"c9", "A.jpg", "c10.png", "b.txt"}},   // "", jpg, png, txt
        {5, {"c9", "b.txt", "c10.png", "A.jpg"}},   // 4 GiB + 1 stays the largest
        {7, byCreation},
        {8, {"b.txt", "c9", "A.jpg", "c10.png"}},
        {10, {"c10.png", "A.jpg", "c9", "b.txt"}},  // labels 0, 2, 5, 7
        {11, {"c10.png", "b.txt", "A.jpg", "c9"}},  // "", ABCD, mnop, zzzz without regard to case
    };
    // The folder is not opened again between cases, so each sort starts from the order the one
    // before it left.
    for (const SortCase& c : cases) {
        for (const bool reverse : {false, true}) {
            // Everything is selected before each sort, so that the count of 0 afterwards shows the
            // sort itself cleared the selection.
            folder->SelectAll();
            VOFI::ViewerOFI_Sort(viewer, c.mode, reverse);
            QStringList expected = c.ascending;
            if (reverse && c.mode == 7) {
                // Files may share a birth time, and equal keys keep their order in both
                // directions. For two equal files a, b the descending result is still a, b, while
                // turning the ascending list round would give b, a. The other keys differ for all
                // four files, so there a plain reversal is right.
                expected = listed;
                std::stable_sort(expected.begin(), expected.end(), [this](const QString& a, const QString& b) {
                    return CreationNsOf(box.Item(QStringLiteral("s/") + a)) > CreationNsOf(box.Item(QStringLiteral("s/") + b));
                });
            } else if (reverse) {
                expected = Reversed(c.ascending);
            }
            EXPECT_EQ(NamesOf(*folder), expected) << "mode " << c.mode << " reverse " << reverse;
            EXPECT_EQ(folder->Selection().Count(), 0) << "mode " << c.mode;
        }
    }
    // The two-argument form sorts ascending.
    VOFI::ViewerOFI_Sort(viewer, 5);
    EXPECT_EQ(NamesOf(*folder), (QStringList{"c9", "b.txt", "c10.png", "A.jpg"}));
}

TEST_F(ViewerOFISortTest, EqualKeysKeepTheFolderOrderBothWays) {
    // Every item shares its place; the order stays as listed in either direction.
    VOFI::ViewerOFI_Sort(viewer, 1, true);
    // Mode 1 in reverse gives c9, c10.png, b.txt, A.jpg. That differs from the order listed at
    // first, so a sort by place that fell back on names or on a new listing would show.
    const QStringList before = NamesOf(*folder);
    VOFI::ViewerOFI_Sort(viewer, 9, false);
    EXPECT_EQ(NamesOf(*folder), before);
    VOFI::ViewerOFI_Sort(viewer, 9, true);
    EXPECT_EQ(NamesOf(*folder), before);
}

// The file names are chosen against their folders. By parent a, m, z the order is y.txt, w.txt,
// x.txt, whereas by name it would be w.txt, x.txt, y.txt.
TEST_F(ViewerOFISortTest, PlaceOrdersByTheParentFolderPath) {
    const FolderItem z = box.MakeFile(QStringLiteral("z/x.txt"), "x");
    const FolderItem a = box.MakeFile(QStringLiteral("a/y.txt"), "x");
    const FolderItem m = box.MakeFile(QStringLiteral("m/w.txt"), "x");
    // Empties the listing of the folder's own four files, so that only the three items from
    // elsewhere are sorted.
    folder->SelectAll();
    folder->RemoveSelection();
    TvFList mixed;
    for (const FolderItem& item : {z, a, m}) mixed.AddFile(TavraFile::New(item));
    folder->AddItem(mixed);
    VOFI::ViewerOFI_Sort(viewer, 9, false);
    EXPECT_EQ(NamesOf(*folder), (QStringList{"y.txt", "w.txt", "x.txt"}));
    VOFI::ViewerOFI_Sort(viewer, 9, true);
    EXPECT_EQ(NamesOf(*folder), (QStringList{"x.txt", "w.txt", "y.txt"}));
}

TEST_F(ViewerOFISortTest, AMissingItemLeavesTheListingAndAllMissingChangesNothing) {
    ASSERT_TRUE(box.Remove(QStringLiteral("s/b.txt")));
    // Largest first: 4294967297, 4096 and 0 bytes. The removed b.txt is dropped from the listing
    // by the sort.
    VOFI::ViewerOFI_Sort(viewer, 5, true);
    EXPECT_EQ(NamesOf(*folder), (QStringList{"A.jpg", "c10.png", "c9"}));

    for (const char* name : {"A.jpg", "c9", "c10.png"}) ASSERT_TRUE(box.Remove(QStringLiteral("s/") + QLatin1String(name)));
    // The order at this point is already the one mode 1 would give, so the kept selection is what
    // shows that the sort left everything alone.
    folder->SetSelect(2, true);
    VOFI::ViewerOFI_Sort(viewer, 1, false);
    EXPECT_EQ(NamesOf(*folder), (QStringList{"A.jpg", "c10.png", "c9"}));
    EXPECT_EQ(folder->SelectionIndex(), std::vector<int32_t>{2});
}

TEST_F(ViewerOFISortTest, UnknownModesAndNullViewersChangeNothing) {
    // A sort that goes through clears the selection, so item 3 staying selected shows that the
    // mode was turned away before anything changed.
    folder->SetSelect(3, true);
    for (const int32_t mode : {2, 0, 3, 6, 12, 999, -1}) {
        VOFI::ViewerOFI_Sort(viewer, mode, false);
        EXPECT_EQ(NamesOf(*folder), (QStringList{"A.jpg", "b.txt", "c9", "c10.png"})) << mode;
        EXPECT_EQ(folder->SelectionIndex(), std::vector<int32_t>{3}) << mode;
    }
    VOFI::ViewerOFI_Sort(nullptr, 1, false);
    EXPECT_FALSE(VOFI::ViewerOFI_Sort_Reflect(nullptr));
}

TEST_F(ViewerOFISortTest, TwoShufflesGiveTwoOrders) {
    // With 60 items the chance that two even shuffles agree, or that one comes out sorted, is 1 in
    // 60 factorial, so the inequality checks do not fail by luck.
    const TavraFolderPtr many = box.FolderOf(QStringLiteral("many"), 60);
    ASSERT_TRUE(viewer->Open(many));
    VOFI::ViewerOFI_Sort(viewer, 1000);
    const QStringList first = NamesOf(*many);
    VOFI::ViewerOFI_Sort(viewer, 1000);
    const QStringList second = NamesOf(*many);
    EXPECT_EQ(first.size(), 60);
    QStringList sortedFirst = first, sortedSecond = second;
    sortedFirst.sort();
    sortedSecond.sort();
    // Compared as sorted copies, the two orders hold the same names, so a shuffle neither loses
    // nor repeats an item.
    EXPECT_EQ(sortedFirst, sortedSecond);
    EXPECT_NE(first, second);
    EXPECT_NE(first, sortedFirst);
}

// Reversing goes by the present order and needs no key. It answers true when it has turned the
// listing round and false for an empty folder.
TEST_F(ViewerOFISortTest, ReflectReversesAndSelectsNothing) {
    const TavraFolderPtr three = box.FolderOf(QStringLiteral("three"), 3);
    ASSERT_TRUE(viewer->Open(three));
    // Item 2 of 3 keeps its position when the list is reversed, so a selection merely carried
    // along would still read 2. The empty result shows that it is cleared.
    three->SetSelect(2, true);
    EXPECT_TRUE(VOFI::ViewerOFI_Sort_Reflect(viewer));
    EXPECT_EQ(NamesOf(*three), (QStringList{"f003.txt", "f002.txt", "f001.txt"}));
    EXPECT_TRUE(three->SelectionIndex().empty());
    EXPECT_EQ(three->GetFocusedNum(), 0);

    ASSERT_TRUE(viewer->Open(box.FolderOf(QStringLiteral("empty"), 0)));
    EXPECT_FALSE(VOFI::ViewerOFI_Sort_Reflect(viewer));
}

}  // namespace
