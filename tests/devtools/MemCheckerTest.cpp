// The object-count monitor offscreen: rows and changes over the registry's snapshots, the
// interval field and box, the graph's pointer and its ring of samples.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QTimer>
#include <QTreeWidget>

#include <memory>
#include <vector>

#include "devtools/DevCanvas.h"
#include "devtools/WinMemChecker.h"
#include "framework/Runtime.h"

namespace {
// Types of the test's own, so nothing else in the process changes their counts and exact numbers
// can be expected.
struct MonitorProbe : RuntimeCounted<MonitorProbe> {};
struct MonitorSteady : RuntimeCounted<MonitorSteady> {};
const QString kProbe = QStringLiteral("(anonymous namespace)::MonitorProbe");
const QString kSteady = QStringLiteral("(anonymous namespace)::MonitorSteady");

// The texts as the list shows them; found tells a missing row from one with empty cells.
struct MonitorRow {
    QString count, change;
    bool found = false;
};
MonitorRow RowOf(WinMemChecker* w, const QString& name) {
    for (int i = 0; i < w->ListBox1()->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = w->ListBox1()->topLevelItem(i);
        if (item->text(0) == name) return {item->text(1), item->text(2), true};
    }
    return {};
}

class MemCheckerTest : public ::testing::Test {
protected:
    // Deletes the window so that the next test starts with a new one, without an earlier snapshot
    // or samples. OpenWindow can return null, when there is nothing to delete.
    void TearDown() override {
        if (WinMemChecker* w = WinMemChecker::OpenWindow()) delete w;
    }
};
}  // namespace

TEST_F(MemCheckerTest, ChangesAgainstThePreviousUpdate) {
    WinMemChecker* w = WinMemChecker::Instance();
    std::vector<std::unique_ptr<MonitorProbe>> probes(5);
    for (auto& p : probes) p = std::make_unique<MonitorProbe>();
    MonitorSteady steady;

    w->Update();
    ASSERT_GT(w->ListBox1()->topLevelItemCount(), 1);
    for (int i = 0; i < w->ListBox1()->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = w->ListBox1()->topLevelItem(i);
        // The first update has nothing to compare with, so each change equals the whole count, as
        // in 0005 and +0005.
        EXPECT_EQ(item->text(2), QStringLiteral("+") + item->text(1)) << item->text(0).toStdString();
        if (i) {
            // Rows are sorted by name without regard to case; equal names may stand side by side.
            EXPECT_LE(w->ListBox1()->topLevelItem(i - 1)->text(0).compare(item->text(0), Qt::CaseInsensitive), 0);
        }
    }
    EXPECT_EQ(RowOf(w, kProbe).count, QStringLiteral("0005"));

    // Destroys the last three of the five probes, hence 0002 and -0003. The steady type keeps its
    // row although nothing changed.
    probes.resize(2);
    w->Update();
    EXPECT_EQ(RowOf(w, kProbe).count, QStringLiteral("0002"));
    EXPECT_EQ(RowOf(w, kProbe).change, QStringLiteral("-0003"));
    EXPECT_EQ(RowOf(w, kSteady).change, QStringLiteral("+0000"));

    probes.clear();
    w->Update();
    // A class whose count falls to zero loses its row, so no -0002 is shown.
    EXPECT_FALSE(RowOf(w, kProbe).found);

    // Four digits are a minimum width, not a limit. The probes had fallen to none, so the change
    // is again the whole count.
    std::vector<MonitorProbe> many(12345);
    w->Update();
    EXPECT_EQ(RowOf(w, kProbe).count, QStringLiteral("12345"));
    EXPECT_EQ(RowOf(w, kProbe).change, QStringLiteral("+12345"));
}

TEST_F(MemCheckerTest, IntervalFieldAndBoxNeverGiveAPeriodBelowOneSecond) {
    struct Row {
        bool automatic;
        const char* typed;
        const char* textAfter;
        int periodAfterTyping;
        int periodAfterTick;  // the box ticked on afterwards (automatic off only)
    };
    // With the box on, unusable input is replaced by 1 and the timer follows at once. With it off,
    // the text stays and the timer keeps 5000 until the box is ticked. 99999999 seconds would be
    // 99,999,999,000 ms, more than an int holds, so the period stops at 2147483647.
    const std::vector<Row> rows = {
        {true, "0", "1", 1000, 0},        {true, "-1", "1", 1000, 0},      {true, "abc", "1", 1000, 0},
        {true, "2.5", "2.5", 2500, 0},    {false, "0", "0", 5000, 1000},   {false, "-1", "-1", 5000, 1000},
        {false, "abc", "abc", 5000, 1000}, {false, "2.5", "2.5", 5000, 2500}, {false, "99999999", "99999999", 5000, 2147483647},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.automatic ? "on " : "off ") + row.typed);
        // Each row needs a new window, which starts with the box on and a period of 5000; the
        // delete at the end of the pass ensures that.
        WinMemChecker* w = WinMemChecker::Instance();
        if (!row.automatic) {
            w->CheckBox1()->click();
            ASSERT_FALSE(w->Timer1()->isActive());
        }
        w->EditField1()->setText(QString::fromLatin1(row.typed));
        EXPECT_EQ(w->EditField1()->text(), QString::fromLatin1(row.textAfter));
        EXPECT_EQ(w->Timer1()->interval(), row.periodAfterTyping);
        if (!row.automatic) {
            w->CheckBox1()->click();
            EXPECT_TRUE(w->Timer1()->isActive());
            EXPECT_EQ(w->Timer1()->interval(), row.periodAfterTick);
        }
        delete w;
    }
}

TEST_F(MemCheckerTest, ThePointerHighlightsTheBarUnderItAndTheRingWraps) {
    WinMemChecker* w = WinMemChecker::Instance();
    w->Canvas1_MouseMove(150, 10);  // before any update: empty bars, 0 printed
    EXPECT_EQ(w->PrintedSample, 0);
    ASSERT_TRUE(w->Canvas1()->Backdrop());

    std::vector<std::unique_ptr<MonitorProbe>> grown;
    std::vector<int32_t> samples;  // the newest sample after each update
    // One update more than the ring's 100 slots, so that exactly one sample is overwritten.
    for (int i = 0; i < 101; ++i) {
        grown.push_back(std::make_unique<MonitorProbe>());
        w->Update();
        // Update n writes slot (n - 1) % 100, so update 101 lands in slot 0 again.
        samples.push_back(w->GraphValList[static_cast<size_t>((w->UpdateCount - 1) % 100)]);
        EXPECT_EQ(w->PrintedSample, samples.back());  // the newest bar is emphasised
    }
    for (size_t i = 1; i < samples.size(); ++i) EXPECT_EQ(samples[i] - samples[i - 1], 1) << i;  // one probe more each time
    EXPECT_EQ(w->UpdateCount, 101);
    // The 101st sample took the first one's slot; the second update's sample is now the oldest.
    EXPECT_EQ(w->GraphValList[0], samples[100]);
    EXPECT_EQ(w->GraphValList[1], samples[1]);
    // Slot 1 is now the oldest, so bar 75 reads slot (1 + 75) % 100 = 76, which samples[76]
    // filled.
    w->Canvas1_MouseMove(150, 10);
    // Bar 75 is the sample of update 1 + 75 (bar 0 is the oldest, update 1's).
    EXPECT_EQ(w->PrintedSample, samples[76]);
    const QImage& graph = w->Canvas1()->Backdrop()->Image();
    const int h = graph.height();
    // Read in the bottom row, which even a low bar reaches. x 150 lies in the highlighted bar,
    // while x 148 belongs to a neighbour and stays grey.
    EXPECT_EQ(QColor(graph.pixel(150, h - 1)), QColor(255, 48, 16));
    EXPECT_EQ(QColor(graph.pixel(148, h - 1)), QColor(128, 128, 128));
}

TEST_F(MemCheckerTest, ACanvasLowerThanTwentyOnePixelsShowsNoGraph) {
    WinMemChecker* w = WinMemChecker::Instance();
    // The window is 93 higher than its canvas, so these two sizes give canvases of 20 and 21
    // pixels, one on each side of the limit.
    w->resize(519, 93 + 20);
    ASSERT_EQ(w->Canvas1()->height(), 20);
    w->Update();
    EXPECT_FALSE(w->Canvas1()->Backdrop());
    w->resize(519, 93 + 21);
    w->Update();
    EXPECT_TRUE(w->Canvas1()->Backdrop());
}
