// The contextual menu of a folder window's items: which rows a state gives, what each row runs on
// the viewer, the new folder and new pickup commands, and the contextual click in a host window.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

#include <unistd.h>

#include "model/TavraFolderMng.h"
#include "model/TavraPickUpFolder.h"
#include "style/FolderViewerItemContext.h"
#include "support/Sandbox.h"
#include "FolderWindowHost.h"

namespace {

// Each test gets a folder tree made in SetUp, hands a FakeViewer with a folder and a selection to
// CreateMenuFor, and then reads either the menu's actions or the viewer's list of recorded calls.
// A command can reach the viewer by caption through Event_Action or by a triggered action, and
// both ways leave their trace in that same list. The clipboard is shared beyond the sandbox, so it
// is cleared before and after each test.
class FolderViewerItemContextTest : public ::testing::Test, public Sandbox {
protected:
    void SetUp() override {
        MakeFolder(QStringLiteral("plain"));
        MakeFile(QStringLiteral("plain/a.txt"), "a");
        MakeFile(QStringLiteral("plain/b.txt"), "b");
        // The content is plain text, yet the cases below expect the convert rows for this file, so
        // those rows must not depend on the picture being readable.
        MakeFile(QStringLiteral("plain/p.png"), "not really a picture");
        MakeLink(QStringLiteral("plain/link"), Path(QStringLiteral("plain/a.txt")));
        MakeFile(QStringLiteral("collection.pickup"), "!Format=[Dic]\n");
        // The link has a picture's name but nothing behind it. It must still give the row for
        // showing the original, and must not give the convert rows.
        MakeLink(QStringLiteral("links/gone.png"), QStringLiteral("/nonexistent-tavra"));
        // KeptByTrash is written as seen from "plain". Dropping its first three characters, "../",
        // gives the same file as seen from the sandbox root, which is where MakeFile starts.
        MakeFile(KeptByTrash().mid(3), "kept");
        QGuiApplication::clipboard()->clear();
    }
    void TearDown() override { QGuiApplication::clipboard()->clear(); }

    // A file kept by a volume's trash, named from the folder "plain".
    static QString KeptByTrash() { return QStringLiteral("../.Trash-%1/files/old.txt").arg(::getuid()); }
    TavraFolderPtr Plain() const { return TavraFolderMng::NewTavraFolder(Item(QStringLiteral("plain"))); }
    TvFList Select(const QStringList& names) const {
        TvFList list;
        // Names are joined to "plain/", so one that starts with "../" selects a file outside that
        // folder, as the trash and dead link cases do.
        for (const QString& name : names) list.AddFile(TavraFile::New(Item(QStringLiteral("plain/") + name)));
        return list;
    }
    // The rows as captions, "-" for a separator.
    static QStringList Rows(const QMenu& menu) {
        QStringList rows;
        // Separators count as rows here, so a missing, doubled or misplaced one fails the
        // comparison just as a wrong caption does.
        for (QAction* action : menu.actions()) rows << (action->isSeparator() ? QStringLiteral("-") : action->text());
        return rows;
    }
};

TEST_F(FolderViewerItemContextTest, EachStateGivesItsRows) {
    // The groups carry their own closing separator, so a case can be put together by adding them.
    // With a picture on the clipboard, make + list + the paste row reads: two creating rows, "-",
    // the list printing row, "-", paste.
    const QStringList make = {"新規フォルダを作成", "新規ピックアップフォルダを作成", "-"};
    const QStringList list = {"一覧を印刷...", "-"};
    const QStringList convert = {"JPEGに変換...", "TIFFに変換...", "PNGに変換...", "-", "画像を印刷..."};
    struct Case {
        const char* what;
        QString folder;  // "plain", "pickup" or "deleted"
        QStringList selected;
        bool clipboardPicture, back, forward;
        QStringList rows;
    };
    // Cases differ from a neighbour in few points, so a failure points to one condition. The name
    // editing row needs a single item, and goes away when the folder is gone. The trash row goes
    // away when the trash already keeps the whole selection, but stays when b.txt is selected too.
    // A clipboard picture adds the paste row only with nothing selected, and not in a pickup.
    const std::vector<Case> cases = {
        {"nothing selected", "plain", {}, false, false, false, make + list},
        {"nothing selected, a picture on the clipboard", "plain", {}, true, false, false, make + list + QStringList{"画像をペースト"}},
        {"nothing selected in a pickup", "pickup", {}, true, false, false, list},
        {"one selected", "plain", {"a.txt"}, false, false, false,
         {"開く", "名前を編集...", "ファイルマネージャで表示", "ゴミ箱に入れる", "-"}},
        {"two selected", "plain", {"a.txt", "b.txt"}, false, false, false, {"開く", "ファイルマネージャで表示", "ゴミ箱に入れる", "-"}},
        {"a picture among them", "plain", {"a.txt", "p.png"}, true, false, false,
         QStringList{"開く", "ファイルマネージャで表示", "ゴミ箱に入れる", "-"} + convert},
        {"an alias in a plain folder", "plain", {"b.txt", "link"}, false, false, false,
         {"開く", "ファイルマネージャで表示", "オリジナルを表示", "ゴミ箱に入れる", "-"}},
        {"one selected in a pickup", "pickup", {"a.txt"}, false, false, false,
         {"開く", "名前を編集...", "ファイルマネージャで表示", "オリジナルを表示", "ゴミ箱に入れる", "ピックアップから取り除く", "-"}},
        {"back only", "plain", {}, false, true, false, QStringList{"戻る", "-"} + make + list},
        {"forward only", "plain", {"a.txt", "b.txt"}, false, false, true,
         {"進む", "-", "開く", "ファイルマネージャで表示", "ゴミ箱に入れる", "-"}},
        {"both", "plain", {}, false, true, true, QStringList{"戻る", "進む", "-"} + make + list},
        {"a link to a picture that is gone", "plain", {"a.txt", "../links/gone.png"}, false, false, false,
         {"開く", "ファイルマネージャで表示", "オリジナルを表示", "ゴミ箱に入れる", "-"}},
        {"only what the trash keeps", "plain", {KeptByTrash()}, false, false, false,
         {"開く", "名前を編集...", "ファイルマネージャで表示", "-"}},
        {"what the trash keeps among others", "plain", {KeptByTrash(), "b.txt"}, false, false, false,
         {"開く", "ファイルマネージャで表示", "ゴミ箱に入れる", "-"}},
        {"folder deleted, one picture selected", "deleted", {"p.png"}, false, false, false,
         {"開く", "ファイルマネージャで表示", "ゴミ箱に入れる", "-"}},
        {"folder deleted, nothing selected", "deleted", {}, true, false, false, make + list + QStringList{"画像をペースト"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new viewer for each case starts with an empty call list, which the check on the
        // deleted folder relies on.
        auto viewer = std::make_shared<FakeViewer>();
        if (c.folder == QLatin1String("pickup"))
            viewer->folder = TavraPickUpFolder::ForFile(Item(QStringLiteral("collection.pickup")));
        else if (c.folder == QLatin1String("deleted"))
            viewer->folder = TavraFolderMng::NewTavraFolder(Item(QStringLiteral("gone")));
        else
            viewer->folder = Plain();
        // The files come from "plain" even when the folder shown is the pickup or the deleted one.
        // The pickup rows therefore follow from the folder, not from where the selected files lie.
        viewer->selection = Select(c.selected);
        viewer->canGoBack = c.back;
        viewer->canGoForward = c.forward;
        if (c.clipboardPicture) {
            QImage picture(8, 8, QImage::Format_RGB32);
            picture.fill(Qt::blue);
            QGuiApplication::clipboard()->setImage(picture);
        } else {
            // The case before may have left its picture, which would bring the paste row into this
            // one.
            QGuiApplication::clipboard()->clear();
        }
        FolderViewerItemContext menu;
        menu.CreateMenuFor(viewer);
        EXPECT_EQ(Rows(menu), c.rows);
        EXPECT_EQ(menu.VIF(), viewer);
        // Gone folder: the rows show, but none acts.
        if (c.folder == QLatin1String("deleted")) {
            for (QAction* action : menu.actions()) action->trigger();
            // Captions are tried as well as actions, because Event_Action can be called without
            // going through a menu row. The "-" entries go through it too and must do nothing.
            for (const QString& row : c.rows) menu.Event_Action(row);
            EXPECT_TRUE(viewer->calls.isEmpty()) << viewer->calls.join(',').toStdString();
        }
    }
}

TEST_F(FolderViewerItemContextTest, EachRowRunsItsCommandByActionAndByCaption) {
    struct Case {
        QString caption;
        bool commandAnswer;
        QStringList calls;
    };
    // The answer matters where the menu acts on it: trashing or removing from the pickup redraws
    // after true and does nothing more after false. Creating a folder is given false here, so the
    // selecting that follows a success stays out of the list. The last two captions belong to no
    // row and must run nothing.
    const std::vector<Case> cases = {
        {"戻る", true, {"History_Back"}},
        {"進む", true, {"History_Prev"}},
        {"開く", true, {"ViewerOFI_Open"}},
        {"名前を編集...", true, {"ViewerOFI_EditName:a.txt:"}},
        {"ファイルマネージャで表示", true, {"ViewerOFI_ShowInFinder"}},
        {"オリジナルを表示", true, {"ViewerOFI_ShowRoot"}},
        {"ゴミ箱に入れる", true, {"ViewerOFI_TrashAll", "Redraw"}},
        {"ゴミ箱に入れる", false, {"ViewerOFI_TrashAll"}},
        {"ピックアップから取り除く", true, {"ViewerOFI_DelFromPickup", "Redraw"}},
        {"ピックアップから取り除く", false, {"ViewerOFI_DelFromPickup"}},
        {"新規フォルダを作成", false, {"ViewerOFI_CreateFolder:名称未設定フォルダ"}},
        {"JPEGに変換...", true, {"ViewerOFI_ExchangeTo:JPEG"}},
        {"TIFFに変換...", true, {"ViewerOFI_ExchangeTo:TIFF"}},
        {"PNGに変換...", true, {"ViewerOFI_ExchangeTo:PNGf"}},
        {"画像を印刷...", true, {"ViewerOFI_PrintSelection"}},
        {"一覧を印刷...", true, {"ViewerOFI_PrintTavraFolder"}},
        {"画像をペースト", true, {"ViewerOFI_PasteImg"}},
        {"Finderで表示", true, {}},
        {"PNG", true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption.toStdString());
        auto viewer = std::make_shared<FakeViewer>();
        viewer->folder = Plain();
        viewer->selection = Select({"a.txt"});
        viewer->commandAnswer = c.commandAnswer;
        FolderViewerItemContext menu;
        menu.CreateMenuFor(viewer);
        // The menu was built for a.txt in a plain folder, so rows such as the paste or picture
        // printing ones are not in it. Event_Action must run them all the same, since it goes by
        // the caption and not by the rows present.
        menu.Event_Action(c.caption);
        EXPECT_EQ(viewer->calls, c.calls);
        // The row's action carries the same command.
        const int32_t command = FolderViewerItemContext::CommandForCaption(c.caption);
        // Caption must undo CommandForCaption. An unknown caption gives command 0, and 0 must give
        // back an empty string.
        EXPECT_EQ(FolderViewerItemContext::Caption(command), command ? c.caption : QString());
        if (!command) continue;
        // Without this the calls made by caption would still be in the list, and the second
        // comparison would see each of them twice.
        viewer->calls.clear();
        QAction action(c.caption);
        action.setData(command);
        // The signal is raised by hand with an action that is not in the menu, so a command can be
        // tested even when the current state does not show its row. The handler must have run by
        // the time this returns, as the next line reads the calls.
        emit menu.triggered(&action);
        EXPECT_EQ(viewer->calls, c.calls);
    }
}

TEST_F(FolderViewerItemContextTest, ANewFolderIsSelectedAsTheLastItemAndANewPickupTakesAFreeName) {
    auto viewer = std::make_shared<FakeViewer>();
    viewer->folder = Plain();
    ASSERT_EQ(viewer->folder->Count(), 4);
    // Plays a creation that succeeds: the folder is made on disk and the model is refreshed, so
    // Count has grown from 4 to 5 before the menu looks for the last item.
    viewer->createFolder = [this, viewer](const QString& name) {
        MakeFolder(QStringLiteral("plain/") + name);
        viewer->folder->Update();
        return true;
    };
    FolderViewerItemContext menu;
    menu.CreateMenuFor(viewer);
    menu.Event_Action(QStringLiteral("新規フォルダを作成"));
    // Item numbers start at 1, so the last of five items is 5. The 0 and 1 after it are toggle off
    // and focus on.
    EXPECT_EQ(viewer->calls, (QStringList{"ViewerOFI_CreateFolder:名称未設定フォルダ", "SelectAtNum:5:0:1", "Redraw"}));
    ASSERT_TRUE(viewer->folder->GetContentsAtNum(5));
    EXPECT_EQ(viewer->folder->GetContentsAtNum(5)->GetFolderItem().Name(), QStringLiteral("名称未設定フォルダ"));
    // The selection did not change: no redraw.
    viewer->calls.clear();
    viewer->selectAnswer = false;
    menu.Event_Action(QStringLiteral("新規フォルダを作成"));
    // The two calls left are the creation and the selection; Redraw would be the third.
    EXPECT_EQ(viewer->calls.size(), 2);

    // The plain name is taken: "_2".
    MakeFile(QStringLiteral("plain/新規ピックアップ.pickup"), "!Format=[Dic]\n");
    // The folder is refreshed directly and not through the viewer, so no "Update" is recorded.
    viewer->folder->Update();
    viewer->calls.clear();
    menu.Event_Action(QStringLiteral("新規ピックアップフォルダを作成"));
    EXPECT_TRUE(Item(QStringLiteral("plain/新規ピックアップ_2.pickup")).Exists());
    // Read after the command, because the viewer's Update has by then taken in the new file: four
    // items at first, the new folder and two pickups make 7.
    const int32_t count = viewer->folder->Count();
    EXPECT_EQ(viewer->calls, (QStringList{"Update", QStringLiteral("SelectAtNum:%1:0:1").arg(count), "Redraw"}));
    EXPECT_EQ(viewer->folder->GetContentsAtNum(count)->GetFolderItem().Name(), QStringLiteral("新規ピックアップ_2.pickup"));
    // No change seen: nothing selected.
    viewer->calls.clear();
    // The fake still refreshes its folder but reports no change. The pickup file is written before
    // that answer is known, so "_3" exists although nothing gets selected.
    viewer->updateAnswer = false;
    menu.Event_Action(QStringLiteral("新規ピックアップフォルダを作成"));
    EXPECT_TRUE(Item(QStringLiteral("plain/新規ピックアップ_3.pickup")).Exists());
    EXPECT_EQ(viewer->calls, (QStringList{"Update"}));
}

TEST_F(FolderViewerItemContextTest, NoViewerGivesAnEmptyMenuAndTheViewerIsHeldWeakly) {
    auto viewer = std::make_shared<FakeViewer>();
    viewer->folder = Plain();
    FolderViewerItemContext menu;
    menu.CreateMenuFor(viewer);
    // Makes sure there are rows to lose; otherwise the empty menu after the null viewer would
    // prove nothing.
    ASSERT_FALSE(menu.actions().isEmpty());
    menu.CreateMenuFor(nullptr);
    EXPECT_TRUE(menu.actions().isEmpty());
    EXPECT_EQ(menu.VIF(), viewer) << "the last viewer stays";
    const std::weak_ptr<FakeViewer> watch = viewer;
    // This was the only strong reference, so the watch expires only if the menu holds none of its
    // own.
    viewer.reset();
    EXPECT_TRUE(watch.expired());
    EXPECT_FALSE(menu.VIF());
    // There is no viewer left to record a call. The check is that the command returns quietly when
    // the weak reference gives null.
    menu.Event_Action(QStringLiteral("一覧を印刷..."));
}

TEST_F(FolderViewerItemContextTest, AContextualClickInTheWindowPopsUpTheMenuForItsViewer) {
    auto viewer = std::make_shared<FakeViewer>();
    viewer->folder = Plain();
    viewer->selection = Select({"a.txt", "p.png"});
    FolderWindowHost host(viewer);
    // The host makes its panel with height 0, so it needs room before a click at (40, 40) can lie
    // inside it.
    host.ShowPanel(200);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(40, 40), host.panel->mapToGlobal(QPoint(40, 40)));
    // sendEvent delivers at once, and the host's event filter builds and opens the menu before the
    // panel sees the event. Opening must not wait for a choice, or the lines below would not be
    // reached.
    QApplication::sendEvent(host.panel, &click);
    EXPECT_EQ(host.contextClicks, 1);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host.menu));
    EXPECT_TRUE(Rows(*host.menu).contains(QStringLiteral("画像を印刷...")));
    // Saving an image does not create missing directories.
    QDir().mkpath(QStringLiteral(TAVRA_SCREENS_DIR));
    EXPECT_TRUE(host.menu->grab().toImage().save(QStringLiteral(TAVRA_SCREENS_DIR "/item_context_pictures.png")));
    host.menu->hide();

    // An empty plain folder.
    MakeFolder(QStringLiteral("empty"));
    // The same viewer gets another folder and selection, so the second click passes only if the
    // menu is built again from the viewer's present state.
    viewer->folder = TavraFolderMng::NewTavraFolder(Item(QStringLiteral("empty")));
    viewer->selection = TvFList();
    QApplication::sendEvent(host.panel, &click);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host.menu));
    EXPECT_EQ(Rows(*host.menu).first(), QStringLiteral("新規フォルダを作成"));
    EXPECT_TRUE(host.menu->grab().toImage().save(QStringLiteral(TAVRA_SCREENS_DIR "/item_context_empty_folder.png")));
    // Choosing a row runs it on the window's viewer.
    host.menu->actions().first()->trigger();
    // Only the first call is compared, because the fake answers true to the creation and the menu
    // may go on to select and redraw.
    EXPECT_EQ(viewer->calls.first(), QStringLiteral("ViewerOFI_CreateFolder:名称未設定フォルダ"));
    host.menu->hide();
}

}  // namespace
