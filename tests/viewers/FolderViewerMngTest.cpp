// The viewer registry under temporary XDG folders: first start, saved viewers, the settings and
// the tool-bar folder wipe, the front viewer.
#include <QFileInfo>
#include <QTest>
#include <QWidget>

#include "framework/InputState.h"
#include "model/TavraFile.h"
#include "model/TavraFolder.h"
#include "platform/WindowOrder.h"
#include "settings/DictionaryServices.h"
#include "style/ToolBarDB.h"
#include "style/ToolBarItemView.h"
#include "style/ToolBarStore.h"
#include "support/SyslogLines.h"
#include "commands/FileMenuItem.h"
#include "viewers/ViewerServices.h"
#include "viewers/ViewersInstall.h"
#include "commands/ItemOpeningService.h"
#include "model/TavraPickupMng.h"
#include "ViewersTestSupport.h"
#include "support/QtWaits.h"
#include "support/ScopedReset.h"
#include "framework/Hook.h"

namespace {

// The two hooks are members, so they exist before SetUp installs the services. Being declared
// before the sandbox and the window factory, they are also destroyed after them.
class FolderViewerMngTest : public ::testing::Test {
protected:
    // The module's own services as the program installs them (the tool bar store's keeper among them).
    void SetUp() override { ASSERT_EQ(viewers::InstallServices(), QString()); }
    // The opening service is process-wide, so it is cleared here and the next test starts without
    // one.
    void TearDown() override { ItemOpeningService::Install(nullptr); }
    ScopedHook<&TavraPickupMng::SetFolderOpener> m_folderOpener;
    ScopedHook<&ToolBarStore::SetKeeper> m_keeper;

    // Settings as an earlier run stored them.
    static void StoreSettings(const Variant& version, const Variant& compVer, bool saveStates) {
        // Must be called before InitFolderViewerMng, which reads these settings. The version is a
        // Variant so that a null one can leave its key out, as in settings that never had it.
        DictionaryPtr d = NewDictionary();
        d->SetValue(QStringLiteral("Class:FolderViewerMng"), true);
        if (!version.IsNull()) d->SetValue(QStringLiteral("Version"), version);
        d->SetValue(QStringLiteral("CompVer"), compVer);
        d->SetValue(QStringLiteral("ShouldSaveViewerStates"), saveStates);
        AppPref::AppPref_SetDict(QStringLiteral("Class:FolderViewerMng"), d);
    }
    // A saved viewer's archive text on the folder.
    QString SavedViewerOn(const QString& folder) {
        // The status becomes a dictionary, then its description, then the text form that the
        // saved-viewers dictionary holds. The restore goes the same way backwards.
        ViewerWindowStatus state;
        state.StatusTable()->CrStatus()->Folder = box.FolderOf(folder, 2);
        return ViewerStatusTable::ArchiveText(DictionaryServices::Dictionary_Description(state.ArchiveAsDict(true)));
    }
    // The paths come in the order of the bar's items, so comparing the list checks the order as
    // well as the content.
    QStringList BarTargets() {
        QStringList paths;
        for (const ToolBarItemPtr& item : FolderViewerMng::ToolBarDB()->Items())
            paths << item->GetTvFItem()->GetFolderItem().NativePath();
        return paths;
    }

    ViewerXdgSandbox box;
    ScopedRecordingWindows windows;
};

TEST_F(FolderViewerMngTest, FirstStartOpensHomeAndFillsTheToolBar) {
    // Nothing was stored beforehand, so this is a first start: one window on the home folder and a
    // tool bar filled with home, Desktop and Pictures, in that order.
    FolderViewerMng::InitFolderViewerMng();
    ASSERT_EQ(FolderViewerMng::ViewerMng_CountViewer(), 1);
    const ViewerInterfacePtr viewer = FolderViewerMng::ViewerMng_GetViewerAtIndex(0);
    EXPECT_EQ(viewer->Folder()->GetFolderItem().NativePathBytes(), box.Home().NativePathBytes());
    EXPECT_TRUE(viewer->ViewerWindow()->isVisible());
    EXPECT_EQ(BarTargets(), (QStringList{box.Path(QStringLiteral("home")), box.Path(QStringLiteral("home/Desktop")),
                                         box.Path(QStringLiteral("home/Pictures"))}));
    // The style's tool bar asks the registry's store.
    EXPECT_EQ(ToolBarStore::Shared(), FolderViewerMng::ToolBarDB());
    // With one viewer only index 0 is valid. An index just outside on either side gives an empty
    // pointer.
    EXPECT_FALSE(FolderViewerMng::ViewerMng_GetViewerAtIndex(-1));
    EXPECT_FALSE(FolderViewerMng::ViewerMng_GetViewerAtIndex(1));
    EXPECT_EQ(FolderViewerMng::ViewerMng_GetViewerFromFolder(box.Home()), viewer);
    // Paths compare exactly: another letter case names another folder.
    EXPECT_FALSE(FolderViewerMng::ViewerMng_GetViewerFromFolder(box.Item(QStringLiteral("HOME"))));
    EXPECT_EQ(FolderViewerMng::ViewerMng_GetViewerFromWindow(viewer->ViewerWindow()), viewer);
}

// A fresh account without a Desktop folder: the first window, a new tab and the go-home command
// all show the home directory, never the root.
TEST_F(FolderViewerMngTest, WithoutADesktopFolderHomeIsStillTheHomeDirectory) {
    // The folder has to go before the registry starts, since that is when the first window picks
    // its folder.
    ASSERT_TRUE(QDir(box.Path(QStringLiteral("home/Desktop"))).removeRecursively());
    FolderViewerMng::InitFolderViewerMng();
    ASSERT_EQ(FolderViewerMng::ViewerMng_CountViewer(), 1);
    const ViewerInterfacePtr viewer = FolderViewerMng::ViewerMng_GetViewerAtIndex(0);
    EXPECT_EQ(viewer->Folder()->GetFolderItem().NativePathBytes(), box.Home().NativePathBytes());
    // A null folder asks for the home folder. The tab is added to the window's stack, making 2,
    // and becomes the one shown.
    ASSERT_TRUE(viewer->OpenTab(nullptr));
    EXPECT_EQ(viewer->Status()->StatusTable()->StackCount(), 2);
    EXPECT_EQ(viewer->Folder()->GetFolderItem().NativePathBytes(), box.Home().NativePathBytes());
    EXPECT_EQ(FolderViewerMng::ViewerMng_HomeFolder().NativePathBytes(), box.Home().NativePathBytes());
}

TEST_F(FolderViewerMngTest, SavedKeysZeroAndTwoRestoreTwoViewers) {
    StoreSettings(102, 100, true);
    // The keys have a gap at 1. The restore takes the entries in key order and closes the gap, so
    // key 2 ends up at index 1.
    DictionaryPtr saved = NewDictionary();
    saved->SetValue(int32_t(0), SavedViewerOn(QStringLiteral("zero")));
    saved->SetValue(int32_t(2), SavedViewerOn(QStringLiteral("two")));
    AppPref::AppPref_SetDict(QStringLiteral("FolderViewerMng:SavedViewers"), saved);
    FolderViewerMng::InitFolderViewerMng();
    // Start-up builds just the front window itself; the rest follow from the event loop. Counting
    // before the restore has ended would find too few viewers.
    QTRY_VERIFY(!FolderViewerMng::IsRestoringSavedViewers());
    ASSERT_EQ(FolderViewerMng::ViewerMng_CountViewer(), 2);
    EXPECT_EQ(FolderViewerMng::ViewerMng_GetViewerAtIndex(0)->Folder()->DisplayName(), QStringLiteral("zero"));
    EXPECT_EQ(FolderViewerMng::ViewerMng_GetViewerAtIndex(1)->Folder()->DisplayName(), QStringLiteral("two"));

    // Saved again at quit: one key per open viewer, and the settings of this version.
    FolderViewerMng::ViewerMng_GetViewerAtIndex(1)->OpenTab(nullptr);
    FolderViewerMng::SaveFolderViewerMng();
    const DictionaryPtr again = AppPref::AppPref_GetDict(QStringLiteral("FolderViewerMng:SavedViewers"));
    ASSERT_TRUE(again);
    // The save numbers the open viewers afresh from 0, so the old key 2 is gone.
    EXPECT_EQ(again->Keys(), (std::vector<Variant>{int32_t(0), int32_t(1)}));
    const DictionaryPtr settings = AppPref::AppPref_GetDict(QStringLiteral("Class:FolderViewerMng"));
    EXPECT_EQ(settings->Value(QStringLiteral("Version")).Int32Value(), 102);
    EXPECT_EQ(settings->Value(QStringLiteral("CompVer")).Int32Value(), 100);
    // With the registry emptied, the second start reads what the save wrote, as a new run would.
    // The two tabs at index 1 show the full round trip.
    ViewerSandbox::CloseAll();
    FolderViewerMng::InitFolderViewerMng();
    QTRY_VERIFY(!FolderViewerMng::IsRestoringSavedViewers());
    ASSERT_EQ(FolderViewerMng::ViewerMng_CountViewer(), 2);
    EXPECT_EQ(FolderViewerMng::ViewerMng_GetViewerAtIndex(1)->Status()->StatusTable()->StackCount(), 2);
}

// One stored pair of versions with its two expected effects: whether the files in the tool bar
// folder are removed, and whether the stored flag for saving states is taken over.
struct WipeCase {
    const char* name;
    Variant version;
    Variant compVer;
    bool wiped;
    bool saveStatesRead;
};

TEST_F(FolderViewerMngTest, VersionDecidesTheToolBarWipeAndCompVerTheSettings) {
    // The files stay only with Version 102 and CompVer 100 together. In the last row CompVer 101
    // keeps the settings from being read, and the folder is wiped although the stored Version is
    // 102.
    const std::vector<WipeCase> cases = {
        {"version 101", 101, 100, true, true},
        {"version 102", 102, 100, false, true},
        {"no version", Variant(), 100, true, true},
        {"compver 101", 102, 101, true, false},
    };
    // This is the target of the link made below, and lies outside the tool bar folder. It must
    // survive when the link is removed.
    box.MakeFile(QStringLiteral("outside.txt"), "keep");
    for (const WipeCase& c : cases) {
        ViewerSandbox::CloseAll();
        // The flag is stored as false because it is true by default, so a false answer after the
        // start proves that the settings were read.
        StoreSettings(c.version, c.compVer, false);
        // Three kinds of entry for the wipe to meet: a plain file, a link to a file elsewhere, and
        // a folder with a file in it.
        box.MakeFile(QStringLiteral("config/com.korvane.tavra4/FolderViewerToolBar/000a.alias"), "a");
        box.MakeLink(QStringLiteral("config/com.korvane.tavra4/FolderViewerToolBar/001b.alias"), box.Path(QStringLiteral("outside.txt")));
        box.MakeFile(QStringLiteral("config/com.korvane.tavra4/FolderViewerToolBar/sub/inner"), "i");
        FolderViewerMng::InitFolderViewerMng();
        // QDir::System also lists links whose target is missing, so the link would still be seen
        // here even if its target had gone.
        const QStringList left = QDir(box.BarPath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
        EXPECT_EQ(left.contains(QStringLiteral("000a.alias")), !c.wiped) << c.name;
        EXPECT_EQ(left.contains(QStringLiteral("001b.alias")), !c.wiped) << c.name;
        // Only files and links directly inside go; folders and link targets stay.
        EXPECT_TRUE(left.contains(QStringLiteral("sub"))) << c.name;
        EXPECT_EQ(box.Read(QStringLiteral("config/com.korvane.tavra4/FolderViewerToolBar/sub/inner")), "i") << c.name;
        EXPECT_EQ(box.Read(QStringLiteral("outside.txt")), "keep") << c.name;
        EXPECT_EQ(FolderViewerMng::ShouldSaveViewerStates(), !c.saveStatesRead) << c.name;
        // A round without a wipe leaves both entries behind, so they are cleared for the next one.
        // Removing a link does not touch its target.
        QFile::remove(box.BarPath() + QStringLiteral("/000a.alias"));
        QFile::remove(box.BarPath() + QStringLiteral("/001b.alias"));
    }
}

TEST_F(FolderViewerMngTest, WipeWithoutTheFolderRemovesNothingAndLogs) {
    SpFolders::ReleaseKeptFolders();
    ASSERT_TRUE(QDir(box.BarPath()).removeRecursively());
    // A plain file now holds the folder's name, so the folder cannot simply be created again. The
    // wipe must return 0, log the missing folder and leave this file as it is.
    box.MakeFile(QStringLiteral("config/com.korvane.tavra4/FolderViewerToolBar"), "a file in its place");
    SyslogLines log;
    EXPECT_EQ(FolderViewerMng::WipeToolBarFolder(), 0);
    EXPECT_TRUE(log.Has(QStringLiteral("ツールバーフォルダが見つからない")));
    EXPECT_EQ(box.Read(QStringLiteral("config/com.korvane.tavra4/FolderViewerToolBar")), "a file in its place");
}

TEST_F(FolderViewerMngTest, FailedRestoresLogOnceAndLeaveNoViewer) {
    StoreSettings(102, 100, true);
    DictionaryPtr saved = NewDictionary();
    // A text that is no valid archive, so the one saved viewer cannot be read.
    saved->SetValue(int32_t(0), QStringLiteral("\u0000\u0000\u0000\u0009\u0003\u0084abc"));
    AppPref::AppPref_SetDict(QStringLiteral("FolderViewerMng:SavedViewers"), saved);
    {
        // The inner scope ends this log before the second part starts, so each part counts its own
        // messages.
        SyslogLines log;
        FolderViewerMng::InitFolderViewerMng();
        // A failed restore does not fall back to a window on the home folder as a first start
        // does; the registry stays empty.
        EXPECT_EQ(FolderViewerMng::ViewerMng_CountViewer(), 0);
        EXPECT_EQ(log.Lines().filter(QStringLiteral("保存された一覧ビューアの復元に失敗しました")).size(), 1);
    }
    // A viewer whose window is already gone answers false when restored.
    saved->SetValue(int32_t(0), SavedViewerOn(QStringLiteral("fine")));
    AppPref::AppPref_SetDict(QStringLiteral("FolderViewerMng:SavedViewers"), saved);
    // The archive is good this time, but the factory hands out a window that is closed already.
    // The failure thus comes from the restore step and not from reading.
    const auto previous = ViewerWindowFactory::Install([] {
        auto* window = new RecordingViewerWindow();
        window->close();
        return window;
    });
    SyslogLines log;
    FolderViewerMng::InitFolderViewerMng();
    // The single saved viewer is the front one and is built during the start-up itself, so the
    // usual factory can come back right away.
    ViewerWindowFactory::Install(previous);
    EXPECT_EQ(FolderViewerMng::ViewerMng_CountViewer(), 0);
    EXPECT_EQ(log.Lines().filter(QStringLiteral("[err] sender=ViewerMng(Folder),msg=保存された一覧ビューアの復元に失敗しました")).size(), 1);
}

TEST_F(FolderViewerMngTest, FrontViewerWalksTheActivationOrder) {
    WindowOrder::Install();
    ScopedReset<&WindowOrder::ResetForTesting> freshOrder;
    // Without any viewer the answer is an empty pointer.
    EXPECT_FALSE(FolderViewerMng::GetFrontViewer());
    const ViewerInterfacePtr a = FolderViewerMng::OpenNewFolderViewer(box.MakeFolder(QStringLiteral("a")));
    const ViewerInterfacePtr b = FolderViewerMng::OpenNewFolderViewer(box.MakeFolder(QStringLiteral("b")));
    ASSERT_TRUE(a && b);
    // A file that is no folder is refused with an empty pointer, and no half-made viewer stays in
    // the registry.
    EXPECT_FALSE(FolderViewerMng::OpenNewFolderViewer(box.MakeFile(QStringLiteral("plain.txt"))));
    EXPECT_EQ(FolderViewerMng::ViewerMng_CountViewer(), 2);
    QWidget picture;
    WindowOrder::BringToFront(a->ViewerWindow());
    WindowOrder::BringToFront(b->ViewerWindow());
    // The picture window is in front but is no viewer, so the search passes over it and finds b
    // behind it.
    WindowOrder::BringToFront(&picture);
    EXPECT_EQ(FolderViewerMng::GetFrontViewer(), b);
    WindowOrder::BringToFront(a->ViewerWindow());
    EXPECT_EQ(FolderViewerMng::GetFrontViewer(), a);
    // The widget is local to this test, so it leaves the order while it still exists; otherwise
    // the order could hold on to a dead window.
    WindowOrder::Remove(&picture);
}

TEST_F(FolderViewerMngTest, OpeningRulesAndHomeFolder) {
    struct Case {
        const char* name;
        FolderItem item;
        bool opens;
    };
    // The name has no extension, so the Mac type is all that can make this file open.
    FolderItem typed = box.MakeFile(QStringLiteral("typed"));
    // Where the type cannot be stored, it does not read back. The table therefore expects the file
    // to open exactly when MacType returns "PikF".
    typed.SetMacType(QStringLiteral("PikF"));
    box.MakeFile(QStringLiteral("list.pickup"));
    // A pickup is known by its extension in any letter case and need not exist yet, while a
    // missing folder is refused. Links are judged by where they end: "selfloop" points to the
    // folder it lies in and opens, "loop" points to itself and never reaches anything.
    const std::vector<Case> cases = {
        {"null", FolderItem(), false},
        {"missing pickup", box.Item(QStringLiteral("new.PICKUP")), true},
        {"missing folder", box.Item(QStringLiteral("nowhere")), false},
        {"folder", box.MakeFolder(QStringLiteral("dir")), true},
        {"plain file", box.MakeFile(QStringLiteral("p.txt")), false},
        {"PikF file", typed, typed.MacType() == QStringLiteral("PikF")},
        // A link opens as its original does.
        {"link to a folder", box.MakeLink(QStringLiteral("dirlink"), QStringLiteral("dir")), true},
        {"link to its own folder", box.MakeLink(QStringLiteral("selfloop"), QStringLiteral(".")), true},
        {"link to a pickup", box.MakeLink(QStringLiteral("tolist"), QStringLiteral("list.pickup")), true},
        {"link to a file", box.MakeLink(QStringLiteral("filelink"), QStringLiteral("p.txt")), false},
        {"dangling link", box.MakeLink(QStringLiteral("dangling"), QStringLiteral("/nonexistent-tavra")), false},
        {"looping link", box.MakeLink(QStringLiteral("loop"), QStringLiteral("loop")), false},
    };
    for (const Case& c : cases) EXPECT_EQ(FolderViewerMng::ViewerMng_IsFolderCanOpenViewer(c.item), c.opens) << c.name;
    // A new window on a link shows the original folder.
    const ViewerInterfacePtr linked = FolderViewerMng::OpenNewFolderViewer(box.Item(QStringLiteral("dirlink")));
    ASSERT_TRUE(linked);
    // The canonical path has its links resolved, the sandbox's own parent folders included, so
    // both sides name the folder in the same form.
    EXPECT_EQ(linked->Folder()->TrueFolderItem(), FolderItem(QFileInfo(box.Path(QStringLiteral("dir"))).canonicalFilePath()));

    const FolderItem set = box.MakeFolder(QStringLiteral("myhome"));
    FolderViewerMng::SetHomeFolder(set);
    // A file and a null item are no folders, so both calls leave the earlier choice in place.
    FolderViewerMng::SetHomeFolder(box.MakeFile(QStringLiteral("notdir")));
    FolderViewerMng::SetHomeFolder(FolderItem());
    EXPECT_EQ(FolderViewerMng::ViewerMng_HomeFolder().NativePathBytes(), set.NativePathBytes());
    // Whether the chosen home still exists is checked when it is asked for: once deleted, it gives
    // way to the user's home directory.
    ASSERT_TRUE(QDir(set.NativePath()).removeRecursively());
    EXPECT_EQ(FolderViewerMng::ViewerMng_HomeFolder().NativePathBytes(), box.Home().NativePathBytes());
}

TEST_F(FolderViewerMngTest, AFolderChosenFromAMenuWithOptionOpensOneWindow) {
    // The viewers serve the menu entries' opening (the application installs it at start-up).
    ItemOpeningService::Scoped opening(std::make_shared<ViewerItemOpening>());
    WindowOrder::Install();
    ScopedReset<&WindowOrder::ResetForTesting> freshOrder;
    const ViewerInterfacePtr front = FolderViewerMng::OpenNewFolderViewer(box.MakeFolder(QStringLiteral("front")));
    ASSERT_TRUE(front);
    // The plain choice goes to the front viewer, so there has to be a known one before the menu
    // item acts.
    WindowOrder::BringToFront(front->ViewerWindow());
    const FolderItem chosen = box.MakeFolder(QStringLiteral("chosen"));
    // The order of the rounds matters: after the first, the front window already shows the chosen
    // folder. The second must still open a new window and not settle for that one.
    for (const bool option : {false, true}) {
        SCOPED_TRACE(option ? "Option held" : "no Option");
        const int32_t before = FolderViewerMng::ViewerMng_CountViewer();
        // The faked keys last for one round, and they are set before the item acts because the
        // modifier decides how it opens.
        ScopedFakeInputState keys;
        keys.SetModifiers(option ? Qt::AltModifier : Qt::NoModifier);
        FileMenuItem item(chosen);
        EXPECT_TRUE(item.Event_Action());
        // Without Option the front window shows it; with Option one new window does.
        EXPECT_EQ(FolderViewerMng::ViewerMng_CountViewer(), before + (option ? 1 : 0));
        EXPECT_TRUE(FolderViewerMng::ViewerMng_GetViewerFromFolder(chosen));
    }
}

}  // namespace
