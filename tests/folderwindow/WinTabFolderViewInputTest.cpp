// The folder window's scrolling, keys and edit commands on real windows offscreen: the wheel
// through a QWheelEvent on the grid, the scroll bar, the answers about what is in view, the key
// repeat filter on the window's own keys, a key the focused panel answered false for acting
// once only, Select All / Select None of the grid's items and of the single picture, and Copy of
// the single picture.
#include "folderwindow/WinTabFolderView.h"

#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>

#include "commands/MenuDispatch.h"
#include "controls/KeyText.h"
#include "folderwindow/FolderWindowKeyFilter.h"
#include "framework/Clock.h"
#include "model/TavraFolder.h"
#include "model/TvFList.h"
#include "controls/KiriImgEditor.h"
#include "panels/TavraFileViewPanel.h"
#include "panels/TavraSingleViewPanel.h"
#include "viewers/ViewersTestSupport.h"
#include "support/ScopedReset.h"

namespace {

// Opens the window's protected answers to the test.
class InputProbeWindow : public WinTabFolderView {
public:
    using WinTabFolderView::Event_RequestViewEditor;
};

class WinTabFolderViewInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_previous = ViewerWindowFactory::Install([]() -> ViewerBaseWindow* { return new InputProbeWindow(); });
    }
    void TearDown() override {
        ViewerSandbox::CloseAll();
        ViewerWindowFactory::Install(std::move(m_previous));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A viewer on a folder of count files, shown in its window.
    void Open(int count) {
        viewer = ViewerInterface::New();
        viewer->Open(box.FolderOf(QStringLiteral("f"), count));
        window = dynamic_cast<InputProbeWindow*>(viewer->ViewerWindow());
        ASSERT_NE(window, nullptr);
    }
    ViewerStatusPtr Page() const { return viewer->Status()->GetStatus(); }
    void SingleView(bool on) {
        Page()->SingleView = on;
        viewer->Redraw(true);
    }
    // Wheel notches on the widget: negative turns towards the user (later items).
    static void Wheel(QWidget* widget, int angleY, int angleX = 0) {
        const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
        QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), QPoint(angleX, angleY), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(widget, &event);
    }

    ViewerXdgSandbox box;
    ViewerInterfacePtr viewer;
    InputProbeWindow* window = nullptr;

private:
    ViewerWindowFactory::Factory m_previous;
    ScopedReset<&FolderWindowKeyFilter::Reset> freshRecord;
};

TEST_F(WinTabFolderViewInputTest, WheelOnTheGridMovesRowsAndTheRefreshFollows) {
    Open(100);
    TavraFileViewPanel* grid = window->MPanelM();
    ASSERT_TRUE(grid->isVisibleTo(window));
    const int32_t columns = grid->GetXCount();
    const int32_t rows = grid->GetYCount();
    ASSERT_GE(columns, 2);
    ASSERT_GE(rows, 1);

    Wheel(grid, -120);
    EXPECT_EQ(Page()->FirstIndex, columns);
    EXPECT_EQ(window->MScrollY()->value(), 1);
    EXPECT_EQ(grid->FirstNum(), columns + 1);

    Wheel(grid, 0, -240);  // sideways only: nothing moves
    EXPECT_EQ(Page()->FirstIndex, columns);

    Wheel(grid, 3 * 120);
    EXPECT_EQ(Page()->FirstIndex, 0);
    EXPECT_EQ(window->MScrollY()->value(), 0);

    Wheel(grid, -200 * 120);
    const int32_t lastRow = int32_t(std::ceil(101.0 / columns)) - rows;
    EXPECT_EQ(Page()->FirstIndex, lastRow * columns);
    EXPECT_EQ(window->MScrollY()->value(), lastRow);
    EXPECT_EQ(window->MScrollY()->maximum(), lastRow) << "the wheel and the bar end on the same row";
}

TEST_F(WinTabFolderViewInputTest, ScrollBarSetsFirstIndexOnRowStartsOnly) {
    Open(100);
    const int32_t columns = window->MPanelM()->GetXCount();
    ASSERT_GE(columns, 2);
    Page()->FirstIndex = 3 * columns + 1;
    viewer->Redraw();
    QScrollBar* bar = window->MScrollY();
    ASSERT_EQ(bar->value(), 3);
    ASSERT_GE(bar->maximum(), 4);

    window->MScrollY_ValueChanged(bar);
    EXPECT_EQ(Page()->FirstIndex, 3 * columns + 1) << "the bar on the page's row changes nothing";

    bar->setValue(4);
    EXPECT_EQ(Page()->FirstIndex, 4 * columns);
    EXPECT_EQ(window->MPanelM()->FirstNum(), 4 * columns + 1);
}

TEST_F(WinTabFolderViewInputTest, ViewAnswersFollowTheVisiblePanel) {
    Open(7);
    TavraFileViewPanel* grid = window->MPanelM();
    Coodinates::sSize count = window->RequestViewCount();
    EXPECT_EQ(count.Width, grid->GetXCount());
    EXPECT_EQ(count.Height, grid->GetYCount());
    const Coodinates::sRange gridRange = grid->ViewRange();
    EXPECT_EQ(window->RequestViewRange().Start, gridRange.Start);
    EXPECT_EQ(window->RequestViewRange().Length, gridRange.Length);
    EXPECT_EQ(window->Event_RequestViewEditor(), nullptr);

    Page()->FirstIndex = 3;
    SingleView(true);
    count = window->RequestViewCount();
    EXPECT_EQ(count.Width, 1);
    EXPECT_EQ(count.Height, 1);
    EXPECT_EQ(window->RequestViewRange().Start, window->MPanelS()->FirstNum());
    EXPECT_EQ(window->RequestViewRange().Length, 1);
    EXPECT_EQ(window->Event_RequestViewEditor(), static_cast<KiriImgEditor*>(window->MPanelS()));
    EXPECT_EQ(window->MPanelS()->ViewerSelfInterface(), viewer) << "bound at ViewerOpen";
    EXPECT_EQ(window->MPanelM()->ViewerSelfInterface(), viewer);
}

TEST_F(WinTabFolderViewInputTest, WindowKeysPassTheRepeatFilter) {
    ScopedFakeClock clock(7'000'000'000);
    Open(7);
    SingleView(true);
    ASSERT_EQ(Page()->FirstIndex, 0);
    if (QWidget* focus = window->focusWidget()) focus->clearFocus();
    // A held right arrow every 25 ms reaching the window itself steps at 0, 75 and 150 ms.
    for (int ms = 0; ms <= 175; ms += 25) {
        clock.Set(7'000'000'000 + int64_t(ms) * 1000);
        QTest::keyClick(window, Qt::Key_Right);
    }
    EXPECT_EQ(Page()->FirstIndex, 3);
    EXPECT_EQ(window->MPanelS()->FirstNum(), 4);
    EXPECT_TRUE(window->Event_KeyDown(QString(QChar(FrameworkKeyCode::Right)))) << "a dropped key still counts";
    EXPECT_EQ(Page()->FirstIndex, 3);
}

TEST_F(WinTabFolderViewInputTest, KeyTheFocusedPanelAnsweredFalseForActsOnce) {
    Open(3);
    const TavraFolderPtr second = box.FolderOf(QStringLiteral("g"), 3);
    viewer->Open(second);
    ASSERT_EQ(Page()->Folder, second);
    SingleView(true);
    TavraSingleViewPanel* single = window->MPanelS();
    single->setFocus();
    // Backspace leaves the single picture and answers false; given again to the grid now shown,
    // it would also go back in the history.
    QTest::keyClick(single, Qt::Key_Backspace);
    EXPECT_FALSE(Page()->SingleView);
    EXPECT_EQ(Page()->Folder, second);
}

// Chosen from the menu with the grid focused, as the keys Ctrl+A and Ctrl+D do: the grid passes
// the command on, and the window selects among the folder's items.
TEST_F(WinTabFolderViewInputTest, SelectAllAndSelectNoneInTheGridActOnTheFoldersItems) {
    Open(5);
    TavraFileViewPanel* grid = window->MPanelM();
    ASSERT_FALSE(Page()->SingleView);
    const TavraFolderPtr folder = viewer->Folder();
    folder->SetSelect(2, true);
    struct Case {
        const char* command;
        int32_t selected;
    };
    const Case cases[] = {{"EditSelectAll", 5}, {"EditSelectNone", 0}, {"EditSelectAll", 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_TRUE(MenuDispatch::RunIn(window, grid, QString::fromLatin1(c.command)));
        EXPECT_EQ(folder->Selection().Count(), c.selected);
        EXPECT_EQ(viewer->Selection().Count(), c.selected) << "what the menu's enabling pass reads";
    }
    // In single view the selection is the picture's, not the folder's.
    SingleView(true);
    const int32_t shown = folder->Selection().Count();
    EXPECT_TRUE(window->_EditSelectNone_Action());
    EXPECT_EQ(folder->Selection().Count(), shown);
}

TEST_F(WinTabFolderViewInputTest, CopyActsOnTheSinglePictureOnlyAndSelectingThereSelectsPixels) {
    Open(3);
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(QStringLiteral("kept"));
    EXPECT_FALSE(window->_EditCopy_Action());
    EXPECT_EQ(clipboard->text(), QStringLiteral("kept"));

    SingleView(true);
    TavraSingleViewPanel* single = window->MPanelS();
    single->SetImage(nullptr);
    EXPECT_TRUE(window->_EditCopy_Action()) << "nothing to copy still counts as handled";
    EXPECT_EQ(clipboard->text(), QStringLiteral("kept"));

    PicturePtr picture = Picture::New(40, 30);
    picture->Image().fill(QColor(200, 10, 10));
    picture->Image().setPixelColor(5, 6, QColor(0, 0, 255));
    single->SetImage(picture);
    EXPECT_TRUE(window->_EditCopy_Action());
    EXPECT_EQ(clipboard->image().size(), QSize(40, 30)) << "no selection copies the whole picture";

    EXPECT_TRUE(window->_EditSelectAll_Action());
    EXPECT_EQ(single->Selection().Width, 40);
    EXPECT_EQ(single->Selection().Height, 30);
    EXPECT_TRUE(window->_EditSelectNone_Action());
    EXPECT_EQ(single->Selection().Width, 0);

    single->SelectionRect = Coodinates::sRect{5, 6, 10, 8};
    EXPECT_TRUE(window->_EditCopy_Action());
    const QImage copied = clipboard->image();
    ASSERT_EQ(copied.size(), QSize(10, 8));
    EXPECT_EQ(copied.pixelColor(0, 0).rgb(), QColor(0, 0, 255).rgb()) << "the selected part, from its corner";
}

}  // namespace
