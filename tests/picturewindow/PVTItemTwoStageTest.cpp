// Opened pictures in two stages: the opening task gives a JPEG's item a reduced picture and the
// item reads the full one on its queue (locked until then); the main thread never waits for it,
// a worker does; an unedited picture that leaves its tab is kept and taken again without a
// decode; prefetch; a file whose full decode fails; a PNG (no reduced stage).
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "FakePVTStrip.h"
#include "PVTEditTestSteps.h"
#include "PVTTestFiles.h"
#include "model/FList.h"
#include "picturewindow/PVTPictureFixture.h"
#include "picturewindow/PVTDB.h"
#include "picturewindow/PVTItem.h"
#include "tasks/PVTPictureSource.h"
#include "picturewindow/PVTPref.h"
#include "picturewindow/PVTTabDrawer.h"
#include "picturewindow/PVT_TOpenImgOnDef.h"
#include "picturewindow/StackablePicture.h"
#include "support/Sandbox.h"
#include "tasks/CPicMng.h"
#include "tasks/TaskMng.h"
#include "tasks/TaskMngTestSupport.h"
#include "support/QtWaits.h"

namespace {

using Status = PVTPictureSource::Status;
using tasktest::Gate;

// Keeps the first `bytes` bytes of the file (a cut-off download).
void Truncate(const Sandbox& box, const QString& relative, qint64 bytes) {
    QFile f(box.Path(relative));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.resize(bytes));
}

// The item's picture asked for on a thread of its own, as an edit chain's take step asks.
PicturePtr PictureOnWorker(const PVTItemPtr& item) {
    auto out = std::make_shared<PicturePtr>();
    std::thread worker([item, out] { *out = item->Picture(); });
    worker.join();
    return *out;
}

class PVTItemTwoStageTest : public PVTPictureFixture {
protected:

    // Runs the opening task to its end on a thread of its own, then lets the main thread take
    // the openings it posted, once: what those start comes in later passes.
    static void OpenThroughTask(const FolderItem& file) {
        auto task = std::make_shared<PVT_TOpenImgOnDef>(FList(file));
        std::thread worker([task] { (void)task->Run(Variant()); });
        worker.join();
        QCoreApplication::processEvents();
    }

    FakePVTWindows windows;
};

TEST_F(PVTItemTwoStageTest, AJpegOpensReducedAndLockedThenGetsItsFullPictureAndStack) {
    const FolderItem file = MakeHalvesFile(box, "big.jpg", 1600, 1200);
    OpenThroughTask(file);
    const PVTItemPtr item = PVTDB::FindOpenItem(file);
    ASSERT_TRUE(item);
    FakePVTStrip* strip = &windows.At(0)->FakeStrip();
    EXPECT_EQ(item->Panel(), strip);

    // First stage: the default window (720 x 580) fits 720 x 540 of the picture; 1/2 is the
    // smallest DCT scale that still covers it. Size from the header; no stack yet: locked.
    EXPECT_TRUE(item->IsItemInitted());
    const PicturePtr reduced = item->ReducedPicture();
    ASSERT_TRUE(reduced);
    EXPECT_EQ(QSize(reduced->Width(), reduced->Height()), QSize(800, 600));
    EXPECT_EQ(item->FullSize(), QSize(1600, 1200));
    EXPECT_EQ(item->PictureStack(), nullptr);
    EXPECT_TRUE(item->IsPictureLoading());
    EXPECT_TRUE(item->IsPictureLocked());
    PVTTabDrawer drawer;
    EXPECT_TRUE(drawer.Icon(item)) << "the tab shows the reduced picture's icon meanwhile";
    EXPECT_EQ(item->State(), PVTItem::LoadState::Loading) << "drawing the icon asks for nothing more";

    // Second stage: the full picture becomes the stack, the tab and the shown picture follow.
    const int contentRedraws = strip->RedrawContentsCount.load();
    QTRY_VERIFY_WITH_TIMEOUT(item->PictureStack() != nullptr, 10000);
    const PicturePtr full = item->Picture();
    ASSERT_TRUE(full);
    EXPECT_EQ(QSize(full->Width(), full->Height()), QSize(1600, 1200));
    EXPECT_EQ(item->PictureStack()->SlotCount(), PVTPref::MaxUndoCount() + 1);
    EXPECT_EQ(item->ReducedPicture(), nullptr);
    EXPECT_FALSE(item->IsPictureLoading());
    EXPECT_FALSE(item->IsPictureLocked());
    EXPECT_GT(strip->RedrawContentsCount.load(), contentRedraws);
    const QColor left = full->Image().pixelColor(10, 600);
    const QColor right = full->Image().pixelColor(1590, 600);
    EXPECT_GT(left.red(), 180);
    EXPECT_GT(right.blue(), 180);

    // An edit chain's key counts as locked as well.
    const int32_t key = item->PictureStack()->Lock();
    EXPECT_TRUE(item->IsPictureLocked());
    item->PictureStack()->UnLock(key);
    EXPECT_FALSE(item->IsPictureLocked());
}

TEST_F(PVTItemTwoStageTest, TheMainThreadNeverWaitsForTheFullPictureAWorkerDoes) {
    const FolderItem file = MakeHalvesFile(box, "w.jpg", 640, 480);
    QImage decoded(box.Path("w.jpg"));
    const auto item = std::make_shared<PVTItem>(file, Picture::FromQImage(decoded));
    ASSERT_TRUE(item->PictureStack());
    item->ReleaseImg();  // unedited, and the source never read it: the next visit decodes
    ASSERT_EQ(item->PictureStack(), nullptr);

    // The item's queue is busy: the main thread's ask posts the decode and answers at once.
    const std::shared_ptr<Gate> gate = HoldQueue(item);
    EXPECT_EQ(item->Picture(), nullptr);
    EXPECT_TRUE(item->IsPictureLoading());
    EXPECT_TRUE(item->IsPictureLocked());
    EXPECT_EQ(item->Picture(), nullptr) << "asked again while loading: still no wait";

    // A worker takes the posted decode over and gets the stack's picture.
    const PicturePtr onWorker = PictureOnWorker(item);
    ASSERT_TRUE(onWorker);
    EXPECT_EQ(QSize(onWorker->Width(), onWorker->Height()), QSize(640, 480));
    ASSERT_TRUE(item->PictureStack());
    EXPECT_EQ(item->PictureStack()->SlotCount(), 6) << "a picture read again gets 6 states";
    EXPECT_FALSE(item->IsPictureLoading());
    gate->Open();
    Drain(item);
    // The main thread's callback finds the stack made and keeps it.
    EXPECT_EQ(item->Picture(), onWorker);
}

TEST_F(PVTItemTwoStageTest, AnEditPostedWhileLoadingWaitsForTheFullPictureOnItsWorker) {
    const FolderItem file = MakeHalvesFile(box, "e.jpg", 320, 240);
    const PVTPictureSource::ReducedPicture reduced = PVT_TOpenImgOnDef::DecodeReduced(file, QSize(100, 100));
    ASSERT_EQ(reduced.status, Status::Ok);
    const PVTItemPtr item = PVTItem::MakeWithReduced(file, reduced);
    ASSERT_TRUE(item);
    // The chain's take step runs on the item's queue and waits there; nothing waits here.
    item->PostPicEditTask(std::make_shared<PaintStep>(item, QColor(0, 255, 0)));
    Drain(item);
    ASSERT_TRUE(item->PictureStack());
    EXPECT_TRUE(item->IsEditted());
    EXPECT_TRUE(item->PictureStack()->EnableUndo()) << "the edit was put back on the full picture";
    const PicturePtr edited = item->Picture();
    ASSERT_TRUE(edited);
    EXPECT_EQ(edited->Width(), 320);
    EXPECT_EQ(edited->Image().pixelColor(0, 0), QColor(0, 255, 0));
    EXPECT_FALSE(item->IsPictureLocked());
}

TEST_F(PVTItemTwoStageTest, AChainPostedWhileLoadingKeepsItsTurnOnTheNewStack) {
    const FolderItem file = MakeHalvesFile(box, "k.jpg", 200, 100);
    const auto item = std::make_shared<PVTItem>(file, Picture::FromQImage(QImage(box.Path("k.jpg"))));
    item->ReleaseImg();
    const std::shared_ptr<Gate> gate = HoldQueue(item);
    EXPECT_EQ(item->Picture(), nullptr);  // the decode waits behind the held queue

    // A is posted without a stack; the stack comes (a worker asks); B is posted after it. A runs
    // first and must find the stack free for it, not taken by B.
    item->PostPicEditTask(std::make_shared<PaintStep>(item, QColor(0, 255, 0)));
    ASSERT_TRUE(PictureOnWorker(item));
    ASSERT_TRUE(item->PictureStack());
    EXPECT_TRUE(item->IsPictureLocked()) << "the stack's key waits for chain A";
    item->PostPicEditTask(std::make_shared<PaintStep>(item, QColor(255, 0, 255)));
    gate->Open();
    Drain(item);

    const StackablePicturePtr stack = item->PictureStack();
    ASSERT_TRUE(stack);
    EXPECT_EQ(stack->CurrentIndex(), 2) << "both edits are in the history";
    EXPECT_FALSE(stack->IsLocked());
    EXPECT_EQ(item->Picture()->Image().pixelColor(0, 0), QColor(255, 0, 255));
    stack->Undo();
    EXPECT_EQ(item->Picture()->Image().pixelColor(0, 0), QColor(0, 255, 0));
}

TEST_F(PVTItemTwoStageTest, AnUneditedPictureLeftAndVisitedAgainIsNotDecodedAgain) {
    const FolderItem file = MakeHalvesFile(box, "r.jpg", 800, 600);
    OpenThroughTask(file);
    const PVTItemPtr item = PVTDB::FindOpenItem(file);
    ASSERT_TRUE(item);
    QTRY_VERIFY_WITH_TIMEOUT(item->PictureStack() != nullptr, 10000);
    const PicturePtr first = item->Picture();
    ASSERT_TRUE(first);

    const int64_t keptBefore = PVTPictureSource::KeptBytes();
    item->ReleaseImg();
    EXPECT_EQ(item->PictureStack(), nullptr);
    EXPECT_EQ(PVTPictureSource::KeptBytes(), keptBefore + first->SizeInBytes());
    // The main thread never decodes: a picture at once is the kept one, the same object.
    const PicturePtr again = item->Picture();
    EXPECT_EQ(again, first);
    ASSERT_TRUE(item->PictureStack());
    EXPECT_EQ(item->PictureStack()->SlotCount(), 6);
    EXPECT_FALSE(item->IsPictureLoading());
    EXPECT_EQ(PVTPictureSource::KeptBytes(), keptBefore) << "taken back: no longer counted as kept";

    // Once edited, the file's picture is no longer kept aside: a leaving tab keeps its history.
    item->SetIsEditted(true);
    item->ReleaseImg();
    ASSERT_TRUE(item->PictureStack());
    EXPECT_EQ(PVTPictureSource::KeptBytes(), keptBefore);
}

TEST_F(PVTItemTwoStageTest, APrefetchWarmsThePictureAndACancelledOneLeavesNothing) {
    const FolderItem file = MakeHalvesFile(box, "p.jpg", 400, 300);
    const auto item = std::make_shared<PVTItem>(file, Picture::FromQImage(QImage(box.Path("p.jpg"))));
    item->ReleaseImg();
    ASSERT_EQ(item->PictureStack(), nullptr);

    // Cancelled while it waits behind other work: nothing comes of it.
    std::shared_ptr<Gate> gate = HoldQueue(item);
    item->Prefetch();
    EXPECT_TRUE(item->IsPictureLoading());
    item->CancelPrefetch();
    EXPECT_FALSE(item->IsPictureLoading());
    gate->Open();
    Drain(item);
    EXPECT_EQ(item->PictureStack(), nullptr);

    // Warmed: no stack yet (a prefetch is not a visit), then the visit takes it without waiting.
    item->Prefetch();
    Drain(item);
    EXPECT_FALSE(item->IsPictureLoading());
    EXPECT_EQ(item->PictureStack(), nullptr);
    const PicturePtr picture = item->Picture();
    ASSERT_TRUE(picture);
    EXPECT_EQ(QSize(picture->Width(), picture->Height()), QSize(400, 300));
    ASSERT_TRUE(item->PictureStack());

    // With a stack, a prefetch does nothing and CancelPrefetch does not touch the picture.
    item->Prefetch();
    EXPECT_FALSE(item->IsPictureLoading());
    item->CancelPrefetch();
    EXPECT_EQ(item->Picture(), picture);
}

TEST_F(PVTItemTwoStageTest, DamagedJpegs) {
    // Cut off before the picture ends: the opening task opens nothing (no grey remainder).
    MakeHalvesFile(box, "cut.jpg", 640, 480);
    Truncate(box, "cut.jpg", QFile(box.Path("cut.jpg")).size() / 2);
    OpenThroughTask(box.MakeFile("cut.jpg"));
    QCoreApplication::processEvents();
    EXPECT_EQ(PVTDB::Count(), 0);

    // Not a picture at all under a JPEG name: nothing either.
    {
        QFile f(box.Path("text.jpg"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("this is no picture");
    }
    OpenThroughTask(box.MakeFile("text.jpg"));
    EXPECT_EQ(PVTDB::Count(), 0);

    // Damaged between the two stages: the item drops its reduced picture and has none.
    const FolderItem later = MakeHalvesFile(box, "later.jpg", 640, 480);
    const PVTPictureSource::ReducedPicture reduced = PVT_TOpenImgOnDef::DecodeReduced(later, QSize(100, 100));
    ASSERT_EQ(reduced.status, Status::Ok);
    Truncate(box, "later.jpg", QFile(box.Path("later.jpg")).size() / 2);
    const PVTItemPtr item = PVTItem::MakeWithReduced(later, reduced);
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->ReducedPicture());
    Drain(item);
    EXPECT_TRUE(item->IsItemInitted());
    EXPECT_EQ(item->ReducedPicture(), nullptr);
    EXPECT_EQ(item->PictureStack(), nullptr);
    EXPECT_EQ(item->Picture(), nullptr);
    EXPECT_EQ(PictureOnWorker(item), nullptr);
    EXPECT_FALSE(item->IsPictureLoading());
    EXPECT_FALSE(item->IsPictureLocked());
}

TEST_F(PVTItemTwoStageTest, APngHasNoReducedStageAndOpensWithItsFullPicture) {
    const FolderItem file = MakePictureFile(box, "plain.png", 30, 20);
    EXPECT_EQ(PVT_TOpenImgOnDef::DecodeReduced(file, QSize(720, 580)).status, Status::Skipped);
    OpenThroughTask(file);
    const PVTItemPtr item = PVTDB::FindOpenItem(file);
    ASSERT_TRUE(item);
    // Decoded whole on the task's worker: the stack is there at once.
    ASSERT_TRUE(item->PictureStack());
    EXPECT_EQ(item->ReducedPicture(), nullptr);
    EXPECT_EQ(item->FullSize(), QSize(30, 20));
    EXPECT_FALSE(item->IsPictureLocked());
    EXPECT_EQ(item->Picture()->Width(), 30);
}

}  // namespace
