// The chooser "アプリケーションを選択" driven with QTest while it is shown modally: the first row
// selected, Return answers the selected row, Escape nothing, a double click only selects, an
// empty list answers nothing; its layout follows a resize; and a screenshot with three
// applications (build/screens/open_with_chooser.png).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <vector>

#include "framework/Hook.h"
#include "model/FList.h"
#include "platform/DesktopLaunch.h"
#include "support/DesktopAppsSandbox.h"
#include "support/MessageRecorder.h"
#include "viewers/OpenApp.h"
#include "viewers/WinOpenerSelecter.h"

namespace {

// Each test body supplies an action for the chooser to `run`, which shows the chooser modally,
// performs the action from inside its event loop and hands back the answer for comparison with
// `apps`.
class WinOpenerSelecterTest : public ::testing::Test, public DesktopAppsSandbox {
protected:
    void SetUp() override {
        // Order matters: the tests treat an index in `apps` as the row number in the list and as
        // the expected answer. The second entry carries both "Editor" and "エディタ", and the row is
        // expected to show the latter.
        apps = {WriteApp(QStringLiteral("gimp.desktop"), "GIMP", "", "image/png;"),
                WriteApp(QStringLiteral("editor.desktop"), "Editor", "エディタ", "image/png;"),
                WriteApp(QStringLiteral("viewer.desktop"), "Viewer", "画像ビューア", "image/png;")};
        Settle();
    }
    // Shows the chooser for `list` and runs `act` once it is up; the answer.
    FolderItem run(const std::vector<FolderItem>& list, const std::function<void(WinOpenerSelecter&)>& act) {
        // A fresh chooser for each run, so no selection carries over from an earlier one.
        WinOpenerSelecter chooser;
        bool acted = false;
        // Queued before the blocking call below, so it fires once the modal loop turns. With the
        // chooser as context object, the callback is dropped if the chooser is destroyed first.
        QTimer::singleShot(0, &chooser, [&] {
            acted = true;
            EXPECT_TRUE(chooser.isVisible());
            EXPECT_EQ(QApplication::activeModalWidget(), &chooser);
            act(chooser);
        });
        // Returns only when the dialog has ended, so `act` has to close it by key, button or
        // reject().
        const FolderItem answer = chooser.ShowDialogWithApplications(list, nullptr);
        // Catches a chooser that returns without ever turning its event loop; the checks inside
        // the callback would then have been skipped silently.
        EXPECT_TRUE(acted);
        return answer;
    }
    // The rectangle is in viewport coordinates, so clicks aimed with it must go to the list's
    // viewport, not to the list itself. The row must exist.
    static QRect rowRect(WinOpenerSelecter& w, int row) {
        return w.LBApps()->visualItemRect(w.LBApps()->item(row));
    }

    std::vector<FolderItem> apps;
};

}  // namespace

// As designed, where the prompt fits its 291 pixels; where this system's font makes it wider, the
// label and the window widen to show it whole, and the other controls keep their distances.
TEST_F(WinOpenerSelecterTest, WindowAndControlsAsDesigned) {
    WinOpenerSelecter w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("アプリケーションを選択"));
    EXPECT_EQ(w.StaticText1()->text(), QStringLiteral("ファイルを開くアプリケーションを指定して下さい："));
    const int prompt = w.StaticText1()->fontMetrics().horizontalAdvance(w.StaticText1()->text());
    // The window needs the label's left margin 20, the text plus one pixel, and 20 on the right;
    // the excess over 331 is the widening. A prompt of 300 pixels gives 20 + 301 + 20 - 331 = 10,
    // so the window is 341 wide and the list 302; one of 290 or less gives 0.
    const int wider = std::max(0, 20 + prompt + 1 + 20 - 331);
    EXPECT_EQ(w.size(), QSize(331 + wider, 261));
    EXPECT_EQ(w.StaticText1()->geometry(), QRect(20, 14, std::max(291, prompt + 1), 20));
    // QRect::right() is left + width - 1, so a 301 pixel label ends at 320 in a window 341 wide,
    // within the limit of 321.
    EXPECT_LE(w.StaticText1()->geometry().right(), w.width() - 20);
    EXPECT_EQ(w.LBApps()->geometry(), QRect(20, 46, 292 + wider, 152));
    EXPECT_EQ(w.PBOpen()->geometry(), QRect(231 + wider, 221, 80, 20));
    EXPECT_EQ(w.PushButton2()->geometry(), QRect(139 + wider, 221, 80, 20));
    EXPECT_EQ(w.PBOpen()->text(), QStringLiteral("開く"));
    EXPECT_EQ(w.PushButton2()->text(), QStringLiteral("キャンセル"));
    EXPECT_TRUE(w.PBOpen()->isDefault());
    EXPECT_EQ(w.LBApps()->selectionMode(), QAbstractItemView::SingleSelection);
    // The list keeps its four edges, the buttons their right and bottom distances.
    w.show();
    // The expected values contain no `wider`, because the distances to the right edge are fixed:
    // the list ends 19 pixels before it, 500 - 19 - 20 = 461, and the Open button starts 100
    // before it, at 400. Height grows by 400 - 261 = 139, taking the list from 152 to 291 and the
    // buttons from 221 to 360.
    w.resize(500, 400);
    EXPECT_EQ(w.LBApps()->geometry(), QRect(20, 46, 461, 291));
    EXPECT_EQ(w.PBOpen()->geometry(), QRect(400, 360, 80, 20));
    EXPECT_EQ(w.PushButton2()->geometry(), QRect(308, 360, 80, 20));
    EXPECT_EQ(w.StaticText1()->geometry(), QRect(20, 14, std::max(291, prompt + 1), 20));
}

TEST_F(WinOpenerSelecterTest, FirstRowSelectedAndReturnAnswersTheSelectedRow) {
    EXPECT_EQ(run(apps,
                  [](WinOpenerSelecter& w) {
                      EXPECT_EQ(w.LBApps()->count(), 3);
                      EXPECT_EQ(w.LBApps()->currentRow(), 0);
                      EXPECT_TRUE(w.LBApps()->item(0)->isSelected());
                      EXPECT_TRUE(w.PBOpen()->isEnabled());
                      EXPECT_EQ(w.LBApps()->item(1)->text(), QStringLiteral("エディタ"));
                      EXPECT_EQ(rowRect(w, 0).height(), 20);
                      // No navigation beforehand, so the answer shows that the initial selection
                      // alone is enough for Return.
                      QTest::keyClick(w.LBApps(), Qt::Key_Return);
                  }),
              apps[0]);
    // From the preselected row 0, two Down keys reach row 2, which proves that Return follows the
    // current selection and not the first row.
    EXPECT_EQ(run(apps,
                  [](WinOpenerSelecter& w) {
                      QTest::keyClick(w.LBApps(), Qt::Key_Down);
                      QTest::keyClick(w.LBApps(), Qt::Key_Down);
                      QTest::keyClick(w.LBApps(), Qt::Key_Return);
                  }),
              apps[2]);
}

TEST_F(WinOpenerSelecterTest, EscapeAndCancelAnswerNothing) {
    EXPECT_TRUE(run(apps, [](WinOpenerSelecter& w) { QTest::keyClick(w.LBApps(), Qt::Key_Escape); }).IsNull());
    EXPECT_TRUE(run(apps, [](WinOpenerSelecter& w) { QTest::mouseClick(w.PushButton2(), Qt::LeftButton); }).IsNull());
}

TEST_F(WinOpenerSelecterTest, DoubleClickOnlySelects) {
    bool stillShown = false;
    // Visibility is noted inside the action, since by the time `run` returns the chooser is closed
    // whatever the double click did.
    const FolderItem answer = run(apps, [&](WinOpenerSelecter& w) {
        QWidget* viewport = w.LBApps()->viewport();
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, rowRect(w, 1).center());
        // Lets any close queued by the double click take effect before visibility is read.
        QApplication::processEvents();
        stillShown = w.isVisible();
        EXPECT_EQ(w.LBApps()->currentRow(), 1);
        // Ends the modal loop; the answer apps[1] then shows that the double click had moved the
        // selection off row 0.
        QTest::mouseClick(w.PBOpen(), Qt::LeftButton);
    });
    EXPECT_TRUE(stillShown);
    EXPECT_EQ(answer, apps[1]);
}

TEST_F(WinOpenerSelecterTest, EmptyListAnswersNothingThoughOpenStaysEnabled) {
    const FolderItem answer = run({}, [](WinOpenerSelecter& w) {
        // Without rows there is no current one, so pressing the enabled Open button has nothing to
        // answer and the result is a null item.
        EXPECT_EQ(w.LBApps()->currentRow(), -1);
        EXPECT_TRUE(w.PBOpen()->isEnabled());
        QTest::mouseClick(w.PBOpen(), Qt::LeftButton);
    });
    EXPECT_TRUE(answer.IsNull());
}

// The prompt with the real chooser: cancelled, it opens nothing and still answers true.
TEST_F(WinOpenerSelecterTest, PromptCancelledThroughTheRealChooserOpensNothing) {
    MessageRecorder messages;
    std::vector<QString> started;
    ScopedHook<&DesktopLaunch::SetLauncher> scoped([&](const DesktopLaunch::Command& c) {
        started.push_back(c.program);
        return true;
    });
    MakeFolder(QStringLiteral("files"));
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::green);
    ASSERT_TRUE(image.save(Path(QStringLiteral("files/p.png")), "PNG"));
    QTimer::singleShot(0, [] {
        if (QWidget* modal = QApplication::activeModalWidget()) QTest::keyClick(modal, Qt::Key_Escape);
    });
    EXPECT_TRUE(OpenApp::OpenFileWithPrompt(FList(Item(QStringLiteral("files/p.png"))), nullptr));
    EXPECT_TRUE(started.empty());
    EXPECT_TRUE(messages.asked.empty());
}

TEST_F(WinOpenerSelecterTest, ScreenshotWithThreeApplications) {
    const QString screens = QStringLiteral(TAVRA_SCREENS_DIR);
    // QImage::save does not create missing folders.
    QDir().mkpath(screens);
    run(apps, [&](WinOpenerSelecter& w) {
        const QImage shot = w.grab().toImage();
        // A grab is measured in device pixels: a 331 x 261 window at ratio 2 gives 662 x 522.
        EXPECT_EQ(shot.size(), w.size() * w.devicePixelRatio());
        EXPECT_GE(w.width(), 331);
        EXPECT_TRUE(shot.save(screens + QStringLiteral("/open_with_chooser.png")));
        // Closes the chooser so that `run` can return; the answer is of no interest here.
        w.reject();
    });
}
