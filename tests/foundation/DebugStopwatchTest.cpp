/*
 * Checks the profiling stopwatch through the text of its message box, with a fake clock that the
 * tests advance by hand. The stopwatch keeps its state between calls and has no instance of its
 * own, so the fixture redirects the box into a list, clears earlier splits and restores the former
 * box function afterwards. A report has one row per name with the average and the count, and rows
 * are joined by carriage returns.
 */
#include "foundation/DebugStopwatch.h"
#include "framework/Clock.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {
// Captures the message boxes and starts from an empty stopwatch.
class Stopwatch : public ::testing::Test {
protected:
    // The box is redirected first, so the report that clears old splits lands in the list, which
    // is then emptied.
    void SetUp() override {
        previous = DebugStopwatch::SetMessageBox([this](const QString& text) { boxes.append(text); });
        DebugStopwatch::StopAndReport();
        boxes.clear();
    }
    void TearDown() override { DebugStopwatch::SetMessageBox(previous); }
    // Takes the box out of the list, so a later size check sees only other boxes. A box with empty
    // text stays distinct from no box at all.
    QString report() {
        DebugStopwatch::StopAndReport();
        return boxes.isEmpty() ? QStringLiteral("<no box>") : boxes.takeLast();
    }

    ScopedFakeClock clock{5'000'000};
    DebugStopwatch::MessageBoxFunction previous;
    QStringList boxes;
};

TEST_F(Stopwatch, AverageAndCountPerName) {
    DebugStopwatch::RecordSplit(QStringLiteral("_2-1:get prop"), 1000.5);
    DebugStopwatch::RecordSplit(QStringLiteral("_2-1:get prop"), 2000);
    // (1000.5 + 2000) / 2 = 1500.25.
    EXPECT_EQ(report(), QStringLiteral("_2-1:get prop : 1,500.25microsec (2times)"));
    // The report forgets the splits.
    EXPECT_EQ(report(), QString());
}

TEST_F(Stopwatch, LeaveRecordsTheTimeSinceTheFirstEnter) {
    DebugStopwatch::CheckEnter(QStringLiteral("draw"));
    clock.Advance(400);
    DebugStopwatch::CheckEnter(QStringLiteral("draw"));  // keeps the first entry time
    clock.Advance(600);
    DebugStopwatch::CheckLeave(QStringLiteral("draw"));  // 1000
    DebugStopwatch::CheckEnter(QStringLiteral("layout"));
    clock.Advance(50);
    DebugStopwatch::CheckLeave(QStringLiteral("layout"));  // 50
    DebugStopwatch::CheckLeave(QStringLiteral("draw"));    // already left: no split
    DebugStopwatch::CheckEnter(QStringLiteral("DRAW"));    // names fold case
    clock.Advance(2001);
    DebugStopwatch::CheckLeave(QStringLiteral("draw"));  // 2001
    DebugStopwatch::CheckLeave(QStringLiteral("never entered"));
    clock.Advance(1'234'567);
    DebugStopwatch::CheckEnter(QStringLiteral("long"));
    clock.Advance(1'234'567);
    DebugStopwatch::CheckLeave(QStringLiteral("long"));
    // The draw row averages 400 + 600 = 1000 and 2001. The second leave of draw and the name that
    // was never entered add nothing.
    EXPECT_EQ(report(), QStringLiteral("draw : 1,500.50microsec (2times)\r"
                                       "layout : 50.00microsec (1times)\r"
                                       "long : 1,234,567.00microsec (1times)"));
}

TEST_F(Stopwatch, StartShowsItsBoxAndForgetsEntryTimesButKeepsSplits) {
    DebugStopwatch::RecordSplit(QStringLiteral("kept"), 10);
    DebugStopwatch::CheckEnter(QStringLiteral("open"));
    DebugStopwatch::Start();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0], QStringLiteral("DebugStopwatch : Start Profiling"));
    clock.Advance(100);
    DebugStopwatch::CheckLeave(QStringLiteral("open"));  // its entry time is gone
    EXPECT_EQ(report(), QStringLiteral("kept : 10.00microsec (1times)"));
}

TEST_F(Stopwatch, EmptyReportShowsAnEmptyBoxAndResets) {
    DebugStopwatch::CheckEnter(QStringLiteral("open"));
    EXPECT_EQ(report(), QString());
    EXPECT_EQ(boxes.size(), 0);
    clock.Advance(100);
    DebugStopwatch::CheckLeave(QStringLiteral("open"));  // the report dropped the entry times
    EXPECT_EQ(report(), QString());
}
}  // namespace
