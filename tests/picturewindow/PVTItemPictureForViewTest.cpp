// What a picture view is given for an item when its tab is shown: the full picture when it is in
// memory, else the reduced copy with the full size while the full picture comes back on the
// item's queue (never decoded on the main thread); and the view taking the full picture in place
// of that copy without moving.
#include <QCoreApplication>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "FakePVTStrip.h"
#include "controls/ImgViewerStatus.h"
#include "controls/KiriImgView.h"
#include "picturewindow/PVTPictureFixture.h"
#include "picturewindow/PVTTestFiles.h"
#include "picturewindow/PVTDB.h"
#include "picturewindow/PVTItem.h"
#include "tasks/PVTPictureSource.h"
#include "picturewindow/PVTPref.h"
#include "picturewindow/PVT_TOpenImgOnDef.h"
#include "support/Sandbox.h"
#include "tasks/CPicMng.h"
#include "tasks/TaskMng.h"
#include "tasks/TaskMngTestSupport.h"
#include "support/QtWaits.h"

namespace {

using tasktest::Gate;

class PVTItemPictureForViewTest : public PVTPictureFixture {
protected:
    static void Drain(const PVTItemPtr& item) { PVTPictureFixture::Drain(item, true); }
    // Opens the JPEG as the opening task does and lets its first full decode end.
    PVTItemPtr OpenJpeg(const QString& name, int w, int h) {
        const FolderItem file = MakeHalvesFile(box, name, w, h);
        PVTDB::PVTDB_OpenFWithReduced(file, PVT_TOpenImgOnDef::DecodeReduced(file, QSize(720, 580)));
        const PVTItemPtr item = PVTDB::FindOpenItem(file);
        EXPECT_TRUE(item);
        if (item) Drain(item);
        return item;
    }

    FakePVTWindows windows;
};

TEST_F(PVTItemPictureForViewTest, AReleasedPictureComesBackReducedFirstAndTheViewSwapsWithoutAJump) {
    const PVTItemPtr item = OpenJpeg("a.jpg", 1600, 1200);
    ASSERT_TRUE(item);
    FakePVTStrip& strip = windows.At(0)->FakeStrip();
    const PicturePtr first = item->Picture();
    ASSERT_TRUE(first);
    // While whole, the view gets the full picture.
    const PVTItem::ViewPicture whole = item->PictureForView();
    EXPECT_TRUE(whole.full);
    EXPECT_EQ(whole.picture, first);
    EXPECT_EQ(whole.fullSize, QSize(1600, 1200));

    // The tab is left and its kept picture let go; then it is shown again while the item's queue
    // is busy: the main thread gets the reduced copy at once and decodes nothing.
    KiriImgView view;
    view.resize(720, 580);
    view.SetImage(first);
    auto status = std::make_shared<ImgViewerStatus>();
    status->Scale = 0.75;
    status->ScrollX = 150;
    status->ScrollY = -60;
    status->SelectionRect = {400, 300, 500, 200};
    view.SetStatus(status);
    item->ViewerStatus = view.Status();
    item->ReleaseImg();
    item->CancelPrefetch();
    Drain(item);
    const std::shared_ptr<Gate> gate = HoldQueue(item);
    const int redraws = strip.RedrawContentsCount.load();
    const PVTItem::ViewPicture shown = item->PictureForView();
    EXPECT_FALSE(shown.full);
    ASSERT_TRUE(shown.picture);
    EXPECT_EQ(shown.fullSize, QSize(1600, 1200));
    EXPECT_EQ(QSize(shown.picture->Width(), shown.picture->Height()), QSize(800, 600)) << "made for the default window";
    EXPECT_TRUE(item->IsPictureLoading()) << "the full picture's return was started";
    EXPECT_EQ(item->PictureStack(), nullptr);

    // The window's order: the picture, then the tab's state; the stand-in works in full pixels.
    view.SetImageStandIn(shown.picture, shown.fullSize);
    view.SetStatus(item->ViewerStatus);
    EXPECT_EQ(view.ImageSize(), QSize(1600, 1200));
    EXPECT_EQ(view.ScrollX(), 150);
    EXPECT_EQ(view.SelectionRect, (Coodinates::sRect{400, 300, 500, 200}));

    gate->Open();
    QTRY_VERIFY_WITH_TIMEOUT(strip.RedrawContentsCount.load() > redraws, 10000);
    const PVTItem::ViewPicture back = item->PictureForView();
    ASSERT_TRUE(back.full);
    EXPECT_EQ(back.fullSize, QSize(1600, 1200));
    view.SetImage(back.picture);
    EXPECT_FALSE(view.IsStandIn());
    EXPECT_DOUBLE_EQ(view.Scale(), 0.75);
    EXPECT_EQ(view.ScrollX(), 150);
    EXPECT_EQ(view.ScrollY(), -60);
    EXPECT_EQ(view.SelectionRect, (Coodinates::sRect{400, 300, 500, 200}));
}

TEST_F(PVTItemPictureForViewTest, AKeptPictureIsGivenWholeAtOnce) {
    const PVTItemPtr item = OpenJpeg("k.jpg", 900, 700);
    ASSERT_TRUE(item);
    const PicturePtr first = item->Picture();
    item->ReleaseImg();
    ASSERT_EQ(item->PictureStack(), nullptr);
    const PVTItem::ViewPicture shown = item->PictureForView();
    EXPECT_TRUE(shown.full);
    EXPECT_EQ(shown.picture, first) << "the kept picture itself, not a decode";
    EXPECT_FALSE(item->IsPictureLoading());
}

struct MadeWholeCase {
    const char* name;
    int w, h;
    QSize reduced;  // the copy kept for the default 720 x 580 window
};

class PVTItemPictureForViewWhole : public PVTItemPictureForViewTest,
                                   public ::testing::WithParamInterface<MadeWholeCase> {};

// An item made from its whole picture (formats without a reduced stage) gets its reduced copy
// on its queue when its tab is left; a small picture is kept as it is.
TEST_P(PVTItemPictureForViewWhole, GetsItsCopyWhenItsTabIsLeft) {
    const auto& c = GetParam();
    const FolderItem file = MakeHalvesFile(box, QStringLiteral("w.jpg"), c.w, c.h);
    const auto item = std::make_shared<PVTItem>(file, Picture::FromQImage(QImage(box.Path("w.jpg"))));
    ASSERT_TRUE(item->PictureStack());
    item->ReleaseImg();
    Drain(item);
    item->CancelPrefetch();
    const std::shared_ptr<Gate> gate = HoldQueue(item);
    const PVTItem::ViewPicture shown = item->PictureForView();
    EXPECT_FALSE(shown.full);
    ASSERT_TRUE(shown.picture);
    EXPECT_EQ(QSize(shown.picture->Width(), shown.picture->Height()), c.reduced);
    EXPECT_EQ(shown.fullSize, QSize(c.w, c.h));
    // Left on the left half, right on the right half, as in the full picture.
    EXPECT_GT(qRed(shown.picture->Image().pixel(2, c.reduced.height() / 2)), 180);
    EXPECT_GT(qBlue(shown.picture->Image().pixel(c.reduced.width() - 3, c.reduced.height() / 2)), 180);
    gate->Open();
    Drain(item);
    EXPECT_TRUE(item->PictureForView().full);
}

INSTANTIATE_TEST_SUITE_P(Table, PVTItemPictureForViewWhole,
                         ::testing::Values(MadeWholeCase{"wide", 2000, 1000, QSize(720, 360)},
                                           MadeWholeCase{"tall", 1000, 2000, QSize(290, 580)},
                                           MadeWholeCase{"small", 300, 200, QSize(300, 200)}),
                         [](const auto& info) { return std::string(info.param.name); });

// Visited again before its copy was made: one pixel stands in for the full size, so the view's
// coordinates (and with them the tab's scroll position) hold until the full picture is in.
TEST_F(PVTItemPictureForViewTest, WithoutACopyYetAPixelStandsInForTheFullSize) {
    const FolderItem file = MakeHalvesFile(box, QStringLiteral("q.jpg"), 1200, 900);
    const auto item = std::make_shared<PVTItem>(file, Picture::FromQImage(QImage(box.Path("q.jpg"))));
    const std::shared_ptr<Gate> gate = HoldQueue(item);
    item->ReleaseImg();  // the copy is queued behind the gate
    const PVTItem::ViewPicture shown = item->PictureForView();
    EXPECT_FALSE(shown.full);
    ASSERT_TRUE(shown.picture);
    EXPECT_EQ(QSize(shown.picture->Width(), shown.picture->Height()), QSize(1, 1));
    EXPECT_EQ(shown.fullSize, QSize(1200, 900));
    KiriImgView view;
    view.resize(400, 300);
    view.SetImageStandIn(shown.picture, shown.fullSize);
    view.SetScale(1.0);
    view.SetScrollX(250);
    EXPECT_EQ(view.ScrollX(), 250) << "limits of the full picture";
    gate->Open();
    Drain(item);
    const PVTItem::ViewPicture whole = item->PictureForView();
    ASSERT_TRUE(whole.full);
    view.SetImage(whole.picture);
    EXPECT_EQ(view.ScrollX(), 250);
}

TEST_F(PVTItemPictureForViewTest, AnEditedPictureIsAlwaysGivenWhole) {
    const PVTItemPtr item = OpenJpeg("e.jpg", 800, 600);
    ASSERT_TRUE(item);
    item->SetIsEditted(true);
    item->ReleaseImg();
    const PVTItem::ViewPicture shown = item->PictureForView();
    EXPECT_TRUE(shown.full);
    ASSERT_TRUE(shown.picture);
    EXPECT_EQ(QSize(shown.picture->Width(), shown.picture->Height()), QSize(800, 600));
}

}  // namespace
