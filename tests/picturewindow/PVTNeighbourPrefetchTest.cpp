// The neighbour prefetch of a tab strip: the tabs beside the shown one are warmed once the shown
// picture is whole, within the picture budget, and tabs that leave the neighbourhood are
// cancelled (their kept pictures let go).
#include <QCoreApplication>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "FakePVTStrip.h"
#include "picturewindow/PVTPictureFixture.h"
#include "picturewindow/PVTDB.h"
#include "picturewindow/PVTItem.h"
#include "picturewindow/PVTNeighbourPrefetch.h"
#include "tasks/PVTPictureSource.h"
#include "picturewindow/PVTPref.h"
#include "picturewindow/PVT_TOpenImgOnDef.h"
#include "support/Sandbox.h"
#include "tasks/CPicMng.h"
#include "tasks/PictureMemoryMng.h"
#include "tasks/TaskMng.h"
#include "support/QtWaits.h"

namespace {

FolderItem MakeNeighbourJpeg(const Sandbox& box, const QString& relative, int w, int h, int shade) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(qRgb(shade, 255 - shade, 90));
    const FolderItem file = box.MakeFile(relative);
    EXPECT_TRUE(image.save(box.Path(relative), "JPG", 85)) << relative.toStdString();
    return file;
}

class PVTNeighbourPrefetchTest : public PVTPictureFixture {
protected:
    void TearDown() override {
        if (strip) PVTForgetNeighbourPrefetch(strip);
        items.clear();
        PVTPictureFixture::TearDown();
    }

    // Opens count JPEGs of w x h into one strip, lets their first full decodes end, then leaves
    // every tab with nothing in memory: no stack, no kept picture.
    void OpenTabs(int count, int w, int h) {
        for (int i = 0; i < count; ++i) {
            const FolderItem file = MakeNeighbourJpeg(box, QStringLiteral("n%1.jpg").arg(i), w, h, 40 * i);
            PVTDB::PVTDB_OpenFWithReduced(file, PVT_TOpenImgOnDef::DecodeReduced(file, QSize(720, 580)));
            items.push_back(PVTDB::FindOpenItem(file));
            ASSERT_TRUE(items.back());
        }
        strip = &windows.At(0)->FakeStrip();
        ASSERT_EQ(strip->Count(), count);
        for (const PVTItemPtr& item : items) {
            Drain(item);
            ASSERT_TRUE(item->PictureStack());
            item->ReleaseImg();
            item->CancelPrefetch();
            Drain(item);
        }
        ASSERT_EQ(PVTPictureSource::KeptBytes(), 0);
    }
    // Shows the tab as the window does: the old tab lets its picture go, the new one is asked for
    // and, here, waited for until whole.
    void Show(int32_t index) {
        if (const PVTItemPtr old = strip->GetItemAtIndex(strip->SelectionIndex())) old->ReleaseImg();
        strip->SelectAtIndex(index);
        const PVTItemPtr item = items.at(size_t(index));
        (void)item->PictureForView();
        QTRY_VERIFY_WITH_TIMEOUT(item->PictureStack() != nullptr, 10000);
    }
    static void Drain(const PVTItemPtr& item) { PVTPictureFixture::Drain(item, true); }
    void DrainAll() {
        for (const PVTItemPtr& item : items) Drain(item);
    }
    // The tabs whose picture is there without a decode: taken at once on the main thread, which
    // never decodes. Asks only tabs without a stack, and cancels what the asking started.
    std::vector<int> Warm() {
        std::vector<int> warm;
        for (size_t i = 0; i < items.size(); ++i) {
            if (items[i]->PictureStack()) continue;
            const PVTItem::ViewPicture shown = items[i]->PictureForView();
            if (shown.full) warm.push_back(int(i));
        }
        return warm;
    }
    int64_t PictureBytes() const { return PVTPictureSource::PictureBytes(items.at(0)->FullSize()); }

    FakePVTWindows windows;
    FakePVTStrip* strip = nullptr;
    std::vector<PVTItemPtr> items;
};

struct NeighbourCase {
    const char* name;
    int tabs;
    int32_t selected;
    std::vector<int> expected;  // tabs warmed besides the selected one
};

class PVTNeighbourPrefetchTable : public PVTNeighbourPrefetchTest,
                                  public ::testing::WithParamInterface<NeighbourCase> {};

TEST_P(PVTNeighbourPrefetchTable, WarmsThePreviousAndTheNextTab) {
    const auto& c = GetParam();
    OpenTabs(c.tabs, 320, 240);
    Show(c.selected);
    PVTPrefetchNeighbours(strip, c.selected);
    DrainAll();
    EXPECT_EQ(PVTPictureSource::KeptBytes(), int64_t(c.expected.size()) * PictureBytes());
    EXPECT_EQ(Warm(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, PVTNeighbourPrefetchTable,
                         ::testing::Values(NeighbourCase{"middle", 5, 2, {1, 3}}, NeighbourCase{"firstWraps", 5, 0, {1, 4}},
                                           NeighbourCase{"lastWraps", 5, 4, {0, 3}}, NeighbourCase{"twoTabs", 2, 1, {0}},
                                           NeighbourCase{"oneTab", 1, 0, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PVTNeighbourPrefetchTest, MovingOnCancelsTabsThatAreNoLongerNeighbours) {
    OpenTabs(6, 320, 240);
    Show(2);
    PVTPrefetchNeighbours(strip, 2);
    // A newer call before the older work has ended: tab 3 stays a neighbour, 1 does not.
    Show(3);
    PVTPrefetchNeighbours(strip, 3);
    EXPECT_FALSE(items[1]->IsPictureLoading());
    DrainAll();
    // Tab 2 was left (its picture kept) and is a neighbour; 4 was warmed; 1 let go.
    EXPECT_EQ(PVTPictureSource::KeptBytes(), 2 * PictureBytes());
    EXPECT_EQ(PVTNeighbourPrefetch::PrefetchedCount(strip), 3);
    // A jump far away lets every former neighbour go, the tab left too.
    Show(0);
    PVTPrefetchNeighbours(strip, 0);
    DrainAll();
    EXPECT_EQ(Warm(), (std::vector<int>{1, 5}));
}

TEST_F(PVTNeighbourPrefetchTest, NothingIsWarmedBeforeTheShownPictureIsWhole) {
    OpenTabs(3, 320, 240);
    strip->SelectAtIndex(1);
    ASSERT_EQ(items[1]->PictureStack(), nullptr);
    PVTPrefetchNeighbours(strip, 1);
    EXPECT_FALSE(items[0]->IsPictureLoading());
    EXPECT_FALSE(items[2]->IsPictureLoading());
    DrainAll();
    EXPECT_EQ(PVTPictureSource::KeptBytes(), 0);
    // No tab selected: the strip's prefetches are dropped.
    PVTPrefetchNeighbours(strip, -1);
    EXPECT_EQ(PVTNeighbourPrefetch::PrefetchedCount(strip), 0);
}

TEST_F(PVTNeighbourPrefetchTest, TheBudgetLimitsWhatIsWarmed) {
    OpenTabs(3, 1400, 1000);
    Show(1);
    // What the shown tab still does after its stack is there (on a loaded machine, after Show
    // returned) is counted before the budget is set from it.
    DrainAll();
    const int64_t used = PictureMemoryMng::GetTotalAllocatedMemoryByte();
    ASSERT_GE(used, PictureBytes()) << "the shown picture is counted";
    // No room beside the shown picture: nothing is started.
    CPicMng::SetMaxMemSizeByte(std::max<int64_t>(8LL * 1024 * 1024, used));
    PVTPrefetchNeighbours(strip, 1);
    EXPECT_FALSE(items[0]->IsPictureLoading());
    EXPECT_FALSE(items[2]->IsPictureLoading());

    // Room for one more: the next tab is warmed, the previous one is not.
    const int64_t budget = used + PictureBytes() * 3 / 2;
    ASSERT_GT(budget, 8LL * 1024 * 1024) << "below the registry's smallest budget";
    CPicMng::SetMaxMemSizeByte(budget);
    PVTPrefetchNeighbours(strip, 1);
    EXPECT_TRUE(items[2]->IsPictureLoading());
    EXPECT_FALSE(items[0]->IsPictureLoading());
    DrainAll();
    EXPECT_EQ(Warm(), (std::vector<int>{2}));
}

}  // namespace
