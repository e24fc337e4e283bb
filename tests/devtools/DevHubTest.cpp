// The developer hub: each button opens its window once, the stopwatch's buttons show their boxes.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include <functional>

#include "DevToolsTestSupport.h"
#include "devtools/DevTestWindows.h"
#include "devtools/WinDebugSandBox.h"

namespace {
// Counts the visible top-level windows of one class, which lets the tests tell a raised window
// from a second one. The first test takes each row of a table through the same steps: nothing
// open, click, one window, click again, still the same object, close, click for a fresh window.
// Instance() opens a window when there is none, so a row reads the count before calling it; the
// other way round, the test itself would open what the button should. Windows left open by earlier
// rows do not disturb later ones, as each row counts its own class.
template <class W>
int OpenCount() {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<W*>(w) && w->isVisible()) ++n;
    return n;
}
}  // namespace

TEST(DevHub, EachButtonOpensItsWindowAndASecondPressRaisesTheSameOne) {
    DevToolsSandbox box;
    WinDebugSandBox* hub = WinDebugSandBox::Instance();
    EXPECT_EQ(hub->windowTitle(), QStringLiteral("デバッグメニュー"));
    EXPECT_EQ(hub->size(), QSize(289, 432));
    EXPECT_EQ(WinDebugSandBox::Instance(), hub);
    struct Row {
        int button;
        const char* caption;
        std::function<QWidget*()> instance;
        std::function<int()> open;
        const char* title;
    };
    // Buttons 10 and 11 are left out because they drive the stopwatch and open no window; the test
    // below covers them. OpenCount is stored per row as a plain function, so the loop needs no
    // knowledge of the window types.
    const std::vector<Row> rows = {
        {1, "Rect", [] { return WinDebugSandBox_Rect::Instance(); }, OpenCount<WinDebugSandBox_Rect>, "Debuging"},
        {2, "Picture", [] { return WinDebugSandBox_Picture::Instance(); }, OpenCount<WinDebugSandBox_Picture>, "名称未設定"},
        {3, "Style", [] { return WinDebugSandBox_Style::Instance(); }, OpenCount<WinDebugSandBox_Style>, "Test for TavraStyle"},
        {4, "Report", [] { return WinDebugSandBox_Report::Instance(); }, OpenCount<WinDebugSandBox_Report>, "エラーレポート"},
        {5, "VersionCheck", [] { return WinDebugSandBox_VerCheck::Instance(); }, OpenCount<WinDebugSandBox_VerCheck>, "名称未設定"},
        {6, "PictureResizer", [] { return WinDebugSandbox_PicResizer::Instance(); }, OpenCount<WinDebugSandbox_PicResizer>, "リサイズ"},
        {7, "Tween", [] { return WinDebugSandBox_Tween::Instance(); }, OpenCount<WinDebugSandBox_Tween>, "Tween"},
        {8, "Tween2", [] { return WinDebugSandBox_Tween2::Instance(); }, OpenCount<WinDebugSandBox_Tween2>, "Tween"},
        {9, "TvFView", [] { return WinDebugSandBox_TvFView::Instance(); }, OpenCount<WinDebugSandBox_TvFView>, "TvFView"},
        {12, "CoreImage", [] { return WinDebugSandBox_CoreImage::Instance(); }, OpenCount<WinDebugSandBox_CoreImage>, "CoreImage"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.caption);
        QPushButton* button = hub->BevelButton(row.button);
        EXPECT_EQ(button->text(), QString::fromUtf8(row.caption));
        // Guards the later counts: a window already open would make the 1 after the click
        // meaningless, so the test stops here.
        ASSERT_EQ(row.open(), 0);
        button->click();
        EXPECT_EQ(row.open(), 1);
        QWidget* first = row.instance();
        EXPECT_EQ(first->windowTitle(), QString::fromUtf8(row.title));
        button->click();
        EXPECT_EQ(row.open(), 1);
        // Comparing pointers adds to the count: one visible window could also be a replacement for
        // the first.
        EXPECT_EQ(row.instance(), first);
        first->close();
        DevSettle();
        EXPECT_EQ(row.open(), 0);
        button->click();  // after closing: a fresh window
        EXPECT_EQ(row.open(), 1);
    }
    // None of the window buttons touches the stopwatch, so its label still ends after the colon.
    EXPECT_EQ(hub->Label1()->text(), QStringLiteral("DebugStopwatch : "));
}

TEST(DevHub, StartAndStopShowTheStopwatchBoxes) {
    DevToolsSandbox box;
    WinDebugSandBox* hub = WinDebugSandBox::Instance();
    EXPECT_EQ(hub->BevelButton(10)->text(), QStringLiteral("Start"));
    EXPECT_EQ(hub->BevelButton(11)->text(), QStringLiteral("Stop"));
    // Start is pressed twice without a Stop between, and each press shows its box. The list
    // comparison checks number and order too, so a swallowed second Start would fail.
    hub->BevelButton(10)->click();
    hub->BevelButton(10)->click();
    hub->BevelButton(11)->click();
    EXPECT_EQ(box.messages, (QStringList{QStringLiteral("DebugStopwatch : Start Profiling"),
                                         QStringLiteral("DebugStopwatch : Start Profiling"), QString()}));
}
