// What a folder window's first frame leaves for right after it: the shared tool bar store's items
// (made with their icons, then drawn) join the strip once that frame is painted, and nothing the
// user does before that is lost: a press on the strip or a drag entering it joins them first. The
// window's file (its path and folder icon) is given right after the frame too, of the folder shown
// then.
#include <QCoreApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QDragEnterEvent>
#include <QUrl>

#include <functional>
#include <memory>

#include "style/FolderViewerToolBar.h"
#include "style/ToolBarDB.h"
#include "style/ToolBarItemView.h"
#include "style/ToolBarStore.h"
#include "WinTabFolderViewFixture.h"
#include "support/SyslogLines.h"
#include "framework/Hook.h"

namespace {

class WinTabFolderViewFirstFrame : public WinTabFolderViewFixture {
protected:
    void SetUp() override {
        // The saved tool bar: two items an earlier run left in the bar's folder.
        // A bar folder of its own for each round of a table.
        const QString bar = QStringLiteral("bar%1").arg(++m_round);
        sandbox.MakeFolder(bar);
        store = std::make_shared<ToolBarDB>(TavraFolderMng::NewTavraFolder(sandbox.Item(bar)),
                                            QString::fromLatin1(ToolBarStore::kStylePackage));
        store->CreateItem(sandbox.MakeFolder(QStringLiteral("t/Photos")));
        store->CreateItem(sandbox.MakeFolder(QStringLiteral("t/Scans")));
        ToolBarStore::SetKeeper([s = store] { return s; });
        WinTabFolderViewFixture::SetUp();
        Page()->Folder = MakePictureFolder(QStringLiteral("pictures"), 2);
    }
    bool WaitForFirstFrame() {
        for (int turn = 0; turn < 500 && !window->FirstFramePainted(); ++turn)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // The work queued after the frame runs in the next turn of the loop.
        QCoreApplication::processEvents();
        return window->FirstFramePainted();
    }
    QStringList StripTargets() const {
        QStringList names;
        const std::shared_ptr<ToolBarDB> db = window->MToolbar()->DB();
        if (!db) return names;
        for (const ToolBarItemPtr& item : db->Items()) names << item->GetTvFItem()->GetFolderItem().Name();
        return names;
    }

    std::shared_ptr<ToolBarDB> store;

private:
    int m_round = 0;
    ScopedHook<&ToolBarStore::SetKeeper> m_keeper;  // the one SetUp puts in goes with the test
};

// The saved items reach the strip whichever way it first shows: with the window, or later when
// the user switches the tool bar on (it joins when it opens). Before the first frame the strip
// has nothing of the store.
TEST_F(WinTabFolderViewFirstFrame, TheSavedToolBarJoinsAfterTheFirstFrame) {
    struct Case {
        const char* name;
        bool barShownAtStart;
    };
    const Case cases[] = {{"tool bar shown with the window", true}, {"tool bar switched on later", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        status->ToolbarVisible = c.barShownAtStart;
        FolderViewerToolBar* bar = window->MToolbar();
        Refresh();
        ASSERT_TRUE(window->isVisible());
        ASSERT_FALSE(window->FirstFramePainted());
        EXPECT_FALSE(bar->StoreAttached());
        EXPECT_FALSE(bar->DB());

        ASSERT_TRUE(WaitForFirstFrame());
        if (!c.barShownAtStart) {
            EXPECT_FALSE(bar->StoreAttached()) << "a strip never shown has not opened";
            status->ToolbarVisible = true;
            Refresh();
        }
        EXPECT_TRUE(bar->StoreAttached());
        EXPECT_EQ(bar->DB(), store);
        EXPECT_EQ(StripTargets(), (QStringList{QStringLiteral("Photos"), QStringLiteral("Scans")}));
        EXPECT_TRUE(bar->BackImg()) << "the store drew the strip";
    }
}

// A press on the strip or a drag entering it before the frame's queued work ran finds the store
// already joined: the press can pick an item, the drag can drop onto the bar.
TEST_F(WinTabFolderViewFirstFrame, APressOrADragBeforeTheStoreJoinedJoinsItFirst) {
    struct Case {
        const char* name;
        std::function<void(QWidget*)> send;
    };
    const Case cases[] = {
        {"press", [](QWidget* bar) {
             QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), bar->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                               Qt::LeftButton, Qt::NoModifier);
             QCoreApplication::sendEvent(bar, &press);
         }},
        {"drag", [](QWidget* bar) {
             QMimeData mime;
             mime.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp"))});
             QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
             QCoreApplication::sendEvent(bar, &enter);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        FolderViewerToolBar* bar = window->MToolbar();
        Refresh();
        ASSERT_TRUE(bar->isVisible());
        ASSERT_FALSE(bar->StoreAttached());
        c.send(bar);
        EXPECT_TRUE(bar->StoreAttached());
        EXPECT_EQ(bar->DB(), store);
        // The frame's own queued joining finds it done and joins nothing twice.
        ASSERT_TRUE(WaitForFirstFrame());
        EXPECT_EQ(bar->DB(), store);
        EXPECT_EQ(StripTargets(), (QStringList{QStringLiteral("Photos"), QStringLiteral("Scans")}));
    }
}

// Before the first frame the window stands for no file; right after it, for the folder shown then
// (a page changed meanwhile included); later changes follow at once. Opening logs nothing.
TEST_F(WinTabFolderViewFirstFrame, TheWindowStandsForTheFolderShownFromRightAfterTheFirstFrame) {
    SyslogLines log;
    const QString first = Page()->Folder->GetFolderItem().AbsolutePath();
    Refresh();
    ASSERT_TRUE(window->isVisible());
    ASSERT_FALSE(window->FirstFramePainted());
    EXPECT_TRUE(window->windowFilePath().isEmpty());
    EXPECT_FALSE(window->testAttribute(Qt::WA_SetWindowIcon));
    // Another folder before the frame: the window stands for it, not for the first one.
    Page()->Folder = MakePictureFolder(QStringLiteral("second"), 1);
    const QString second = Page()->Folder->GetFolderItem().AbsolutePath();
    ASSERT_NE(second, first);
    Refresh();
    EXPECT_TRUE(window->windowFilePath().isEmpty());

    ASSERT_TRUE(WaitForFirstFrame());
    EXPECT_EQ(window->windowFilePath(), second);
    EXPECT_TRUE(window->testAttribute(Qt::WA_SetWindowIcon));
    EXPECT_FALSE(window->windowIcon().isNull());

    Page()->Folder = MakePictureFolder(QStringLiteral("third"), 1);
    Refresh();
    EXPECT_EQ(window->windowFilePath(), Page()->Folder->GetFolderItem().AbsolutePath()) << "no wait after the frame";
    EXPECT_TRUE(log.Empty()) << log.Lines().join(QLatin1Char('\n')).toStdString();
}

}  // namespace
