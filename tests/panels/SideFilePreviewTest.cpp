// The side picture preview: where the placeholder icon and the folder summary's cells go, and the
// way worker pictures reach the pane: on the main thread, never to a deleted pane, never over a
// newer target. The worker is held by a blocking task where the order matters, so no wait races
// the clock; every wait is on a flag or on the main thread's queue.
#include "panels/SideFilePreview.h"

#include <QCoreApplication>
#include <QDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "model/TavraFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include "model/TavraFileView.h"
#include "model/TavraFolder.h"
#include "panels/SidePreviewTask.h"
#include "panels/TSideBarFolderPreview.h"
#include "panels/TSideBarPreview.h"
#include "style/ThemeSandbox.h"
#include "style/TavraStyleGraphics.h"
#include "tasks/AppBackGround.h"
#include "tasks/FunctionTask.h"
#include "tasks/TaskMng.h"
#include "tasks/TaskWaitRun.h"

namespace {

// Same value as the fillColor that SetUp writes into the theme. The alpha byte is zero here, so it
// can be compared with what SidePixel returns but not with a raw pixel.
constexpr QRgb kSidePreviewFill = 0x336699;

class PreviewProbe : public SideFilePreview {
public:
    using SideFilePreview::Waiter;
    using SideFilePreview::WaiterTask;
};

// QImage::pixel returns alpha in the top byte. Masking it off lets results be compared with plain
// 0xRRGGBB constants, whatever alpha the picture stores.
QRgb SidePixel(const PicturePtr& picture, int x, int y) { return picture->Image().pixel(x, y) & 0xFFFFFFu; }

// Counts exact matches, so blended edge pixels do not count. The area has to lie inside the
// picture. QRect's bottom and right are the last row and column within it, hence the <= in both
// loops: a 90 x 60 area gives at most 5400.
int32_t SideCount(const PicturePtr& picture, const QRect& area, QRgb colour) {
    int32_t n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) n += SidePixel(picture, x, y) == colour;
    return n;
}

// Holds the single worker until Release, so that tasks posted meanwhile wait in order.
class WorkerGate {
public:
    // Returns once the worker is inside the blocking loop, so a task added afterwards cannot start
    // before Release. The checks are EXPECT, since GoogleTest's ASSERT macros return from the
    // function and cannot be used in a constructor or destructor.
    explicit WorkerGate(TaskMng& manager) {
        // The flags are shared with the task, which may still be leaving its loop when the gate
        // (a local of the test) has gone.
        m_task = std::make_shared<FunctionTask>([entered = m_entered, open = m_open](FunctionTask&, const Variant&) {
            *entered = true;
            while (!open->load()) std::this_thread::yield();
            return Variant();
        });
        manager.AddTask(m_task);
        EXPECT_TRUE(QTest::qWaitFor([this] { return m_entered->load(); }, 20000));
    }
    // Opens the gate even when a failed ASSERT leaves the test early, then waits for the blocking
    // task to end. After an explicit Release this merely stores true again.
    ~WorkerGate() {
        Release();
        EXPECT_TRUE(QTest::qWaitFor([this] { return m_task->IsFinished(); }, 20000));
    }
    void Release() { *m_open = true; }

private:
    // Declared before the flags that its lambda captures. That works because the task is made in
    // the constructor's body, when both flags exist; making it in the initialiser list would
    // capture null pointers or worse.
    std::shared_ptr<FunctionTask> m_task;
    const std::shared_ptr<std::atomic<bool>> m_entered = std::make_shared<std::atomic<bool>>(false);
    const std::shared_ptr<std::atomic<bool>> m_open = std::make_shared<std::atomic<bool>>(false);
};

TEST(SideFilePreviewGeometry, PlaceholderIconSizeAndPlace) {
    struct Case {
        int w, h, size, x, y;
    };
    // The icon is centred with x = (w - size) / 2 and y = (h - size) / 2. For 100 x 50 the size is
    // 48, giving (26, 1). A 10 x 10 pane still gets 16, so the place turns negative, (-3, -3), and
    // the icon is cut on every side.
    for (const Case& c : {Case{10, 10, 16, -3, -3}, Case{20, 20, 16, 2, 2}, Case{100, 50, 48, 26, 1},
                          Case{200, 100, 96, 52, 2}, Case{300, 400, 128, 86, 136}}) {
        const SideFilePreview::IconPlace place = SideFilePreview::PlaceholderIcon(c.w, c.h);
        EXPECT_EQ(place.Size, c.size) << c.w << "x" << c.h;
        EXPECT_EQ(place.X, c.x) << c.w << "x" << c.h;
        EXPECT_EQ(place.Y, c.y) << c.w << "x" << c.h;
    }
}

TEST(SideFilePreviewGeometry, FolderSummaryGrid) {
    struct Case {
        int w, h, columns, rows, x0, y0, shown;
    };
    // Cells are 80 wide and high, below a header of 60. The expected numbers fit columns = (w -
    // 10) / 80 and rows = (h - 60) / 80, with the remainder halved as a margin. 250 x 300 gives 3
    // x 3 at x (250 - 240) / 2 = 5. At 89 wide no column fits, since 79 / 80 is 0, and at 139 high
    // no row fits, which puts Y0 at 60 + 79 / 2 = 99.
    for (const Case& c : {Case{250, 300, 3, 3, 5, 60, 9}, Case{170, 220, 2, 2, 5, 60, 4},
                          Case{89, 300, 0, 3, 44, 60, 0}, Case{300, 139, 3, 0, 30, 99, 0}}) {
        const TSideBarFolderPreview::Grid grid = TSideBarFolderPreview::GridFor(c.w, c.h, 25);
        EXPECT_EQ(grid.Columns, c.columns) << c.w << "x" << c.h;
        EXPECT_EQ(grid.Rows, c.rows) << c.w << "x" << c.h;
        EXPECT_EQ(grid.X0, c.x0) << c.w << "x" << c.h;
        EXPECT_EQ(grid.Y0, c.y0) << c.w << "x" << c.h;
        EXPECT_EQ(grid.Shown, c.shown) << c.w << "x" << c.h;
    }
    // The item count limits the result too: nine cells fit, but four items fill four. The cases
    // above pass 25, more than their grids hold, so there the grid is the limit.
    EXPECT_EQ(TSideBarFolderPreview::GridFor(250, 300, 4).Shown, 4);
    EXPECT_EQ(TSideBarFolderPreview::HeaderText(QStringLiteral("写真"), 25), QStringLiteral("写真(25項目)"));
    EXPECT_EQ(TSideBarFolderPreview::HeaderText(QStringLiteral("空"), 0), QStringLiteral("空(0項目)"));
}

class SidePreviewFixture : public ::testing::Test {
protected:
    // The order the gated tests rely on needs a manager with one worker. A failed ASSERT here
    // makes GoogleTest skip the test's body, so no test counts pixels against a theme that did not
    // load.
    void SetUp() override {
        m_manager = TaskMng::Create(1, 5);
        // The replaced manager is kept, so that TearDown can hand it back to whatever runs after
        // this test.
        m_previousManager = SetAppBackGround(m_manager);
        box.MakeTheme(QStringLiteral("shipped"), QStringLiteral("W"),
                      {QStringLiteral("app.folderView.preview.*fillColor=[&c336699]"),
                       QStringLiteral("app.folderView.preview.*textColor=[&cFFFFFF]"),
                       QStringLiteral("app.folderView.preview.*textSize=[12]")});
        ASSERT_TRUE(box.Load(QStringLiteral("shipped"), QStringLiteral("W")));
    }
    void TearDown() override {
        // The earlier manager goes back first, so that new background work no longer reaches this
        // one. It is then left to run dry while the sandbox's files still exist, and the wait
        // keeps the main thread's events going for tasks that deliver there.
        SetAppBackGround(std::move(m_previousManager));
        EXPECT_TRUE(QTest::qWaitFor([this] { return !m_manager->IsActive(); }, 20000));
        m_manager.reset();
    }

    // The colour is given without alpha, as the pixel checks use it, and is made opaque for the
    // file. The default 90 x 60 is smaller than the panes of these tests, so the picture is shown
    // unscaled and its pixels can be counted exactly.
    TavraFilePtr Photo(const QString& name, QRgb colour, int w = 90, int h = 60) const {
        return TavraFile::New(box.MakePng(name, w, h, colour | 0xFF000000u));
    }
    // A folder of `count` photos of distinct colours.
    TavraFilePtr PhotoFolder(const QString& name, int count, std::vector<QRgb>* colours = nullptr) const {
        box.MakeFolder(name);
        for (int i = 0; i < count; ++i) {
            // 29 and 360 share no factor, so the hues do not repeat within 360 photos: index 12
            // gives 348 and index 13 wraps to 17.
            const QRgb colour = QColor::fromHsv((i * 29) % 360, 200, 220).rgb() & 0xFFFFFFu;
            if (colours) colours->push_back(colour);
            // The two-digit number keeps name order equal to index order (p02 before p10), so that
            // colours[i] belongs to the item in cell i.
            box.MakePng(name + QStringLiteral("/p%1.png").arg(i, 2, 10, QLatin1Char('0')), 120, 90, colour | 0xFF000000u);
        }
        return TavraFile::New(box.Item(name));
    }
    // Waits by running the main thread's events, because the delivery itself happens there; a
    // plain blocking wait would hold it up. True means either Taken or Dropped, so callers still
    // check which one it was.
    static bool WaitOutcome(const std::shared_ptr<SidePreviewTask>& task) {
        return QTest::qWaitFor([&] { return task->Outcome() != SidePreviewTask::Delivery::Waiting; }, 20000);
    }

    ThemeSandbox box;
    std::shared_ptr<TaskMng> m_manager;

private:
    std::shared_ptr<TaskMng> m_previousManager;
};

TEST_F(SidePreviewFixture, PhotoPreviewArrivesOnTheMainThreadAtThePaneSize) {
    const TavraFilePtr photo = Photo(QStringLiteral("red.png"), 0xC81E1E);
    PreviewProbe pane;
    pane.resize(300, 200);
    std::vector<QThread*> threads;
    // A direct connection runs the lambda on the thread that emits the signal. A queued or
    // automatic one would move a worker's emission to the pane's thread and hide the very mistake
    // this test looks for.
    QObject::connect(&pane, &SideFilePreview::PictureArrived, &pane,
                     [&threads](bool) { threads.push_back(QThread::currentThread()); }, Qt::DirectConnection);

    pane.SetFile(photo);
    EXPECT_EQ(pane.GetTarget(), photo);
    // The placeholder at once, nothing decoded: the type icon (128 at (86, 36)) on the fill.
    ASSERT_NE(pane.Backdrop(), nullptr);
    EXPECT_EQ(pane.Backdrop()->Width(), 300);
    const QRect icon(86, 36, 128, 128);
    // The icon's see-through pixels show the fill, and their number depends on the icon. It is
    // measured inside the icon's square and then used for the whole pane: 60000 - 16384 + iconFill
    // holds only if nothing was drawn outside that square.
    const int32_t iconFill = SideCount(pane.Backdrop(), icon, kSidePreviewFill);
    EXPECT_LT(iconFill, 128 * 128);
    EXPECT_EQ(SideCount(pane.Backdrop(), QRect(0, 0, 300, 200), kSidePreviewFill), 300 * 200 - 128 * 128 + iconFill);
    ASSERT_NE(pane.WaiterTask, nullptr);
    EXPECT_EQ(pane.WaiterTask->TaskName(), QStringLiteral("プレビュー画像の読み込み"));
    EXPECT_EQ(pane.WaiterTask->GetStates(), QStringLiteral("実行待ち..."));
    // The wait before posting is still running: no events have been processed since SetFile, so
    // the task has not yet gone to the worker.
    EXPECT_TRUE(pane.Waiter->IsArmed());

    const auto task = pane.WaiterTask;
    ASSERT_TRUE(WaitOutcome(task));
    EXPECT_EQ(task->Outcome(), SidePreviewTask::Delivery::Taken);
    ASSERT_EQ(threads.size(), 1u);
    EXPECT_EQ(threads[0], QCoreApplication::instance()->thread());
    // Centred at its own size (90 x 60), never enlarged, over the fill.
    EXPECT_EQ(SidePixel(pane.Backdrop(), 150, 100), 0xC81E1Eu);
    EXPECT_EQ(SideCount(pane.Backdrop(), QRect(0, 0, 300, 200), 0xC81E1E), 90 * 60);
    // The picture starts at ((300 - 90) / 2, (200 - 60) / 2) = (105, 70), so this is the pixel
    // diagonally outside its top left corner.
    EXPECT_EQ(SidePixel(pane.Backdrop(), 104, 69), kSidePreviewFill);
    EXPECT_EQ(task->GetStates(), QStringLiteral("プレビューの読み込みを実行します"));
}

TEST_F(SidePreviewFixture, FolderSummaryOfTwentyFiveItems) {
    std::vector<QRgb> colours;
    const TavraFilePtr folder = PhotoFolder(QStringLiteral("album"), 25, &colours);
    PreviewProbe pane;
    pane.resize(250, 300);
    pane.SetFile(folder);
    const auto task = pane.WaiterTask;
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->TaskName(), QStringLiteral("フォルダプレビューの読み込み"));
    EXPECT_EQ(task->GetStates(), QStringLiteral("実行待ち..."));
    ASSERT_TRUE(WaitOutcome(task));
    ASSERT_EQ(task->Outcome(), SidePreviewTask::Delivery::Taken);
    // The summary is made by two tasks: the one the pane waits for and a drawing step it holds.
    // Each has its own state text, so after delivery the outer one still says it is preparing
    // while the step says it is loading.
    const auto drawing = std::dynamic_pointer_cast<TSideBarFolderPreview>(task)->DrawingStep();
    ASSERT_NE(drawing, nullptr);
    EXPECT_EQ(drawing->TaskName(), QStringLiteral("フォルダプレビューの読み込み"));
    EXPECT_EQ(drawing->GetProgress(), 100);
    EXPECT_EQ(drawing->GetStates(), QStringLiteral("読み込み中..."));
    EXPECT_EQ(task->GetStates(), QStringLiteral("準備中..."));
    const PicturePtr shot = pane.Backdrop();
    // Nine cells, row by row from (5, 60), each showing its own picture; the tenth is not drawn.
    for (int i = 0; i < 9; ++i) {
        // Index 4 gives (85, 140) and index 8 gives (165, 220), whose cell ends at the pane's
        // bottom edge, 300.
        const QRect cell(5 + (i % 3) * 80, 60 + (i / 3) * 80, 80, 80);
        // A lower bound, not an exact count, as the 120 x 90 photos are scaled down to fit the
        // cell.
        EXPECT_GT(SideCount(shot, cell, colours[i]), 200) << i;
    }
    for (int i = 9; i < 25; ++i) EXPECT_EQ(SideCount(shot, QRect(0, 0, 250, 300), colours[i]), 0) << i;
    // The header's text is drawn in the style's colour right of the icon.
    EXPECT_GT(SideCount(shot, QRect(50, 14, 200, 20), 0xFFFFFF), 10);
}

// Cells of items without a picture show their type icon, which only the main thread can draw:
// the worker's cells must come out as the main thread's cell drawer draws them.
TEST_F(SidePreviewFixture, FolderCellsWithoutPicturesShowTheirTypeIcons) {
    // The names fix the listing order: the folder and the text file become items 1 and 2, and the
    // picture, which the comparison below leaves out, becomes item 3.
    box.MakeFolder(QStringLiteral("mixed/a-sub"));
    box.MakeFile(QStringLiteral("mixed/b.txt"), "text");
    box.MakePng(QStringLiteral("mixed/c.png"), 120, 90, 0xFFC81E1Eu);
    PreviewProbe pane;
    pane.resize(250, 300);
    pane.SetFile(TavraFile::New(box.Item(QStringLiteral("mixed"))));
    ASSERT_TRUE(WaitOutcome(pane.WaiterTask));
    ASSERT_EQ(pane.WaiterTask->Outcome(), SidePreviewTask::Delivery::Taken);
    const PicturePtr shot = pane.Backdrop();

    const TavraFolderPtr reference = TavraFolder::New(box.Item(QStringLiteral("mixed")));
    ASSERT_EQ(reference->Count(), 3);
    for (int32_t i = 1; i <= 2; ++i) {
        const TavraFilePtr item = reference->GetContentsAtNum(i);
        TavraFileView cells;
        // Has to equal the image size the summary uses; otherwise the reference icons would differ
        // in scale and the comparison would fail.
        cells.ImgSize = TSideBarFolderPreview::kCellImage;
        const PicturePtr cell = cells.GetImgView(*item, 80, 80);
        ASSERT_NE(cell, nullptr) << i;
        const PicturePtr expected = Picture::New(80, 80);
        // QColor made from a QRgb ignores its alpha, so the constant's zero alpha still gives an
        // opaque background for the cell to be drawn on.
        expected->Image().fill(QColor(kSidePreviewFill));
        expected->Graphics().DrawPicture(*cell, 0, 0);
        const QImage drawn = shot->Image().copy(5 + (i - 1) * 80, 60, 80, 80);
        // Both sides are brought to one format, so that the comparison is about the visible
        // colours and not about how each picture is stored.
        EXPECT_EQ(drawn.convertToFormat(QImage::Format_RGB32), expected->Image().convertToFormat(QImage::Format_RGB32))
            << item->DisplayName().toStdString();
    }
}

TEST_F(SidePreviewFixture, NarrowOrLowPanesGetTheHeaderOnly) {
    const TavraFilePtr folder = PhotoFolder(QStringLiteral("album"), 25);
    // The first size leaves no column and the second no row, by the grid rule tested above. Below
    // y 45 every pixel must then be fill: 89 * 255 = 22695 and 300 * 94 = 28200.
    for (const QSize size : {QSize(89, 300), QSize(300, 139)}) {
        PreviewProbe pane;
        pane.resize(size);
        pane.SetFile(folder);
        const auto task = pane.WaiterTask;
        ASSERT_TRUE(WaitOutcome(task)) << size.width();
        ASSERT_EQ(task->Outcome(), SidePreviewTask::Delivery::Taken) << size.width();
        const PicturePtr shot = pane.Backdrop();
        ASSERT_EQ(shot->Width(), size.width());
        EXPECT_EQ(SideCount(shot, QRect(0, 45, size.width(), size.height() - 45), kSidePreviewFill),
                  size.width() * (size.height() - 45))
            << size.width();
        EXPECT_GT(SideCount(shot, QRect(50, 14, size.width() - 50, 20), 0xFFFFFF), 0) << size.width();
    }
}

TEST_F(SidePreviewFixture, APaneDeletedFirstGetsNothing) {
    const TavraFilePtr photo = Photo(QStringLiteral("red.png"), 0xC81E1E);
    // Must exist before SetFile: the photo's task then queues behind the blocked worker and cannot
    // run until the pane is gone.
    WorkerGate gate(*m_manager);
    auto pane = std::make_unique<PreviewProbe>();
    pane->resize(200, 200);
    pane->SetFile(photo);
    // The test's own references, as the pane's members go with it while the task is still queued.
    const auto task = pane->WaiterTask;
    const auto waiter = pane->Waiter;
    // Posted behind the gate, then the pane goes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !waiter->IsArmed(); }, 20000));
    pane.reset();
    gate.Release();
    ASSERT_TRUE(WaitOutcome(task));
    EXPECT_EQ(task->Outcome(), SidePreviewTask::Delivery::Dropped);
    EXPECT_FALSE(task->HasError());
}

TEST_F(SidePreviewFixture, ALatePictureNeverCoversANewerTarget) {
    const TavraFilePtr old = Photo(QStringLiteral("red.png"), 0xC81E1E);
    const TavraFilePtr photo = Photo(QStringLiteral("blue.png"), 0x1E1EC8);
    // The item is made while its file exists and the file is removed afterwards, so the pane
    // receives a valid item whose file is gone.
    const TavraFilePtr missing = Photo(QStringLiteral("gone.png"), 0x1EC81E);
    ASSERT_TRUE(QFile::remove(box.Path(QStringLiteral("gone.png"))));
    // The newer target: another photo, nothing, a missing file.
    for (const TavraFilePtr& newer : {photo, TavraFilePtr(), missing}) {
        PreviewProbe pane;
        pane.resize(200, 200);
        std::shared_ptr<SidePreviewTask> late;
        {
            // Inside this scope the old photo's task is posted but cannot run. The target changes
            // while it is stuck, and the end of the scope releases it, so its picture is certain
            // to come after the change.
            WorkerGate gate(*m_manager);
            pane.SetFile(old);
            late = pane.WaiterTask;
            const auto waiter = pane.Waiter;
            ASSERT_TRUE(QTest::qWaitFor([&] { return !waiter->IsArmed(); }, 20000));
            pane.SetFile(newer);
        }
        ASSERT_TRUE(WaitOutcome(late));
        // Dropped, and not merely late: the task learns that its picture was refused, and the
        // target set last stays.
        EXPECT_EQ(late->Outcome(), SidePreviewTask::Delivery::Dropped);
        EXPECT_EQ(pane.GetTarget(), newer);
        if (newer == photo) {
            ASSERT_TRUE(WaitOutcome(pane.WaiterTask));
            EXPECT_EQ(pane.WaiterTask->Outcome(), SidePreviewTask::Delivery::Taken);
            EXPECT_EQ(SidePixel(pane.Backdrop(), 100, 100), 0x1E1EC8u);
        } else {
            // No task for nothing or a missing file; the pane keeps the fill or the placeholder.
            EXPECT_EQ(pane.WaiterTask, nullptr);
            EXPECT_EQ(SideCount(pane.Backdrop(), QRect(0, 0, 200, 200), 0xC81E1E), 0);
        }
    }
}

TEST_F(SidePreviewFixture, QuickTargetsPostOnlyTheLastTask) {
    const TavraFilePtr first = Photo(QStringLiteral("red.png"), 0xC81E1E);
    const TavraFilePtr second = Photo(QStringLiteral("blue.png"), 0x1E1EC8);
    PreviewProbe pane;
    pane.resize(200, 200);
    pane.SetFile(first);
    const auto dropped = pane.WaiterTask;
    // Taken before the second SetFile, so that the check below is about the first target's wait
    // and not the current one.
    const auto droppedWaiter = pane.Waiter;
    pane.SetFile(second);
    // Nothing processes events between the two SetFile calls, so the first wait cannot have run
    // out by itself; the second call disarmed it.
    EXPECT_FALSE(droppedWaiter->IsArmed());
    ASSERT_TRUE(WaitOutcome(pane.WaiterTask));
    EXPECT_EQ(SidePixel(pane.Backdrop(), 100, 100), 0x1E1EC8u);
    EXPECT_FALSE(dropped->IsFinished());
    // A task that was not posted does not run and gets no outcome, so WaitOutcome on it would last
    // until its time limit.
    EXPECT_EQ(dropped->Outcome(), SidePreviewTask::Delivery::Waiting);
}

TEST_F(SidePreviewFixture, AFileGoneBeforeTheRunCancelsTheTask) {
    const TavraFilePtr photo = Photo(QStringLiteral("red.png"), 0xC81E1E);
    PreviewProbe pane;
    pane.resize(120, 120);
    // Built by hand while the file exists and run directly below, on the main thread. The pane's
    // delay and the worker play no part, and the result can be read as soon as Run returns.
    const auto task = std::make_shared<TSideBarPreview>(photo->GetFolderItem(), &pane,
                                                        std::make_shared<TavraStyleGraphics>(SideFilePreview::kPackage));
    ASSERT_TRUE(QFile::remove(box.Path(QStringLiteral("red.png"))));
    task->Run(Variant());
    EXPECT_EQ(task->ErrorCode(), Task::ErrNothingToWork);
    EXPECT_TRUE(task->HasError());
    EXPECT_TRUE(task->IsCanceled());
    // The failed run also settles the outcome, so whoever waits for it is not left at Waiting.
    EXPECT_EQ(task->Outcome(), SidePreviewTask::Delivery::Dropped);
    // Arguments it cannot use: nameless, hidden.
    const auto idle = std::make_shared<TSideBarFolderPreview>(nullptr, &pane, nullptr);
    EXPECT_TRUE(idle->TaskName().isEmpty());
    EXPECT_FALSE(idle->Visible());
}

TEST_F(SidePreviewFixture, AcceptFileEmptiesThePane) {
    const TavraFilePtr photo = Photo(QStringLiteral("red.png"), 0xC81E1E);
    PreviewProbe pane;
    pane.resize(100, 100);
    pane.SetFile(photo);
    const auto waiter = pane.Waiter;
    // The pane accepts the file yet ends up without a target, even though it was showing that same
    // file. The pending load is called off as well.
    EXPECT_TRUE(pane.AcceptFile(photo));
    EXPECT_EQ(pane.GetTarget(), nullptr);
    EXPECT_FALSE(waiter->IsArmed());
    // All 10000 pixels are fill, so the placeholder icon that SetFile drew is gone too.
    EXPECT_EQ(SideCount(pane.Backdrop(), QRect(0, 0, 100, 100), kSidePreviewFill), 100 * 100);
    // The folder is only stored.
    const TavraFolderPtr folder = TavraFolder::New(box.Item(QString()));
    pane.SetFolder(folder);
    EXPECT_EQ(pane.GetFolder(), folder);
    EXPECT_EQ(pane.ViewObject(), &pane);
}

TEST_F(SidePreviewFixture, ARewrittenTargetIsOutdatedUntilItIsSetAgain) {
    const TavraFilePtr photo = Photo(QStringLiteral("red.png"), 0xC81E1E);
    PreviewProbe pane;
    pane.resize(100, 100);
    pane.SetFile(photo);
    EXPECT_FALSE(pane.IsTargetOutdated());
    // Rewritten (a batch edit) with another modification time, and the item updated.
    const QByteArray path = photo->GetFolderItem().AbsolutePath().toUtf8();
    // Access time first, modification time second. A fixed time far from the present cannot
    // coincide with the one the file got when it was made; the contents stay as they were.
    const struct timespec times[2] = {{2000000000, 0}, {2000000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.constData(), times, 0), 0);
    // The pane does not look at the disk itself. It notices the change once the item's Update has
    // read the new time.
    EXPECT_FALSE(pane.IsTargetOutdated()) << "nothing known until the item looks";
    ASSERT_TRUE(photo->Update());
    EXPECT_TRUE(pane.IsTargetOutdated());
    // Setting the same item again is enough: the pane takes its present state as the new
    // reference. Without a target, as after the next call, nothing can be outdated.
    pane.SetFile(photo);
    EXPECT_FALSE(pane.IsTargetOutdated());
    pane.SetFile(nullptr);
    EXPECT_FALSE(pane.IsTargetOutdated());
}

}  // namespace
