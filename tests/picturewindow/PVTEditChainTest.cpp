// The edit chain of an opened picture: the group's make-up and name, the order of edits posted on
// one picture under the stack's lock key, a refused put-back failing its group, the take and
// put-back steps on their own, the progress text in the tab, and (under TSan) chains on the
// worker while the main thread undoes, draws and posts.
#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include "FakePVTStrip.h"
#include "PVTEditTestSteps.h"
#include "PVTTestFiles.h"
#include "picturewindow/PVTDB.h"
#include "picturewindow/PVTItem.h"
#include "picturewindow/PVTTabDrawer.h"
#include "picturewindow/PVTPref.h"
#include "picturewindow/StackablePicture.h"
#include "picturewindow/TGetImgFromPVTItem.h"
#include "picturewindow/TPVTPicEditTaskGroup.h"
#include "picturewindow/TSetImgToPVTItem.h"
#include "support/LogRows.h"
#include "support/Sandbox.h"
#include "support/ScopedAppBackGround.h"
#include "tasks/FunctionTask.h"
#include "tasks/TaskMng.h"
#include "support/ScopedReset.h"

namespace {

class PVTEditChainTest : public ::testing::Test {
protected:
    void SetUp() override {
        PVTDB::InitPVTDB();
        file = MakePictureFile(box, QStringLiteral("photo.png"), 8, 6, QColor(10, 20, 30));
        window = windows.Make();
        PVTDB::PVTDB_OpenFWithDefaultPVTWin(file);
        item = PVTDB::FindOpenItem(file);
        ASSERT_TRUE(item);
        ASSERT_TRUE(item->PictureStack());
    }
    void TearDown() override {
        if (item) WaitIdle();
        item.reset();
        PVTDB::ReleasePVTDB();
    }

    // Waits until the item's queue has nothing left, then lets the main thread take what the
    // workers handed it.
    void WaitIdle() {
        const std::shared_ptr<TaskMng> manager = item->Manager();
        EXPECT_TRUE(QTest::qWaitFor([manager] { return !manager->IsRunning(); }, 20000));
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    QColor CurrentCorner() {
        const PicturePtr picture = item->PictureStack()->Picture();
        return picture ? picture->Image().pixelColor(0, 0) : QColor();
    }

    Sandbox box;
    FakePVTWindows windows;
    FakePVTWindow* window = nullptr;
    FolderItem file;
    PVTItemPtr item;
    ScopedReset<&PVTPref::ResetPVTPref> freshPrefs;
};

struct GroupCase {
    bool newPicture;   // a NOTAttachParam step
    bool editedFirst;  // the item holds an edit already
    int32_t steps;
    bool star;
};

class PVTEditGroupTest : public PVTEditChainTest, public ::testing::WithParamInterface<GroupCase> {};

TEST_P(PVTEditGroupTest, TheGroupHoldsItsStepsAndIsNamedAfterTheItem) {
    const GroupCase c = GetParam();
    if (c.editedFirst) {
        item->PostPicEditTask(std::make_shared<PaintStep>(item, Qt::white));
        WaitIdle();
    }
    auto seen = std::make_shared<SeenGroup>();
    if (c.newPicture)
        item->PostPicEditTask(std::make_shared<NewPictureStep>(item, Qt::blue, seen));
    else
        item->PostPicEditTask(std::make_shared<PaintStep>(item, Qt::blue, seen));
    EXPECT_TRUE(item->IsEditted());  // at once, before the chain ran
    WaitIdle();
    std::lock_guard lock(seen->mutex);
    EXPECT_EQ(seen->steps, c.steps);
    EXPECT_EQ(seen->name, file.DisplayName() + (c.star ? QStringLiteral("*") : QString()) + QStringLiteral(" を編集"));
    EXPECT_EQ(item->PictureStack()->CurrentIndex(), c.editedFirst ? 2 : 1);
    EXPECT_FALSE(item->PictureStack()->IsLocked());
}

INSTANTIATE_TEST_SUITE_P(Chains, PVTEditGroupTest,
                         ::testing::Values(GroupCase{false, false, 4, false}, GroupCase{true, false, 3, false},
                                           GroupCase{false, true, 4, true}, GroupCase{true, true, 3, true}));

TEST_F(PVTEditChainTest, TwoEditsPostedBeforeEitherRanAreBothStored) {
    LogRows log;
    auto first = std::make_shared<PaintStep>(item, Qt::red);
    first->AddGate();  // holds the first chain until the second is posted
    item->PostPicEditTask(first);
    item->PostPicEditTask(std::make_shared<PaintStep>(item, Qt::green));  // its put-back gets key 0
    first->Open();
    EXPECT_TRUE(log.Rows(QStringLiteral("StackablePicture")).join(QLatin1Char('\n')).contains(QStringLiteral("ロック失敗")));
    WaitIdle();
    const StackablePicturePtr stack = item->PictureStack();
    EXPECT_EQ(stack->CurrentIndex(), 2);
    EXPECT_EQ(CurrentCorner(), QColor(Qt::green));
    stack->Undo();
    EXPECT_EQ(CurrentCorner(), QColor(Qt::red));
    stack->Undo();
    EXPECT_EQ(CurrentCorner(), QColor(10, 20, 30));
    EXPECT_FALSE(stack->IsLocked());
}

TEST_F(PVTEditChainTest, AKeylessPutBackRefusedByALaterEditsKeyFailsItsGroup) {
    LogRows log;
    // First edit stored; the second (key 0) stops inside its edit; a third is posted meanwhile and
    // takes a real key; the second's push is then refused.
    // The first waits at its gate, so that the second is made while the first key is out.
    auto first = std::make_shared<PaintStep>(item, Qt::red);
    first->AddGate();
    item->PostPicEditTask(first);
    auto second = std::make_shared<PaintStep>(item, Qt::green);
    second->AddGate();
    item->PostPicEditTask(second);
    first->Open();
    ASSERT_TRUE(QTest::qWaitFor([second] { return second->Entered.load(); }, 20000));
    EXPECT_FALSE(item->PictureStack()->IsLocked());  // the first chain gave its key back
    item->PostPicEditTask(std::make_shared<PaintStep>(item, Qt::blue));
    EXPECT_TRUE(item->PictureStack()->IsLocked());
    second->Open();
    WaitIdle();

    const StackablePicturePtr stack = item->PictureStack();
    EXPECT_EQ(stack->CurrentIndex(), 2);  // red, then blue; green was refused
    EXPECT_EQ(CurrentCorner(), QColor(Qt::blue));
    stack->Undo();
    EXPECT_EQ(CurrentCorner(), QColor(Qt::red));
    EXPECT_FALSE(stack->IsLocked());
    EXPECT_TRUE(item->IsEditted());
    EXPECT_EQ(log.Rows(QStringLiteral("TSetImgToPVTItem")).size(), 1);
    EXPECT_FALSE(log.Rows(QStringLiteral("StackablePicture")).filter(QStringLiteral("このリソースは現在ロックされています")).isEmpty());
}

TEST_F(PVTEditChainTest, ARefusedPushFailsTheGroupWithACode) {
    LogRows log;
    ScopedAppBackGround background;
    const StackablePicturePtr stack = item->PictureStack();
    const int32_t key = stack->Lock();  // another chain holds the key
    ASSERT_NE(key, 0);
    auto group = std::make_shared<TPVTPicEditTaskGroup>(item);
    group->AddTaskToGroup(std::make_shared<FunctionTask>(
        [](FunctionTask&, const Variant&) { return Variant(MakePicture(3, 3, Qt::yellow)); }));
    auto put = std::make_shared<TSetImgToPVTItem>(item);
    EXPECT_EQ(put->LockKey(), 0);
    group->AddTaskToGroup(put);
    put.reset();
    background.Manager()->AddTask(group);
    ASSERT_TRUE(QTest::qWaitFor([group] { return group->IsFinished(); }, 20000));
    EXPECT_EQ(group->ErrorCode(), TSetImgToPVTItem::ErrStackLocked);
    EXPECT_TRUE(group->HasError());
    EXPECT_EQ(stack->CurrentIndex(), 0);
    EXPECT_EQ(stack->Width(), 8);
    EXPECT_EQ(log.Rows(QStringLiteral("TSetImgToPVTItem")).size(), 1);
    EXPECT_FALSE(group->TargetItem());  // dropped when the group finished
    stack->UnLock(key);
}

TEST_F(PVTEditChainTest, AStepWithoutPictureEndsTheChainWithCode4AndGivesTheKeyBack) {
    LogRows log;
    item->PostPicEditTask(std::make_shared<NoPictureStep>());
    WaitIdle();
    // The group (named after the item and its visible step) ended with the put-back step's code.
    EXPECT_TRUE(log.Rows(QStringLiteral("Task:") + file.DisplayName() + QStringLiteral(" を編集:空"))
                    .contains(QStringLiteral("終了しました:ErrCode=4")));
    EXPECT_FALSE(item->PictureStack()->IsLocked());
    EXPECT_EQ(item->PictureStack()->CurrentIndex(), 0);
    EXPECT_TRUE(item->IsEditted());
}

TEST_F(PVTEditChainTest, PutBackStepCodesAndInputs) {
    struct Case {
        bool withItem;
        Variant input;
        int32_t code;
    };
    const Case cases[] = {
        {false, Variant(MakePicture(2, 2, Qt::red)), Task::ErrNothingToWork},
        {true, Variant(), Task::ErrNothingToWork},
        {true, Variant(int32_t(7)), Task::ErrNothingToWork},
        {true, Variant(MakePicture(5, 4, Qt::red)), Task::ErrNone},
    };
    for (const Case& c : cases) {
        auto put = std::make_shared<TSetImgToPVTItem>(c.withItem ? item : nullptr);
        put->Run(c.input);
        EXPECT_EQ(put->ErrorCode(), c.code);
        EXPECT_EQ(put->GetStates(), c.code == 0 ? QStringLiteral("完了") : QStringLiteral("待機中..."));
        EXPECT_EQ(item->PictureStack()->IsLocked(), c.withItem);  // the key is out while the step lives
    }
    EXPECT_FALSE(item->PictureStack()->IsLocked());
    EXPECT_EQ(item->PictureStack()->CurrentIndex(), 1);
    EXPECT_EQ(item->PictureStack()->Width(), 5);
}

TEST_F(PVTEditChainTest, TheWindowShowsTheNewPictureOnlyForTheSelectedTab) {
    FakePVTStrip& strip = window->FakeStrip();
    ASSERT_EQ(strip.SelectionIndex(), 0);
    item->PostPicEditTask(std::make_shared<PaintStep>(item, Qt::red));
    WaitIdle();
    EXPECT_EQ(strip.RedrawContentsCount.load(), 1);

    strip.SelectAtIndex(-1);
    item->PostPicEditTask(std::make_shared<PaintStep>(item, Qt::green));
    WaitIdle();
    EXPECT_EQ(strip.RedrawContentsCount.load(), 1);
    EXPECT_EQ(item->PictureStack()->CurrentIndex(), 2);
}

TEST_F(PVTEditChainTest, TakeStepAnswersTheItemsOwnPictureOrACode) {
    auto take = std::make_shared<TGetImgFromPVTItem>(item);
    EXPECT_EQ(take->TaskName(), QStringLiteral("画像の取得"));
    // On a worker, as in a chain.
    ScopedAppBackGround background;
    background.Manager()->AddTask(take);
    ASSERT_TRUE(QTest::qWaitFor([take] { return take->IsFinished(); }, 20000));
    EXPECT_EQ(take->ErrorCode(), 0);
    EXPECT_EQ(take->ResultOfTask().ObjectAs<Picture>(), item->PictureStack()->Picture());
    EXPECT_EQ(take->GetStates(), QStringLiteral("完了"));
    EXPECT_FALSE(take->ParamItem());

    auto none = std::make_shared<TGetImgFromPVTItem>(nullptr);
    none->Run(Variant());
    EXPECT_EQ(none->ErrorCode(), Task::ErrNothingToWork);

    // The unedited item let its picture go and the file is gone: no picture.
    item->ReleaseImg();
    ASSERT_TRUE(box.Remove(QStringLiteral("photo.png")));
    auto missing = std::make_shared<TGetImgFromPVTItem>(item);
    background.Manager()->AddTask(missing);
    ASSERT_TRUE(QTest::qWaitFor([missing] { return missing->IsFinished(); }, 20000));
    EXPECT_EQ(missing->ErrorCode(), Task::ErrNoDrawablePicture);
    EXPECT_EQ(missing->ParamItem(), item);

    auto canceled = std::make_shared<TGetImgFromPVTItem>(item);
    canceled->ReqCancel();
    EXPECT_FALSE(canceled->ParamItem());
}

TEST_F(PVTEditChainTest, ProgressIsWrittenIntoTheTabUntilTheGroupFinishes) {
    auto group = std::make_shared<TPVTPicEditTaskGroup>(item);
    group->AddTaskToGroup(std::make_shared<TGetImgFromPVTItem>(item));
    EXPECT_EQ(group->GetProgress(), 0);
    EXPECT_EQ(item->ItemInfo(), QStringLiteral("処理中：0%"));
    EXPECT_TRUE(window->WindowTitle().endsWith(QStringLiteral("@処理中：0%")));
    group->Run(Variant());
    item->SetItemInfo(QStringLiteral("8 x 6"));
    group->GetProgress();
    EXPECT_EQ(item->ItemInfo(), QStringLiteral("8 x 6"));
    EXPECT_FALSE(group->TargetItem());
}

// A step that ends as the user's cancel does.
class CancelledStep : public PicEditTask {
protected:
    PicturePtr RunPicEditTask(const PicturePtr&) override {
        SetErrorCode(ErrCanceledByUser);
        return nullptr;
    }
};

TEST_F(PVTEditChainTest, AGroupThatEndsWithoutANewPictureGivesTheTabAndTitleTheirTextBack) {
    // Failed (a step gave no picture) and cancelled: no new picture comes to write its size.
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancelled" : "failed");
        item->SetItemInfo(QStringLiteral("8*6px"));
        item->UpdateTabImg();
        auto group = std::make_shared<TPVTPicEditTaskGroup>(item);
        group->AddTaskToGroup(std::make_shared<TGetImgFromPVTItem>(item));
        if (cancel)
            group->AddTaskToGroup(std::make_shared<CancelledStep>());
        else
            group->AddTaskToGroup(std::make_shared<NoPictureStep>());
        group->AddTaskToGroup(std::make_shared<TSetImgToPVTItem>(item));
        EXPECT_EQ(group->GetProgress(), 0);
        ASSERT_EQ(item->ItemInfo(), QStringLiteral("処理中：0%"));
        item->Manager()->AddTask(group);
        WaitIdle();
        EXPECT_EQ(item->ItemInfo(), QStringLiteral("8*6px"));
        EXPECT_TRUE(window->WindowTitle().endsWith(QStringLiteral("@8*6px"))) << window->WindowTitle().toStdString();
    }
}

// Chains run on the item's worker while the main thread undoes, draws the tab, reads the progress
// and posts more edits; the thread sanitizer watches the item, the stack and the tasks.
TEST_F(PVTEditChainTest, ChainsOnTheWorkerWhileTheMainThreadWorks) {
    const StackablePicturePtr stack = item->PictureStack();
    PVTTabDrawer drawer;
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::cyan, Qt::magenta, Qt::yellow};
    int posted = 0;
    for (int round = 0; round < 30; ++round) {
        if (posted < 6) item->PostPicEditTask(std::make_shared<PaintStep>(item, colours[posted++]));
        if (!stack->IsLocked()) stack->Undo();
        drawer.Draw(item, round % 2 == 0);
        item->UpdateTabImg();
        (void)item->Picture();
        (void)item->Name();
        QCoreApplication::processEvents();
    }
    WaitIdle();
    EXPECT_FALSE(stack->IsLocked());
    EXPECT_TRUE(stack->Picture());
    EXPECT_TRUE(item->IsEditted());
}

}  // namespace
