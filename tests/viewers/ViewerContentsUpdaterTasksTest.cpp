// The thumbnail task on its own (texts, cancel, PDF rule, marks, the viewer's redraw, the error
// row), and the updater's workers running while the main thread refreshes and moves the range
// (run under the thread sanitizer too).
#include <QImage>
#include <QSignalSpy>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "ViewerContentsUpdaterSupport.h"
#include "model/TavraFile.h"
#include "model/TavraFileView.h"
#include "model/TavraFolder.h"
#include "viewers/TLoadFilePreview.h"

namespace {

class ViewerContentsUpdaterTasksTest : public ContentsUpdaterFixture {
protected:
    // A small PNG in the sandbox.
    FolderItem MakePicture(const QString& relative, int side = 40) const {
        box.MakeFolder(QFileInfo(box.Path(relative)).path().mid(box.Path(QString()).size()));
        QImage image(side, side / 2, QImage::Format_RGB32);
        image.fill(QColor(side * 3 % 255, 90, 160));
        EXPECT_TRUE(image.save(box.Path(relative), "PNG"));
        return box.Item(relative);
    }
};

// An item whose preview fails with an exception.
class ThrowingPreviewFile : public TavraFile {
public:
    using TavraFile::TavraFile;
    PicturePtr Preview(bool) override { throw std::runtime_error("decoder broke"); }
    using TavraFile::Preview;
};

// Runs the task on a thread of its own, as a worker would.
void RunOnWorker(const std::shared_ptr<TLoadFilePreview>& task) {
    std::thread worker([task] { task->Run(Variant()); });
    worker.join();
}

TEST_F(ViewerContentsUpdaterTasksTest, TaskLoadsMarksAndTellsItsState) {
    struct Case {
        const char* name;
        QString file;  // "" for none
        bool cancelFirst;
        bool loadPDF;
        QString state;
        bool marked;
    };
    const std::vector<Case> cases = {
        {"picture", QStringLiteral("t/a.png"), false, true, QStringLiteral("完了"), true},
        {"cancelled before decoding", QStringLiteral("t/b.png"), true, true, QStringLiteral("中止"), false},
        {"no file", QString(), false, true, QStringLiteral("中止"), false},
        {"PDF while PDFs are off", QStringLiteral("t/c.pdf"), false, false, QStringLiteral("完了"), false},
        // The stub is no readable PDF: its type icon comes back, which its cell shows already.
        {"PDF while PDFs are on", QStringLiteral("t/d.PDF"), false, true, QStringLiteral("完了"), false},
        {"missing file", QStringLiteral("t/gone.png"), false, true, QStringLiteral("完了"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TavraFilePtr file;
        if (!c.file.isEmpty()) {
            if (c.file.endsWith(QStringLiteral(".png"))) MakePicture(c.file);
            else box.MakeFile(c.file, "%PDF-1.4\n");
            file = TavraFile::New(box.Item(c.file));
            if (c.file.contains(QStringLiteral("gone"))) QFile::remove(box.Path(c.file));
        }
        FolderViewerMng::SetShouldLoadPDF(c.loadPDF);
        auto task = std::make_shared<TLoadFilePreview>(file, nullptr);
        FolderViewerMng::SetShouldLoadPDF(true);
        EXPECT_EQ(task->TaskName(), QStringLiteral("ファイル読み込み"));
        if (c.cancelFirst) task->ReqCancel();
        RunOnWorker(task);
        EXPECT_EQ(task->State(), c.state);
        EXPECT_EQ(task->File(), nullptr);
        EXPECT_EQ(task->ErrorCode(), c.cancelFirst ? Task::ErrCanceledByRequest : Task::ErrNone);
        if (file) {
            EXPECT_EQ(file->FileView()->HasChanged.load(), c.marked);
            EXPECT_EQ(file->IsPreviewLoaded(), c.marked && c.name == std::string("picture"));
        }
    }
}

TEST_F(ViewerContentsUpdaterTasksTest, TheCarryingTaskRedrawsTheViewerOnTheMainThread) {
    // Outside the shown folder, made before it is shown: the folder's watcher stays quiet.
    const TavraFilePtr file = TavraFile::New(MakePicture(QStringLiteral("elsewhere/p.png")));
    OpenOn(box.FolderOf(QStringLiteral("v"), 2), 1, 2);
    for (const bool carries : {false, true}) {
        SCOPED_TRACE(carries);
        QCoreApplication::processEvents();
        const int before = window->statusChanges;
        auto task = std::make_shared<TLoadFilePreview>(file, carries ? viewer : nullptr);
        EXPECT_EQ(task->CarriesViewer(), carries);
        RunOnWorker(task);
        EXPECT_FALSE(task->CarriesViewer());
        EXPECT_EQ(window->statusChanges, before);  // handed over, not run on the worker
        QCoreApplication::processEvents();
        // The window's own events (showing, its resize timer) redraw too, so only the carrying
        // task's redraw can be asserted here; that no other task carries the viewer is shown by
        // the updater's batches.
        if (carries) {
            EXPECT_GT(window->statusChanges, before);
        }
        EXPECT_FALSE(window->offMainThread);
    }
}

TEST_F(ViewerContentsUpdaterTasksTest, AFailingPreviewIsLoggedAndTheTaskEndsNormally) {
    const TavraFilePtr file = std::make_shared<ThrowingPreviewFile>(MakePicture(QStringLiteral("e/x.png")));
    auto task = std::make_shared<TLoadFilePreview>(file, nullptr);
    RunOnWorker(task);
    EXPECT_EQ(log.Rows(QStringLiteral("TLoadPreview")),
              QStringList{QStringLiteral("読み込み処理においてエラーが発生しました：decoder broke")});
    EXPECT_EQ(task->ErrorCode(), Task::ErrNone);
    EXPECT_TRUE(task->IsFinished());
    EXPECT_FALSE(file->FileView()->HasChanged.load());
}

// The updater's workers make previews and mark cells while the main thread fires the updater,
// redraws the viewer, moves the range and runs the handed-over redraws.
TEST_F(ViewerContentsUpdaterTasksTest, WorkersRunWhileTheMainThreadRefreshesAndScrolls) {
    constexpr int kPictures = 48;
    for (int i = 1; i <= kPictures; ++i) MakePicture(QStringLiteral("many/p%1.png").arg(i, 3, 10, QLatin1Char('0')), 24 + i);
    OpenOn(TavraFolderMng::NewTavraFolderForMainView(box.Item(QStringLiteral("many"))), 1, 12);
    for (int step = 0; step < 40; ++step) {
        window->viewRange = {1 + (step * 5) % (kPictures - 11), 12};
        updater->Fire();
        viewer->Redraw(step % 3 == 0);
        QCoreApplication::processEvents();
    }
    // The last range loads to its end.
    updater->ForceUpdateNext = true;
    updater->Fire();
    const std::vector<ViewerContentsUpdater::BatchEntry> batch = updater->LastBatch();
    WaitForLoader();
    QCoreApplication::processEvents();
    updater->Fire();
    EXPECT_FALSE(updater->IsRunning());
    ASSERT_EQ(batch.size(), 12u);
    const TavraFolderPtr folder = viewer->Folder();
    for (const auto& entry : batch) {
        const TavraFilePtr item = folder->GetContentsAtNum(entry.number);
        ASSERT_TRUE(item);
        EXPECT_TRUE(item->IsPreviewLoaded()) << entry.number;
        EXPECT_TRUE(item->FileView()->HasChanged.load()) << entry.number;
    }
    EXPECT_FALSE(window->offMainThread);
}

// A cell whose stored preview already fits gets no task; when that cell is the EndPos one, no task
// carries the viewer and the updater's own firing redraws the window and ends the update.
TEST_F(ViewerContentsUpdaterTasksTest, CellsWithAFittingPreviewGetNoTask) {
    for (int i = 1; i <= 4; ++i) MakePicture(QStringLiteral("fit/p%1.png").arg(i), 30 + 4 * i);
    OpenOn(TavraFolderMng::NewTavraFolderForMainView(box.Item(QStringLiteral("fit"))), 1, 4);
    Settle();
    const TavraFolderPtr folder = viewer->Folder();
    auto fitTo = [&](int number, int extra) {
        const TavraFilePtr item = folder->GetContentsAtNum(number);
        ASSERT_TRUE(item);
        const PicturePtr stored = item->LoadedPreview();
        ASSERT_TRUE(stored) << number;
        item->FileView()->ImgSize.store(std::max(stored->Width(), stored->Height()) + extra);
    };
    struct Case {
        const char* name;
        std::vector<int> fitting;     // cells whose side is the preview's long side
        std::vector<int> otherSided;  // cells whose side differs from it
        std::string batch;
    };
    const std::vector<Case> cases = {
        {"none fits", {}, {1, 2, 3, 4}, "1 2 3 4V "},
        {"middle cells fit", {2, 3}, {1, 4}, "1 4V "},
        {"the EndPos cell fits", {4}, {1, 2, 3}, "1 2 3 "},
        {"all fit", {1, 2, 3, 4}, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const int n : c.fitting) fitTo(n, 0);
        for (const int n : c.otherSided) fitTo(n, 7);
        const int redrawsBefore = window->redraws;
        updater->ForceUpdateNext = true;
        updater->Fire();
        std::string text;
        for (const auto& e : updater->LastBatch()) text += std::to_string(e.number) + (e.carriesViewer ? "V " : " ");
        EXPECT_EQ(text, c.batch);
        EXPECT_EQ(VcuRows(), QStringList({QStringLiteral("StartUpdate"),
                                          QStringLiteral("AddTasks : %1").arg(updater->LastBatch().size())}));
        WaitForLoader();
        updater->Fire();
        EXPECT_FALSE(updater->IsRunning());
        EXPECT_EQ(EndRows(), QStringList{QStringLiteral("EndUpdate")});
        EXPECT_GE(window->redraws, redrawsBefore + 2);  // the rebuild's and the ending firing's
        log.Clear();
    }
}

// A task without viewer that stored a new preview tells the updater's notice (on the worker); one
// whose preview fitted already, or that carries the viewer, does not. The updater hands its
// notices to the main thread as PreviewsLanded, several landings in one, and a notice still on
// its way when the updater goes finds nobody.
TEST_F(ViewerContentsUpdaterTasksTest, NewPreviewsWithoutViewerTellTheNotice) {
    const TavraFilePtr file = TavraFile::New(MakePicture(QStringLiteral("elsewhere/n.png")));
    OpenOn(box.FolderOf(QStringLiteral("v"), 2), 1, 2);
    file->FileView()->ImgSize.store(24);
    struct Case {
        const char* name;
        bool carries;
        int told;
    };
    for (const Case& c : {Case{"new preview", false, 1}, Case{"preview fits already", false, 0},
                          Case{"carrying task", true, 0}}) {
        SCOPED_TRACE(c.name);
        if (c.carries) file->ReleasePreview();
        std::atomic<int> told{0};
        auto task = std::make_shared<TLoadFilePreview>(file, c.carries ? viewer : nullptr);
        task->SetLandingNotice([&told] { ++told; });
        RunOnWorker(task);
        EXPECT_EQ(told.load(), c.told);
    }
}

TEST_F(ViewerContentsUpdaterTasksTest, LandingsReachTheMainThreadAsOneSignalAndOutliveNoUpdater) {
    for (int i = 1; i <= 4; ++i) MakePicture(QStringLiteral("land/p%1.png").arg(i), 30 + 4 * i);
    OpenOn(TavraFolderMng::NewTavraFolderForMainView(box.Item(QStringLiteral("land"))), 1, 4);
    QSignalSpy landed(updater.get(), &ViewerContentsUpdater::PreviewsLanded);
    updater->Fire();
    ASSERT_EQ(updater->LastBatch().size(), 4u);
    WaitForLoader();
    EXPECT_EQ(landed.count(), 0);  // not emitted on a worker
    QCoreApplication::processEvents();
    // Items 1 to 3 carry no viewer: at least one notice, never more than one per landing.
    EXPECT_GE(landed.count(), 1);
    EXPECT_LE(landed.count(), 3);
    // A rebuild whose cells all fit posts nothing and tells nothing.
    const int before = landed.count();
    updater->ForceUpdateNext = true;
    updater->Fire();
    WaitForLoader();
    QCoreApplication::processEvents();
    EXPECT_EQ(landed.count(), before);

    // Previews landed, the notice posted, the updater gone before it runs.
    for (int n = 1; n <= 4; ++n) viewer->Folder()->GetContentsAtNum(n)->ReleasePreview();
    updater->ForceUpdateNext = true;
    updater->Fire();
    WaitForLoader();
    updater.reset();
    QCoreApplication::processEvents();
}

}  // namespace
