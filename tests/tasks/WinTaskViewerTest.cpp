// The progress window: rows for the running tasks, the waiting line, busy and fractional bars,
// cancel buttons, growing and shrinking rows, failures, the fade-out on close, and screen grabs.
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <gtest/gtest.h>

#include "foundation/ErrorTestSupport.h"
#include "foundation/WindowTransparentAnimater.h"
#include "foundation/ZuExWinMng.h"
#include "framework/Clock.h"
#include "tasks/WinTaskViewer.h"
#include "tasks/TaskMngTestSupport.h"

using namespace tasktest;

namespace {

// A task whose name, state text and progress the test sets.
std::shared_ptr<FunctionTask> Shown(const QString& name, const QString& info, int32_t progress) {
    // The task has no parent argument (null) and is not run here, so a row shows just what the
    // test puts in: the name from the constructor, then the state text and the progress.
    auto task = std::make_shared<FunctionTask>(nullptr, name);
    task->SetTaskInfo(info);
    task->SetProgress(progress);
    return task;
}

// Members are destroyed in reverse order, so the window goes before the fake clock. A fade that is
// still registered can therefore read the clock for as long as the window lives.
class WinTaskViewerTest : public ::testing::Test {
protected:
    // This runs before the members are destroyed, so the window still exists while the animators
    // are dropped. The deferred deletes come last because closing and finalizing may have queued
    // some.
    void TearDown() override {
        ZuExWinMng::Finalize();
        RunDeferredDeletes();
    }
    ScopedFakeClock clock;
    WinTaskViewer window;
};

TEST_F(WinTaskViewerTest, StartsWithOneRowAndItsDesignTexts) {
    EXPECT_EQ(window.windowTitle(), QStringLiteral(" タヴラ"));
    // The untouched design is 149 high. The first update with one task brings it to 144, which is
    // the base for the other heights: 144 + 120 for each further row.
    EXPECT_EQ(window.size(), QSize(364, 149));
    EXPECT_EQ(window.GetCrCount(), 1);
    EXPECT_EQ(window.TaskNameLabel(0)->text(), QStringLiteral("処理"));
    EXPECT_EQ(window.TaskInfoLabel(0)->text(), QStringLiteral("処理中..."));
    EXPECT_EQ(window.CancelButton(0)->text(), QStringLiteral("中止"));
    // A QProgressBar whose minimum and maximum are both 0 draws itself as busy, so the tests read
    // maximum 0 as "busy" and maximum 100 as "fractional".
    EXPECT_EQ(window.TaskProgressBar(0)->maximum(), 0);
    // The design text has a full-width zero. An update writes plain digits instead, and なし when
    // nothing waits.
    EXPECT_EQ(window.WaitLabel()->text(), QStringLiteral("処理待ち：０項目"));
    EXPECT_FALSE(window.isVisible());
    // A row that was never built gives null, not a failure.
    EXPECT_EQ(window.TaskNameLabel(1), nullptr);
}

TEST_F(WinTaskViewerTest, OneRunningTaskAndTheWaitingLine) {
    struct Case {
        int32_t waiting;
        const char* text;
    };
    // One window takes the cases in turn, so each update must replace the line left by the one
    // before. A negative count reads as none, just as 0 does.
    for (const Case& c : {Case{0, "処理待ち：なし"}, Case{1, "処理待ち：1項目"}, Case{3, "処理待ち：3項目"},
                          Case{12, "処理待ち：12項目"}, Case{-1, "処理待ち：なし"}}) {
        window.Update({Shown(QStringLiteral("サムネイル"), QStringLiteral("読み込み中"), 0)}, c.waiting);
        EXPECT_EQ(window.WaitLabel()->text(), QString::fromUtf8(c.text)) << c.waiting;
    }
    EXPECT_EQ(window.height(), 144);
    EXPECT_EQ(window.TaskNameLabel(0)->text(), QStringLiteral("サムネイル"));
    EXPECT_EQ(window.TaskInfoLabel(0)->text(), QStringLiteral("読み込み中"));
    // The bottom line keeps its distance from the bottom edge.
    EXPECT_EQ(window.Separator()->y(), 144 - 27);
    // The line and the label are placed from the bottom, at 144 - 27 = 117 and 144 - 21 = 123, so
    // they move down when rows are added.
    EXPECT_EQ(window.WaitLabel()->y(), 144 - 21);
}

TEST_F(WinTaskViewerTest, BarIsBusyAtZeroAndFractionalAbove) {
    struct Case {
        int32_t progress;
        int maximum;
        int value;
    };
    // Progress 0 means busy, 45 is shown as 45 of 100, and 130 is held at 100. The limit matters
    // because QProgressBar ignores a value outside its range.
    for (const Case& c : {Case{0, 0, 0}, Case{45, 100, 45}, Case{100, 100, 100}, Case{130, 100, 100}}) {
        window.Update({Shown(QStringLiteral("A"), QString(), c.progress)}, 0);
        EXPECT_EQ(window.TaskProgressBar(0)->maximum(), c.maximum) << c.progress;
        // A busy bar has no meaningful value, so the value is compared only when there is a range.
        if (c.maximum > 0) {
            EXPECT_EQ(window.TaskProgressBar(0)->value(), c.value) << c.progress;
        }
    }
}

TEST_F(WinTaskViewerTest, CancelledTaskShowsTheWaitingForCancelText) {
    auto task = Shown(QStringLiteral("変換"), QStringLiteral("3/10"), 30);
    // The cancel is requested before the window has seen the task, so the update itself must
    // notice it. It replaces the task's own "3/10" and disables the button, but the bar stays at
    // 30.
    task->ReqCancel();
    window.Update({task}, 0);
    EXPECT_EQ(window.TaskInfoLabel(0)->text(), QStringLiteral("処理の中断を待っています..."));
    EXPECT_FALSE(window.CancelButton(0)->isEnabled());
    EXPECT_EQ(window.TaskProgressBar(0)->maximum(), 100);
    EXPECT_EQ(window.TaskProgressBar(0)->value(), 30);
}

TEST_F(WinTaskViewerTest, RowsGrowShrinkAndAreReused) {
    auto a = Shown("A", "a", 10);
    auto b = Shown("B", "b", 20);
    auto c = Shown("C", "c", 30);
    auto d = Shown("D", "d", 40);
    // A child widget counts as visible only while its window is shown. Without this call the
    // isVisible checks on the rows below could not tell a hidden row from a used one.
    window.show();
    window.Update({a, b, c}, 0);
    // Three rows: 144 + 2 * 120 = 384.
    EXPECT_EQ(window.height(), 384);
    ASSERT_EQ(window.GetCrCount(), 3);
    // Kept to prove later that row 1 is the same label and not a rebuilt one.
    QLabel* row1 = window.TaskNameLabel(1);
    EXPECT_EQ(window.TaskNameLabel(2)->text(), QStringLiteral("C"));
    EXPECT_EQ(window.CancelButton(2)->y(), 92 + 240);

    // Shrinking hides the spare rows and keeps them, so the row count stays at 3 while the height
    // goes back to 144.
    window.Update({a}, 0);
    EXPECT_EQ(window.height(), 144);
    EXPECT_EQ(window.GetCrCount(), 3);
    EXPECT_FALSE(window.TaskNameLabel(1)->isVisible());
    EXPECT_FALSE(window.CancelButton(2)->isVisible());

    // Growing again within the three built rows shows row 1 once more without building anything.
    // Row 2 has no task and must stay hidden.
    window.Update({a, b}, 0);
    EXPECT_EQ(window.GetCrCount(), 3);
    EXPECT_EQ(window.TaskNameLabel(1), row1);
    EXPECT_TRUE(row1->isVisible());
    EXPECT_FALSE(window.TaskNameLabel(2)->isVisible());

    // A fourth task goes beyond the built rows, so one more is made. It sits 3 * 120 = 360 below
    // the first row with the same offsets inside, and the height becomes 144 + 360 = 504.
    window.Update({a, b, c, d}, 0);
    ASSERT_EQ(window.GetCrCount(), 4);
    EXPECT_EQ(window.TaskNameLabel(3)->geometry(), QRect(20, 17 + 360, 326, 19));
    EXPECT_EQ(window.TaskInfoLabel(3)->geometry(), QRect(20, 36 + 360, 326, 19));
    EXPECT_EQ(window.TaskProgressBar(3)->geometry(), QRect(20, 64 + 360, 326, 12));
    EXPECT_EQ(window.CancelButton(3)->geometry(), QRect(277, 92 + 360, 69, 20));
    EXPECT_EQ(window.TaskNameLabel(3)->text(), QStringLiteral("D"));
    EXPECT_EQ(window.height(), 504);
}

TEST_F(WinTaskViewerTest, CancelButtonCancelsTheTaskOfItsRowEvenAfterItFinished) {
    auto a = Shown("A", "a", 10);
    auto b = Shown("B", "b", 60);
    window.show();
    window.Update({a, b}, 2);
    // The row still shows the state from the update, so its button is enabled although the task
    // has ended. The click must reach the task the row was filled with.
    b->Run(Variant());  // finishes after the update
    ASSERT_TRUE(b->IsFinished());
    window.CancelButton(1)->click();
    EXPECT_TRUE(b->IsCanceled());
    EXPECT_EQ(b->ErrorCode(), 2);
    EXPECT_FALSE(a->IsCanceled());
    // The click changes the row at once, without another update: new text, busy bar although b was
    // shown at 60, and a disabled button. Row 0 keeps its button.
    EXPECT_EQ(window.TaskInfoLabel(1)->text(), QStringLiteral("処理の中断を待っています..."));
    EXPECT_EQ(window.TaskProgressBar(1)->maximum(), 0);
    EXPECT_FALSE(window.CancelButton(1)->isEnabled());
    EXPECT_TRUE(window.CancelButton(0)->isEnabled());
    // Rows beyond the tasks are ignored.
    window.CancelTask(5);
    window.CancelTask(-1);
}

TEST_F(WinTaskViewerTest, EmptyUpdateAndUpdateAfterCloseChangeNothing) {
    window.Update({Shown("A", "a", 10), Shown("B", "b", 20)}, 4);
    // An empty list makes the whole call do nothing, so the waiting count 9 is dropped too. Both
    // rows (144 + 120 = 264) and the old count of 4 remain.
    window.Update({}, 9);
    EXPECT_EQ(window.height(), 264);
    EXPECT_EQ(window.WaitLabel()->text(), QStringLiteral("処理待ち：4項目"));
    window.close();  // never shown: closes at once
    ASSERT_TRUE(window.HasClosed());
    window.Update({Shown("C", "c", 0)}, 0);
    EXPECT_EQ(window.TaskNameLabel(0)->text(), QStringLiteral("A"));
    EXPECT_EQ(window.height(), 264);
}

TEST_F(WinTaskViewerTest, MissingTaskIsLoggedAndClosesTheWindow) {
    // The capture has to exist before the update, or the message would be missed.
    SyslogCapture syslog;
    // The null entry follows a good one, so a valid first row does not keep the window open.
    window.Update({Shown("A", "a", 10), nullptr}, 0);
    EXPECT_TRUE(window.HasClosed());
    bool logged = false;
    for (const auto& [level, text] : syslog.Lines())
        logged |= text == QStringLiteral("[err] sender=WinTaskVewer,msg=Error@Update");
    EXPECT_TRUE(logged);
}

TEST_F(WinTaskViewerTest, ShowFadesInAndCloseFadesOutBeforeClosing) {
    window.Show();
    EXPECT_TRUE(window.isVisible());
    EXPECT_NEAR(window.windowOpacity(), 0.0, 0.01);
    auto fadeIn = ZuExWinMng::RegisteredAnimator(&window);
    ASSERT_TRUE(fadeIn);
    // The fade reads the fake clock and moves only when stepped, so no real time passes. 1100 ms
    // is past its end, hence full opacity.
    clock.AdvanceMs(1100);
    fadeIn->Step();
    EXPECT_NEAR(window.windowOpacity(), 1.0, 0.01);

    // Closing a shown window first starts a fade. Until that ends the window stays visible and
    // does not count as closed, unlike the window that was never shown.
    window.close();
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.HasClosed());
    auto fadeOut = ZuExWinMng::RegisteredAnimator(&window);
    ASSERT_TRUE(fadeOut);
    // Half opacity after 500 ms fits an even fade of one second. The next 600 ms make 1100 in
    // total, and that last step is what really closes the window.
    clock.AdvanceMs(500);
    fadeOut->Step();
    EXPECT_NEAR(window.windowOpacity(), 0.5, 0.01);
    clock.AdvanceMs(600);
    fadeOut->Step();
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(window.HasClosed());
}

// Grabs for a look by eye: build/screens/task_viewer_1.png and task_viewer_3.png.
TEST_F(WinTaskViewerTest, ScreenGrabsWithOneAndThreeRows) {
    struct Case {
        const char* file;
        std::vector<TaskPtr> tasks;
        int32_t waiting;
        int height;
    };
    auto canceled = Shown(QStringLiteral("フォーマット変換"), QStringLiteral("変換中 5/12"), 40);
    canceled->ReqCancel();
    const std::vector<Case> cases = {
        {"task_viewer_1.png", {Shown(QStringLiteral("サムネイルの読み込み"), QStringLiteral("IMG_0042.JPG を読み込んでいます"), 45)}, 0, 144},
        {"task_viewer_3.png",
         {Shown(QStringLiteral("画像を開く"), QStringLiteral("待機中..."), 0),
          Shown(QStringLiteral("画像の保存"), QStringLiteral("書き出し中..."), 80), canceled},
         4, 384},
    };
    for (const Case& c : cases) {
        // Each case gets its own window, so no spare rows from an earlier case can get into the
        // picture.
        WinTaskViewer viewer;
        viewer.show();
        viewer.Update(c.tasks, c.waiting);
        const QImage shot = viewer.grab().toImage();
        // A grab is measured in device pixels, so the logical size is multiplied by the screen's
        // ratio.
        EXPECT_EQ(shot.size(), QSize(364, c.height) * shot.devicePixelRatio());
        const QString path = QDir(QStringLiteral(TAVRA_SCREENS_DIR)).filePath(QString::fromUtf8(c.file));
        EXPECT_TRUE(shot.save(path)) << path.toStdString();
        viewer.hide();
    }
}

// A task that counts its progress from its start.
class CountingTask : public FunctionTask {
public:
    using FunctionTask::FunctionTask;
    // This answer alone separates "nothing done yet" from "unknown" at progress 0: true gives an
    // empty bar, otherwise the bar is busy.
    bool CountsProgress() const override { return true; }
};

TEST_F(WinTaskViewerTest, NamesShowWholeOnOneLineAndLongOnesElideInTheMiddle) {
    struct Case {
        QString name;
        bool fits;
    };
    const QString longName = QStringLiteral("とても長い名前の写真ファイル_2026年12月29日_東京駅前の夜景_最終版_その二.jpg");
    for (const Case& c : {Case{QStringLiteral("一括画像編集:IMG_20261229_0042.jpg"), true}, Case{longName, false}}) {
        window.Update({Shown(c.name, c.name, 10)}, 0);
        // The same string serves as name and state text, so one pass checks that both labels
        // follow the same rule.
        for (QLabel* label : {window.TaskNameLabel(0), window.TaskInfoLabel(0)}) {
            SCOPED_TRACE(c.name.toStdString());
            EXPECT_FALSE(label->wordWrap());
            // One line: the label is as high as a line of its font, and the text is no wider.
            EXPECT_GE(label->height(), label->fontMetrics().height());
            EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width());
            if (c.fits) {
                EXPECT_EQ(label->text(), c.name);
                EXPECT_TRUE(label->toolTip().isEmpty());
            } else {
                // Both ends must survive the cut, which only an elision in the middle gives. The
                // tool tip then holds the whole name, while a name that fits has none.
                EXPECT_NE(label->text(), c.name);
                EXPECT_TRUE(label->text().startsWith(c.name.left(4)));
                EXPECT_TRUE(label->text().endsWith(QStringLiteral(".jpg"))) << "elided in the middle";
                EXPECT_EQ(label->toolTip(), c.name);
            }
        }
    }
}

TEST_F(WinTaskViewerTest, ATaskThatCountsItsWorkStartsWithAnEmptyBarNotABusyOne) {
    auto counting = std::make_shared<CountingTask>(nullptr, QStringLiteral("画像形式の変換"));
    auto plain = Shown(QStringLiteral("画像を開く"), QStringLiteral("待機中..."), 0);
    window.Update({counting, plain}, 0);
    EXPECT_EQ(window.TaskProgressBar(0)->maximum(), 100);
    EXPECT_EQ(window.TaskProgressBar(0)->value(), 0);
    EXPECT_EQ(window.TaskProgressBar(1)->maximum(), 0) << "a task without a count stays busy at 0";
    counting->SetProgress(25);
    window.Update({counting, plain}, 0);
    EXPECT_EQ(window.TaskProgressBar(0)->value(), 25);
}

}  // namespace
