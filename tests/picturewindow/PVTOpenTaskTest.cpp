// The picture-opening task: files decoded on the worker and opened into the default window on the
// main thread, missing files skipped, an already open file shown, an empty request cancelled, and
// a file whose closed picture is still being saved opened only after that save.
#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "FakePVTStrip.h"
#include "PVTTestFiles.h"
#include "model/FList.h"
#include "picturewindow/PVTDB.h"
#include "picturewindow/PVTItem.h"
#include "picturewindow/PVTPref.h"
#include "picturewindow/PVT_TOpenImgOnDef.h"
#include "picturewindow/StackablePicture.h"
#include "support/Sandbox.h"
#include "support/ScopedAppBackGround.h"
#include "tasks/FunctionTask.h"
#include "tasks/TaskMng.h"
#include "support/ScopedReset.h"

namespace {

class PVTOpenTaskTest : public ::testing::Test {
protected:
    void SetUp() override {
        PVTDB::InitPVTDB();
    }
    void TearDown() override {
        PVTDB::ReleasePVTDB();
    }

    // Runs the task on the shared manager and lets the main thread take the openings it queued.
    void RunOnBackground(const std::shared_ptr<PVT_TOpenImgOnDef>& task) {
        background.Manager()->AddTask(task);
        ASSERT_TRUE(QTest::qWaitFor([task] { return task->IsFinished(); }, 20000));
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    Sandbox box;
    FakePVTWindows windows;
    ScopedAppBackGround background;
    ScopedReset<&PVTPref::ResetPVTPref> freshPrefs;
};

TEST_F(PVTOpenTaskTest, ThreeFilesOfWhichTheSecondWasDeleted) {
    FList files;
    for (const char* name : {"one.png", "two.png", "three.png"}) files.AddFile(MakePictureFile(box, QString::fromLatin1(name)));
    auto task = std::make_shared<PVT_TOpenImgOnDef>(files);
    EXPECT_EQ(task->TaskName(), QStringLiteral("画像を展開"));
    EXPECT_EQ(task->GetStates(), QStringLiteral("待機中..."));
    ASSERT_TRUE(box.Remove(QStringLiteral("two.png")));
    RunOnBackground(task);

    EXPECT_EQ(task->ErrorCode(), 0);
    EXPECT_EQ(task->GetStates(), QStringLiteral("完了"));
    EXPECT_EQ(task->GetProgress(), 50);  // the last pass of two
    EXPECT_EQ(task->Files().Count(), 0);
    ASSERT_EQ(windows.Count(), 1);
    PVTStrip* strip = windows.At(0)->Strip();
    ASSERT_EQ(strip->Count(), 2);
    EXPECT_EQ(strip->GetItemAtIndex(0)->FolderItem(), box.Item(QStringLiteral("one.png")));
    EXPECT_EQ(strip->GetItemAtIndex(1)->FolderItem(), box.Item(QStringLiteral("three.png")));
    EXPECT_EQ(strip->SelectionIndex(), 1);
    EXPECT_EQ(strip->GetItemAtIndex(1)->PictureStack()->Width(), 8);
}

TEST_F(PVTOpenTaskTest, AnOpenFileIsShownAndSelectedNotOpenedAgain) {
    const FolderItem a = MakePictureFile(box, QStringLiteral("a.png"));
    const FolderItem b = MakePictureFile(box, QStringLiteral("b.png"));
    PVTDB::PVTDB_OpenFWithDefaultPVTWin(a);
    PVTDB::PVTDB_OpenFWithDefaultPVTWin(b);
    FakePVTWindow* window = windows.At(0);
    const int shows = window->ShowCount;
    const PVTItemPtr itemA = PVTDB::FindOpenItem(a);
    RunOnBackground(std::make_shared<PVT_TOpenImgOnDef>(FList(a)));
    EXPECT_EQ(PVTDB::Count(), 2);
    EXPECT_EQ(PVTDB::FindOpenItem(a), itemA);
    EXPECT_EQ(window->FakeStrip().SelectionIndex(), 0);
    EXPECT_EQ(window->ShowCount, shows + 1);
    EXPECT_EQ(windows.Count(), 1);
}

TEST_F(PVTOpenTaskTest, AnEmptyRequestIsCancelledAtOnce) {
    auto task = std::make_shared<PVT_TOpenImgOnDef>(FList());
    EXPECT_TRUE(task->IsCanceled());
    EXPECT_EQ(task->ErrorCode(), Task::ErrCanceledByRequest);
    EXPECT_FALSE(task->Visible());
    EXPECT_TRUE(task->TaskName().isEmpty());
    EXPECT_TRUE(task->GetStates().isEmpty());
    background.Manager()->AddTask(task);
    EXPECT_TRUE(QTest::qWaitFor([this] { return !background.Manager()->IsRunning(); }, 20000));
    EXPECT_FALSE(task->IsFinished());  // skipped by its manager
    EXPECT_EQ(windows.Count(), 0);
}

TEST_F(PVTOpenTaskTest, AFileWhoseClosedPictureIsStillBeingSavedOpensAfterTheSave) {
    const FolderItem file = MakePictureFile(box, QStringLiteral("saved.png"), 8, 6);
    PVTDB::PVTDB_OpenFWithDefaultPVTWin(file);
    FakePVTWindow* window = windows.At(0);
    std::weak_ptr<PVTItem> closed = PVTDB::FindOpenItem(file);

    // A save on the picture's queue, held at a gate; it writes the file when let go.
    auto gate = std::make_shared<std::promise<void>>();
    std::shared_future<void> opened = gate->get_future().share();
    const QString path = box.Path(QStringLiteral("saved.png"));
    auto save = std::make_shared<FunctionTask>([item = closed.lock(), opened, path](FunctionTask&, const Variant&) {
        opened.wait_for(std::chrono::seconds(20));
        QImage image(20, 10, QImage::Format_ARGB32);
        image.fill(Qt::blue);
        image.save(path, "PNG");
        return Variant();
    });
    closed.lock()->Post(save);
    save.reset();  // only the queue holds the save now
    // The tab is closed while the save waits: the item lives on in the save.
    window->CloseWindow();
    EXPECT_EQ(PVTDB::Count(), 0);
    ASSERT_FALSE(closed.expired());

    RunOnBackground(std::make_shared<PVT_TOpenImgOnDef>(FList(file)));
    EXPECT_EQ(PVTDB::Count(), 0);  // waits behind the save
    gate->set_value();
    ASSERT_TRUE(QTest::qWaitFor([file] { return PVTDB::FindOpenItem(file) != nullptr; }, 20000));
    const PVTItemPtr reopened = PVTDB::FindOpenItem(file);
    EXPECT_EQ(reopened->PictureStack()->Width(), 20);  // the saved picture, not the old one
    EXPECT_EQ(windows.Count(), 2);
    EXPECT_TRUE(QTest::qWaitFor([closed] { return closed.expired(); }, 20000));
}

}  // namespace
