/*
 * Checks the on-screen log: rows handed to LogMng or ErrMng::LogError go into a WinTavraLog window
 * that the first row creates, and that a later row creates anew once it has been closed. The log
 * switch, the window and the waiting rows are shared by the whole process, so the fixture resets
 * them around each test. A row takes its time at the call, so tests with exact times set a
 * ScopedFakeClock before they log. Rows from worker threads wait until the main thread runs its
 * event queue, which the threading test forces before it reads the table.
 */
#include <map>
#include <thread>
#include <vector>

#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "ErrorTestSupport.h"
#include "foundation/ErrMng.h"
#include "foundation/LogMng.h"
#include "foundation/WinTavraLog.h"
#include "framework/Clock.h"

namespace {

class LogMngTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The first test logs without touching the switch and expects no window, so this reset has
        // to leave logging off and no window open.
        ResetLog();
        // The clipboard outlives a test, so text copied by an earlier one would otherwise still be
        // there.
        QGuiApplication::clipboard()->clear();
    }
    void TearDown() override { ResetLog(); }
    SyslogCapture syslog;
};

TEST_F(LogMngTest, LoggingOffAddsNothingButLogErrorStillWritesItsSyslogLine) {
    LogMng::AddToLog(QStringLiteral("DictServices"), QStringLiteral("読み込み"));
    LogMng::AddToLogAsErr(QStringLiteral("Log"), QStringLiteral("err"));
    ErrMng::LogError(QStringLiteral("TCast"), QStringLiteral("MakeSizeStr"));
    // Drains rows that might still be waiting, so that the null window below means nothing was
    // kept, not that it has yet to be shown.
    LogMng::FlushPending();

    EXPECT_EQ(LogMng::CurrentWindow(), nullptr);
    const auto lines = syslog.Lines();
    // Three calls give one line: only LogError writes to the system log, AddToLogAsErr does not.
    // ASSERT stops the test here because the next lines index the list.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].first, 1006);
    EXPECT_EQ(lines[0].second, QStringLiteral("[err] sender=TCast,msg=MakeSizeStr"));
}

TEST_F(LogMngTest, FirstRowOpensTheWindowAndEveryRowIsSelected) {
    ScopedFakeClock clock(3'723'456'700);
    LogMng::SetLogMng_ShouldShowLog(true);
    EXPECT_EQ(LogMng::CurrentWindow(), nullptr) << "switching logging on opens no window";

    LogMng::AddToLog(QStringLiteral("DictServices"), QStringLiteral("読み込み開始"));
    WinTavraLog* window = LogMng::CurrentWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Log"));
    EXPECT_EQ(window->size(), QSize(440, 268));
    EXPECT_TRUE(window->CheckBox1()->isChecked());
    EXPECT_FALSE(window->CBCp()->isChecked());
    ASSERT_EQ(window->RowCount(), 1);
    // The clock stands at 3,723,456,700 microseconds, which is 3,723,456.7 ms. That rounds up to
    // 3723457 and is padded to nine digits.
    EXPECT_EQ(window->CellText(0, 0), QStringLiteral("003723457ms"));
    EXPECT_EQ(window->CellText(0, 1), QStringLiteral("DictServices"));
    EXPECT_EQ(window->CellText(0, 2), QStringLiteral("読み込み開始"));
    EXPECT_EQ(window->SelectedRow(), 0);
    for (int c = 0; c < 3; ++c) EXPECT_FALSE(window->CellBold(0, c));

    clock.AdvanceMs(5);
    ErrMng::LogError(QStringLiteral("TCast"), QStringLiteral("MakeSizeStr"));
    ASSERT_EQ(LogMng::CurrentWindow(), window) << "one window only";
    ASSERT_EQ(window->RowCount(), 2);
    // Five more milliseconds make 3,723,461.7, shown as 3723462. The fraction is kept by the clock
    // and rounded afresh for each row.
    EXPECT_EQ(window->CellText(1, 0), QStringLiteral("003723462ms"));
    EXPECT_EQ(window->SelectedRow(), 1);
    EXPECT_FALSE(window->CellBold(1, 0)) << "the time cell of an error row stays plain";
    EXPECT_TRUE(window->CellBold(1, 1));
    EXPECT_TRUE(window->CellBold(1, 2));
    // Two rows but one system-log line: the ordinary row before it left no trace there.
    ASSERT_EQ(syslog.Lines().size(), 1u);
}

TEST_F(LogMngTest, ColumnsAndControlsFollowTheWindowSize) {
    LogMng::SetLogMng_ShouldShowLog(true);
    LogMng::AddToLog(QStringLiteral("Log"), QStringLiteral("x"));
    WinTavraLog* window = LogMng::CurrentWindow();
    ASSERT_NE(window, nullptr);
    const QStringList headings{window->ListBox1()->headerItem()->text(0), window->ListBox1()->headerItem()->text(1),
                               window->ListBox1()->headerItem()->text(2)};
    EXPECT_EQ(headings, (QStringList{QStringLiteral("時間"), QStringLiteral("送信者"), QStringLiteral("内容")}));
    // The list starts one pixel outside the window and is two pixels wider, so its left, top and
    // right edges fall outside: -1 + 442 = 441 against a width of 440. Its height is the window's
    // less 33, here 268 - 33 = 235.
    EXPECT_EQ(window->ListBox1()->geometry(), QRect(-1, -1, 442, 235));
    EXPECT_EQ(window->CheckBox1()->geometry(), QRect(7, 240, 165, 20));
    EXPECT_EQ(window->CBCp()->geometry(), QRect(176, 240, 152, 20));
    // The button is tied to the right edge, 89 pixels in from it (440 - 89 = 351), while the two
    // check boxes keep their distance from the left. All three sit 28 pixels above the bottom: 268
    // - 28 = 240.
    EXPECT_EQ(window->PushButton1()->geometry(), QRect(351, 240, 69, 20));

    // The window grows by 200 across and 132 down. The list takes up both, the check boxes only
    // move down to 372, and the button also moves right to 551.
    window->resize(640, 400);
    EXPECT_EQ(window->ListBox1()->geometry(), QRect(-1, -1, 642, 367));
    EXPECT_EQ(window->CheckBox1()->geometry(), QRect(7, 372, 165, 20));
    EXPECT_EQ(window->CBCp()->geometry(), QRect(176, 372, 152, 20));
    EXPECT_EQ(window->PushButton1()->geometry(), QRect(551, 372, 69, 20));
    const int viewport = window->ListBox1()->viewport()->width();
    // Widths are shares of the viewport, not of the window, since a frame or scroll bar can make
    // the viewport narrower. The tolerance of one pixel covers the rounding to whole pixels: a
    // viewport of 642 gives 128.4 for this column.
    EXPECT_NEAR(window->ListBox1()->columnWidth(0), viewport * 0.20, 1.0);
    EXPECT_NEAR(window->ListBox1()->columnWidth(1), viewport * 0.25, 1.0);
}

TEST_F(LogMngTest, AClosedWindowTakesItsRowsAndTheNextRowMakesAFreshOne) {
    LogMng::SetLogMng_ShouldShowLog(true);
    LogMng::AddToLog(QStringLiteral("A"), QStringLiteral("1"));
    LogMng::AddToLog(QStringLiteral("A"), QStringLiteral("2"));
    // A QPointer turns null when its object is destroyed, which is how the test sees the deletion
    // without touching a dead window.
    QPointer<WinTavraLog> first = LogMng::CurrentWindow();
    ASSERT_TRUE(first);
    // Ticked only so that the last check can show the option is not carried over to the next
    // window.
    first->CBCp()->setChecked(true);
    first->close();
    // The window stops being the current one as soon as it closes, before its object is deleted. A
    // row logged in between must not land in it.
    EXPECT_EQ(LogMng::CurrentWindow(), nullptr);
    FlushDeletes();
    EXPECT_TRUE(first.isNull());

    LogMng::AddToLog(QStringLiteral("B"), QStringLiteral("3"));
    WinTavraLog* second = LogMng::CurrentWindow();
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(second->RowCount(), 1);
    EXPECT_EQ(second->CellText(0, 1), QStringLiteral("B"));
    EXPECT_EQ(second->CellText(0, 2), QStringLiteral("3"));
    EXPECT_FALSE(second->CBCp()->isChecked());
}

TEST_F(LogMngTest, ClearButtonLeavesOneRowOnlyWhileLogging) {
    struct Case {
        bool loggingOnAtClick;
        int rowsAfter;
    };
    for (const Case& c : {Case{true, 1}, Case{false, 0}}) {
        SCOPED_TRACE(c.loggingOnAtClick);
        // SetUp runs once for the whole test, so each pass through the loop has to start from a
        // clean log itself.
        ResetLog();
        LogMng::SetLogMng_ShouldShowLog(true);
        LogMng::AddToLog(QStringLiteral("A"), QStringLiteral("1"));
        ErrMng::LogError(QStringLiteral("B"), QStringLiteral("2"));
        WinTavraLog* window = LogMng::CurrentWindow();
        ASSERT_NE(window, nullptr);
        // The box is ticked while logging is on, so one click switches logging off. It comes after
        // the two rows, which would otherwise not have been added.
        if (!c.loggingOnAtClick) window->CheckBox1()->click();
        EXPECT_EQ(LogMng::LogMng_ShouldShowLog(), c.loggingOnAtClick);

        window->PushButton1()->click();
        // Clearing reports itself through the log as a row of its own. With logging on the two old
        // rows give way to that one; with logging off it is dropped and the table stays empty.
        ASSERT_EQ(window->RowCount(), c.rowsAfter);
        if (c.rowsAfter == 1) {
            EXPECT_EQ(window->CellText(0, 1), QStringLiteral("Log"));
            EXPECT_EQ(window->CellText(0, 2), QStringLiteral("Log Cleared"));
            EXPECT_EQ(window->SelectedRow(), 0);
        }
    }
}

TEST_F(LogMngTest, TheSwitchStopsEveryRowAndTheCheckBoxShowsIt) {
    LogMng::SetLogMng_ShouldShowLog(true);
    LogMng::AddToLog(QStringLiteral("A"), QStringLiteral("1"));
    WinTavraLog* window = LogMng::CurrentWindow();
    ASSERT_NE(window, nullptr);

    window->CheckBox1()->click();
    EXPECT_FALSE(LogMng::LogMng_ShouldShowLog());
    LogMng::AddToLog(QStringLiteral("A"), QStringLiteral("2"));
    ErrMng::LogError(QStringLiteral("TCast"), QStringLiteral("MakeSizeStr"));
    EXPECT_EQ(window->RowCount(), 1);
    ASSERT_EQ(syslog.Lines().size(), 1u) << "the system-log line does not depend on the switch";

    // Box and switch follow each other both ways: the click above changed the switch, and this
    // call has to tick the box of the window already open.
    LogMng::SetLogMng_ShouldShowLog(true);
    EXPECT_TRUE(window->CheckBox1()->isChecked());
    LogMng::AddToLog(QStringLiteral("A"), QStringLiteral("3"));
    // The row with "2" was dropped, not held back: after switching on again, "3" comes directly
    // after "1".
    ASSERT_EQ(window->RowCount(), 2);
    EXPECT_EQ(window->CellText(1, 2), QStringLiteral("3"));
}

TEST_F(LogMngTest, CopyOptionAppendsNormalRowsToTheClipboard) {
    struct Case {
        QString before;
        bool copy;
        QString after;
    };
    // Each copied row is put behind the existing text with a carriage return in front, even when
    // the clipboard was empty, so the first result starts with one. The times are 1,000,000 ms
    // and, after steps of 3 and 4, 1,000,007 ms.
    const std::vector<Case> cases{
        {QString(), true, QStringLiteral("\r001000000ms | A | one\r001000007ms | C | two")},
        {QStringLiteral("prev"), true, QStringLiteral("prev\r001000000ms | A | one\r001000007ms | C | two")},
        {QStringLiteral("prev"), false, QStringLiteral("prev")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before.toStdString() + (c.copy ? " copy" : " no copy"));
        ResetLog();
        ScopedFakeClock clock(1'000'000'000);
        LogMng::SetLogMng_ShouldShowLog(true);
        // The copy box exists only once a window does, so one row has to open it first. Copying is
        // still off then, and the clipboard is filled afterwards, so this row does not show up in
        // the result.
        LogMng::AddToLog(QStringLiteral("Log"), QStringLiteral("opens the window"));
        LogMng::CurrentWindow()->CBCp()->setChecked(c.copy);
        QGuiApplication::clipboard()->setText(c.before);

        LogMng::AddToLog(QStringLiteral("A"), QStringLiteral("one"));
        clock.AdvanceMs(3);
        ErrMng::LogError(QStringLiteral("B"), QStringLiteral("not copied"));
        clock.AdvanceMs(4);
        LogMng::AddToLog(QStringLiteral("C"), QStringLiteral("two"));
        EXPECT_EQ(QGuiApplication::clipboard()->text(), c.after);
        // The error row is missing from the clipboard but not from the table: opening row, "one",
        // the error and "two".
        EXPECT_EQ(LogMng::CurrentWindow()->RowCount(), 4);
    }
}

TEST(LogMngTime, TimeCellIsRoundedMillisecondsWithAtLeastNineDigits) {
    struct Case {
        int64_t microseconds;
        const char* cell;
    };
    // The pairs sit on either side of the limits. 499 microseconds round down to 0 and 500 round
    // up to 1. 999,999,999,500 rounds up to a tenth digit, which shows that nine digits are a
    // minimum and nothing is cut off.
    const std::vector<Case> cases{
        {3'723'456'700, "003723457ms"},      {0, "000000000ms"},
        {499, "000000000ms"},                {500, "000000001ms"},
        {999'999'999'000, "999999999ms"},    {999'999'999'500, "1000000000ms"},
        {1'234'567'890'123, "1234567890ms"}, {98'765'432'109'876, "98765432110ms"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LogMng::TimeText(double(c.microseconds)), QString::fromLatin1(c.cell)) << c.microseconds;
    }
    // A row takes the clock's reading at the call.
    ResetLog();
    ScopedFakeClock clock(1'234'567'890'123);
    LogMng::SetLogMng_ShouldShowLog(true);
    LogMng::AddToLog(QStringLiteral("Log"), QStringLiteral("x"));
    ASSERT_NE(LogMng::CurrentWindow(), nullptr);
    EXPECT_EQ(LogMng::CurrentWindow()->CellText(0, 0), QStringLiteral("1234567890ms"));
    // A plain TEST has no TearDown, so the switch and the window are put back by hand.
    ResetLog();
}

// Rows from several threads arrive whole, each thread's rows in its own order, times in the
// order of the rows, and none lost.
TEST_F(LogMngTest, RowsFromWorkerThreadsArriveWholeAndInCallOrder) {
    constexpr int kThreads = 4;
    constexpr int kRows = 200;
    LogMng::SetLogMng_ShouldShowLog(true);
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t) {
        // The thread number is copied because the loop variable changes while the workers already
        // run.
        workers.emplace_back([t] {
            const QString sender = QStringLiteral("T%1").arg(t);
            for (int i = 0; i < kRows; ++i) {
                // Every tenth row, starting with number 9, is an error row: 20 for each worker.
                if (i % 10 == 9)
                    ErrMng::LogError(sender, QStringLiteral("%1-%2").arg(sender).arg(i));
                else
                    LogMng::AddToLog(sender, QStringLiteral("%1-%2").arg(sender).arg(i));
            }
        });
    }
    // The main thread logs at the same time; its rows are added at once.
    for (int i = 0; i < kRows; ++i) LogMng::AddToLog(QStringLiteral("M"), QStringLiteral("M-%1").arg(i));
    // All workers must have finished before the queue is run, or rows logged later would be
    // missing from the count below.
    for (std::thread& w : workers) w.join();
    // The drain the workers posted runs from the event queue.
    QCoreApplication::sendPostedEvents();

    WinTavraLog* window = LogMng::CurrentWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->RowCount(), (kThreads + 1) * kRows);
    // Holds the number expected next for each sender. A sender not seen yet starts at 0, so a
    // lost, doubled or swapped row shows up as a wrong number in its message.
    std::map<QString, int> next;
    QString lastTime;
    for (int r = 0; r < window->RowCount(); ++r) {
        const QString sender = window->CellText(r, 1);
        const QString message = window->CellText(r, 2);
        const int seq = next[sender]++;
        ASSERT_EQ(message, QStringLiteral("%1-%2").arg(sender).arg(seq)) << "row " << r;
        // The main thread logs no error rows, so the rule of every tenth row being bold applies to
        // the workers only.
        if (sender != QStringLiteral("M")) {
            ASSERT_EQ(window->CellBold(r, 2), seq % 10 == 9) << "row " << r;
        }
        const QString time = window->CellText(r, 0);
        // Comparing the texts is valid only at equal length: as text, "1000000000ms" sorts before
        // "999999999ms". A longer cell therefore counts as later.
        ASSERT_TRUE(time.size() > lastTime.size() || (time.size() == lastTime.size() && time >= lastTime))
            << "row " << r << ": " << time.toStdString() << " after " << lastTime.toStdString();
        lastTime = time;
    }
    EXPECT_EQ(next.size(), size_t(kThreads + 1));
    EXPECT_EQ(window->SelectedRow(), window->RowCount() - 1);
    // Only the error rows reach the system log: 4 * 200 / 10 = 80 lines.
    EXPECT_EQ(syslog.Lines().size(), size_t(kThreads * kRows / 10));
}

TEST_F(LogMngTest, ScreenshotOfTheLogWindow) {
    // A fixed clock gives the picture the same times on each run; the first row reads 086400123ms.
    ScopedFakeClock clock(86'400'123'456);
    LogMng::SetLogMng_ShouldShowLog(true);
    LogMng::AddToLog(QStringLiteral("App"), QStringLiteral("起動処理を開始します"));
    clock.AdvanceMs(12.4);
    LogMng::AddToLog(QStringLiteral("AppPref"), QStringLiteral("設定ファイルを読み込みました"));
    clock.AdvanceMs(3.2);
    ErrMng::LogError(QStringLiteral("TCast"), QStringLiteral("ERROR@MakeSizeStr"));
    clock.AdvanceMs(40.0);
    LogMng::AddToLog(QStringLiteral("App"), QStringLiteral("初期化処理を完了しました"));
    WinTavraLog* window = LogMng::CurrentWindow();
    ASSERT_NE(window, nullptr);
    const QImage shot = window->grab().toImage();
    // The image is measured in device pixels, so at a ratio of 2 it is 880 by 536.
    ASSERT_EQ(shot.size(), QSize(440, 268) * shot.devicePixelRatio());
    const QString path = QDir(QStringLiteral(TAVRA_SCREENS_DIR)).filePath(QStringLiteral("log_window.png"));
    // Saving does not create the folder, so it has to exist before the test runs.
    ASSERT_TRUE(shot.save(path));
}

}  // namespace
