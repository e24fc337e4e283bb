// The file information window's manager: whether the window is wanted, the target it keeps while
// the window is hidden or closed, the window made again and placed from its stored frame, the
// start-up from the stored choice, and a close by the window manager taken as the user's "hide".
#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QPointer>
#include <QWindow>

#include <QLabel>

#include "fileinfo/FileInfoMng.h"
#include "fileinfo/FileInfoServices.h"
#include "foundation/MacSysInfoMng.h"
#include "model/BasicFileInfoFinder.h"
#include "fileinfo/FileInfoViewerMng.h"
#include "fileinfo/WinInfoViewer.h"
#include "model/TavraFile.h"
#include "settings/AppPref.h"
#include "settings/PrefsTestSupport.h"
#include "support/Sandbox.h"
#include "support/ScopedReset.h"

namespace {

// Holds the user's wish as the text "True" or "False", not whether the window can be seen at the
// moment.
const QString kVisible = QStringLiteral("FInfoViewer:Visible");
// The window's frame as numbers separated by slashes, beginning with x and y and ending with the
// width.
const QString kPrefs = QStringLiteral("FInfoViewer:Prefs");

// Drives the manager through its two independent inputs, the wish (FInfoViewer_SetVisible) and the
// target (FInfoViewer_SetTarget), and reads the result from the window itself. The window is on
// screen only when both are given, so the tests change one while holding the other.
class FileInfoViewerMngTest : public PrefsTest::SandboxTest {
protected:
    void SetUp() override {
        PrefsTest::SandboxTest::SetUp();
        AppPref::InitAppPref();
        FileInfoMng::InitFileInfoMng();
        // A fixed screen keeps the placing of the window independent of the machine's display. It
        // is a static setting, so TearDown() has to take it back.
        WinInfoViewer::SetScreenGeometry(QRect(0, 0, 1440, 900));
        a = TavraFile::New(files.MakeFile("a.txt", "a"));
        b = TavraFile::New(files.MakeFile("b.txt", "b"));
    }
    void TearDown() override {
        WinInfoViewer::SetScreenGeometry(std::nullopt);
        FileInfoMng::ReleaseFileInfoMng();
        PrefsTest::SandboxTest::TearDown();
    }
    // A window can exist and yet be closed, or be open and hidden. IsViewerClosed() tells only the
    // first, so a window waiting for its first target is neither closed nor Shown().
    static bool Shown() {
        const WinInfoViewer* w = FileInfoViewerMng::Viewer();
        return w && !w->IsClosed() && w->isVisible();
    }
    // Asks the window, not the manager: the manager may hold a target that no window has shown
    // yet. Without a window the item is empty and equals none of the test files.
    static FolderItem ShownItem() {
        const WinInfoViewer* w = FileInfoViewerMng::Viewer();
        return w ? w->Target() : FolderItem();
    }

    Sandbox files;
    std::shared_ptr<TavraFile> a, b;
    // Declared last and so destroyed first, while the targets and their files still exist.
    ScopedReset<&FileInfoViewerMng::ReleaseFInfoViewer> freshViewer;
};

TEST_F(FileInfoViewerMngTest, TheWindowComesWithTheFirstTargetAndKeepsTheLastOne) {
    // Wanted before any target: made and hidden.
    FileInfoViewerMng::FInfoViewer_SetVisible(true);
    ASSERT_NE(FileInfoViewerMng::Viewer(), nullptr);
    EXPECT_FALSE(Shown());
    // The wish is stored at once, even though nothing is visible yet.
    EXPECT_EQ(AppPref::AppPref_GetPref(kVisible), QStringLiteral("True"));
    FileInfoViewerMng::FInfoViewer_SetTarget(a);
    EXPECT_TRUE(Shown());
    EXPECT_EQ(ShownItem(), a->GetFolderItem());

    // A missing target hides the window without forgetting the wish.
    FileInfoViewerMng::FInfoViewer_SetTarget(nullptr);
    EXPECT_FALSE(Shown());
    EXPECT_TRUE(FileInfoViewerMng::FInfoViewer_GetVisible());

    // Not wanted: the target is only kept, and shown when the window is wanted again.
    FileInfoViewerMng::FInfoViewer_SetVisible(false);
    // Taking back the wish closes the window, where a missing target only hides it.
    EXPECT_TRUE(FileInfoViewerMng::IsViewerClosed());
    EXPECT_EQ(AppPref::AppPref_GetPref(kVisible), QStringLiteral("False"));
    FileInfoViewerMng::FInfoViewer_SetTarget(b);
    EXPECT_TRUE(FileInfoViewerMng::IsViewerClosed());
    // The manager has taken the new target although no window is open to show it.
    EXPECT_EQ(FileInfoViewerMng::FInfoViewer_GetTarget(), b);
    FileInfoViewerMng::FInfoViewer_SetVisible(true);
    EXPECT_TRUE(Shown());
    EXPECT_EQ(ShownItem(), b->GetFolderItem());
}

// A label set on the file shown: the service's Refresh reads the same file again, so the window
// shows the new label; without a window it does nothing.
TEST_F(FileInfoViewerMngTest, RefreshShowsANewLabelOfTheSameFile) {
    FileInfoViewerServices services;
    // No window has been made yet, and Refresh() must not make one.
    services.Refresh();
    EXPECT_TRUE(FileInfoViewerMng::IsViewerClosed());
    // With only the label in the template, any change of the text below comes from the label.
    FileInfoMng::FInfoMng_SetDefaultInfoScr(QStringLiteral("「ラベル：」[ラベル]"));
    FileInfoViewerMng::FInfoViewer_SetVisible(true);
    FileInfoViewerMng::FInfoViewer_SetTarget(a);
    WinInfoViewer* window = FileInfoViewerMng::Viewer();
    ASSERT_TRUE(window);
    const QString before = window->InfoLabel()->text();
    // Changes the file itself without telling the window, whose text is now out of date.
    BasicFileInfo::FInfo_SetFileLabel(a->GetFolderItem(), 2);
    FileInfoViewerMng::FInfoViewer_SetTarget(a);
    EXPECT_EQ(window->InfoLabel()->text(), before) << "the same item again refreshes nothing";
    services.Refresh();
    EXPECT_EQ(window->InfoLabel()->text(), QStringLiteral("ラベル：") + MacSysInfoMng::MacSys_GetLabelStrAtIndex(2));
    // Makes sure the text before the label was set was a different one; otherwise the comparison
    // above would prove nothing.
    EXPECT_NE(window->InfoLabel()->text(), before);
}

TEST_F(FileInfoViewerMngTest, ShownAgainANewWindowStandsWhereTheOldOneWasStored) {
    FileInfoViewerMng::FInfoViewer_SetVisible(true);
    FileInfoViewerMng::FInfoViewer_SetTarget(a);
    // A QPointer becomes null when the window is deleted, so the old window can be asked about
    // later whether or not it still exists.
    QPointer<WinInfoViewer> first = FileInfoViewerMng::Viewer();
    first->move(300, 200);
    // Only the width is changed, as it is the part of the size looked for in the stored text and
    // in the new window.
    first->resize(260, first->height());
    FileInfoViewerMng::FInfoViewer_SetVisible(false);
    // The frame is stored when the window is put away. Only both ends of the text are checked: x
    // and y in front, the width at the back.
    EXPECT_TRUE(AppPref::AppPref_GetPref(kPrefs).startsWith(QStringLiteral("300/200/")));
    EXPECT_TRUE(AppPref::AppPref_GetPref(kPrefs).endsWith(QStringLiteral("/260")));

    FileInfoViewerMng::FInfoViewer_SetVisible(true);
    WinInfoViewer* second = FileInfoViewerMng::Viewer();
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(second->IsClosed());
    // Either is right: the old window may be deleted already, or closed and waiting for its
    // deletion.
    EXPECT_TRUE(first.isNull() || first->IsClosed());
    EXPECT_EQ(second->pos(), QPoint(300, 200));
    EXPECT_EQ(second->width(), 260);
    EXPECT_TRUE(Shown());
}

TEST_F(FileInfoViewerMngTest, StartUpFollowsTheStoredChoice) {
    struct Case {
        const char* stored;
        bool wanted;
    };
    // "True" counts in either spelling; an empty or unknown text such as "yes" means not wanted.
    for (const Case c : {Case{"True", true}, Case{"true", true}, Case{"False", false}, Case{"", false}, Case{"yes", false}}) {
        SCOPED_TRACE(c.stored);
        // Released before the preference is written, so that InitFInfoViewer() starts from the
        // stored text and not from the window of the previous case.
        FileInfoViewerMng::ReleaseFInfoViewer();
        AppPref::AppPref_SetPref(kVisible, QString::fromUtf8(c.stored));
        FileInfoViewerMng::InitFInfoViewer();
        EXPECT_EQ(FileInfoViewerMng::FInfoViewer_GetVisible(), c.wanted);
        // A wanted window is already made at start-up, only hidden; an unwanted one is not open at
        // all.
        EXPECT_EQ(FileInfoViewerMng::IsViewerClosed(), !c.wanted);
        EXPECT_FALSE(Shown()) << "hidden until the first target";
        FileInfoViewerMng::FInfoViewer_SetTarget(a);
        EXPECT_EQ(Shown(), c.wanted);
    }
}

TEST_F(FileInfoViewerMngTest, AWindowManagerCloseMeansNotWanted) {
    FileInfoViewerMng::FInfoViewer_SetVisible(true);
    FileInfoViewerMng::FInfoViewer_SetTarget(a);
    ASSERT_TRUE(Shown());
    // The close is sent to the native window's object, the way one from the window system arrives,
    // and not through QWidget::close(). The handle exists only once the window has been shown,
    // hence the check above.
    QWindow* handle = FileInfoViewerMng::Viewer()->windowHandle();
    ASSERT_NE(handle, nullptr);
    QCloseEvent close;
    // sendEvent() delivers before it returns, so the results can be checked without running the
    // event loop.
    QCoreApplication::sendEvent(handle, &close);
    EXPECT_FALSE(FileInfoViewerMng::FInfoViewer_GetVisible());
    EXPECT_EQ(AppPref::AppPref_GetPref(kVisible), QStringLiteral("False"));
    // A new target must not reopen what the user closed; this differs from a window closed because
    // its file vanished.
    FileInfoViewerMng::FInfoViewer_SetTarget(b);
    EXPECT_TRUE(FileInfoViewerMng::IsViewerClosed()) << "the window came back at the next selection";
}

TEST_F(FileInfoViewerMngTest, AVanishedTargetClosesTheWindowAndTheNextOneOpensANewWindow) {
    FileInfoViewerMng::FInfoViewer_SetVisible(true);
    FileInfoViewerMng::FInfoViewer_SetTarget(a);
    QPointer<WinInfoViewer> first = FileInfoViewerMng::Viewer();
    ASSERT_TRUE(QFile::remove(a->GetFolderItem().NativePath()));
    // Deleting the file changes nothing by itself here; the window finds out when it reads the
    // information again, and closes.
    first->UpdateInfo();
    EXPECT_TRUE(FileInfoViewerMng::IsViewerClosed());
    // The window closed for want of a file, not by the user's choice, so the wish stays and the
    // next target may open a window.
    EXPECT_TRUE(FileInfoViewerMng::FInfoViewer_GetVisible()) << "the menu item stays checked";
    FileInfoViewerMng::FInfoViewer_SetTarget(b);
    EXPECT_FALSE(FileInfoViewerMng::IsViewerClosed());
    // If the old window is deleted by now, first.data() is null and this asks only that there is a
    // window; if not, that it is another one.
    EXPECT_NE(FileInfoViewerMng::Viewer(), first.data());
    EXPECT_TRUE(Shown());
    EXPECT_EQ(ShownItem(), b->GetFolderItem());
}

}  // namespace
