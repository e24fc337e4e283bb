// The folder window's controls, its start check and its menu handlers.
#include <QDir>
#include <QLabel>
#include <QScrollBar>
#include <QSlider>
#include <QTimer>
#include <QToolButton>

#include "controls/FolderViewerTabBar.h"
#include "controls/RoundedEditFieldBG.h"
#include "folderwindow/FolderViewerSep.h"
#include "panels/FolderViewerDirTree.h"
#include "panels/SideFilePreview.h"
#include "panels/TavraFileViewPanel.h"
#include "panels/TavraFolderListbox.h"
#include "panels/TavraSingleViewPanel.h"
#include "style/FolderViewerToolBar.h"
#include "support/LogRows.h"
#include "viewers/FolderViewerMng.h"
#include "viewers/FolderViewerSpotlightInput.h"
#include "commands/MenuHandlerOwner.h"
#include "WinTabFolderViewFixture.h"

namespace {
// Builds the window without the application around it and reads its state back through the
// accessors. Construction and Build are separate steps, and the controls, the menu table and the
// running start timer are there only after Build. Menu actions are run by name through the
// window's table, with a subclass noting what was reached. The start check is called directly
// instead of waiting for its timer, once with a viewer bound and once without. The names below are
// the full set the window's table must hold.
const char* const kBuildTestMenuNames[] = {
    "EditSelectAll", "EditSelectNone", "EditCopy", "EditPaste", "FileAddtoFavorite", "FileClose", "FileDelPick",
    "FileExchangeTo", "FileExportHTML", "FileExportPic", "FileInFinder", "FileInfo", "FileLabelItem",
    "FileNewFolder", "FileOpen", "FilePrintPic", "FilePrintWin", "FileQuickLook", "FileRoot", "FileTrash",
    "MPicColorHSV", "MPicFilterEdit", "MPicFilterItem", "MPicLastAction", "MPicPluginItem", "MPicRefH",
    "MPicRefV", "MPicResize", "MPicRotateWithAngle", "MPicTurnL", "MPicTurnR", "OptionRenamer", "SlideStart",
    "ViewBack", "ViewComputer", "ViewCustomiseToolBar", "ViewDesktop", "ViewFavoriteFolder", "ViewGoFolder",
    "ViewGoHome", "ViewPickupFolder", "ViewPrev", "ViewSideBar", "ViewSortBig", "ViewSortCDate", "ViewSortDir",
    "ViewSortExt", "ViewSortLabel", "ViewSortModfDate", "ViewSortName", "ViewSortRnd", "ViewSortSize",
    "ViewSortSmall", "WindowSetDef", "ViewToolbar", "ViewGoTrash", "FileAddTab", "MPicCICrystallize",
    "MPicCIBloom", "MPicCIColorControls", "MPicCIEdges", "MPicCIEdgeWork", "MPicCIExposureAdjust",
    "MPicCIGammaAdjust", "MPicCIGaussianBlur", "MPicCIGloom", "MPicCIKaleidoscope", "MPicCIMotionBlur",
    "MPicCINoiseReduction", "MPicCIPixellate", "MPicCIPointillize", "MPicCITriangleTitle", "MPicCIUnsharpMask",
    "MPicCIZoomBlur", "MPicCustomCIHSVAdjust"};

// Records which handlers the window's table reached, with the index of an item array.
class RecordingFolderWindow : public WinTabFolderView {
public:
    // Filled in the order of the calls, so the test can compare sequence and index in one go.
    QStringList reached;
    // The base action is not called, so running the menu item leaves the window itself unchanged.
    bool _ViewSideBar_Action() override {
        reached << QStringLiteral("ViewSideBar");
        return true;
    }
    // The index goes into the text, so a lost or shifted item number shows up in the comparison.
    bool _FileLabelItem_Action(int index) override {
        reached << QStringLiteral("FileLabelItem %1").arg(index);
        return true;
    }
    bool _EditSelectNone_Action() override {
        reached << QStringLiteral("EditSelectNone");
        return true;
    }
};
}  // namespace

// The checks before Build matter as much as those after it: a new window must have neither a grid
// nor menu handlers.
TEST(WinTabFolderViewBuild, ConstructionMakesNothingAndBuildMakesTheControls) {
    WinTabFolderView window;
    EXPECT_EQ(window.MPanelM(), nullptr);
    EXPECT_EQ(window.MenuHandlers().Count(), 0);
    window.Build();

    EXPECT_EQ(window.windowTitle(), QStringLiteral("タヴラ"));
    EXPECT_EQ(window.size(), QSize(573, 470));
    EXPECT_EQ(window.minimumSize(), QSize(480, 300));
    // Build leaves the window hidden; showing it is up to the caller.
    EXPECT_TRUE(window.isHidden());
    QWidget* surface = window.Surface();
    // Stops here on null, because the table below uses the surface as an expected parent and a
    // null there would match controls without a parent.
    ASSERT_NE(surface, nullptr);

    struct Expected {
        QObject* control;
        const char* name;
        QObject* parent;
        bool hidden;
    };
    // The last column is each widget's own hidden flag, not whether it can be seen. Children of
    // the hidden tool bar therefore expect false: they appear as soon as the bar is shown, while
    // MPreviewS stays hidden until it is shown itself.
    const std::vector<Expected> controls = {
        {window.MPanelM(), "MPanelM", surface, true},
        {window.MScrollY(), "MScrollY", surface, true},
        {window.MTabbar(), "MTabbar", surface, true},
        {window.MToolbar(), "MToolbar", surface, true},
        {window.StaticText3(), "StaticText3", window.MToolbar(), false},
        {window.SpotlightEFBG(), "SpotlightEFBG", window.MToolbar(), false},
        {window.EFSpotlightInput(), "EFSpotlightInput", window.SpotlightEFBG(), false},
        {window.MBack(), "MBack", window.MToolbar(), false},
        {window.MPrev(), "MPrev", window.MToolbar(), false},
        {window.StaticText1(), "StaticText1", window.MToolbar(), false},
        {window.MIconSize(), "MIconSize", window.MToolbar(), false},
        {window.STSize(), "STSize", window.MToolbar(), false},
        {window.BBViewModeM(), "BBViewModeM", window.MToolbar(), false},
        {window.StaticText21(), "StaticText21", window.MToolbar(), false},
        {window.BBViewModeS(), "BBViewModeS", window.MToolbar(), false},
        {window.MSidebar(), "MSidebar", surface, true},
        {window.MPreviewM(), "MPreviewM", window.MSidebar(), false},
        {window.MSidebarSepV(), "MSidebarSepV", window.MSidebar(), false},
        {window.MDirList(), "MDirList", window.MSidebar(), false},
        {window.MPreviewS(), "MPreviewS", window.MSidebar(), true},
        {window.MSideSep(), "MSideSep", surface, false},
        {window.MPanelS(), "MPanelS", surface, true},
        {window.StaticText2(), "StaticText2", surface, false},
    };
    for (const Expected& e : controls) {
        SCOPED_TRACE(e.name);
        // Ends the whole test on a missing control, since the next lines dereference it.
        ASSERT_NE(e.control, nullptr);
        EXPECT_EQ(e.control->objectName(), QString::fromLatin1(e.name));
        EXPECT_EQ(e.control->parent(), e.parent);
        // The cast is unchecked, so only widgets may be entered in the table; a timer, for
        // instance, must not be.
        EXPECT_EQ(static_cast<QWidget*>(e.control)->isHidden(), e.hidden);
    }
    // Designed rectangles are window coordinates; nested controls sit relative to their parent.
    EXPECT_EQ(window.MDirList()->geometry(), QRect(0, 0, 126, 177));
    EXPECT_EQ(window.EFSpotlightInput()->geometry(), QRect(50, 7, 53, 16));
    // The top at 492 lies below the window's height of 470, so this panel starts outside the
    // visible area.
    EXPECT_EQ(window.MPanelS()->geometry(), QRect(0, 492, 192, 273));

    EXPECT_FALSE(window.MBack()->isEnabled());
    EXPECT_FALSE(window.MPrev()->isEnabled());
    EXPECT_TRUE(window.BBViewModeM()->isChecked());
    EXPECT_FALSE(window.BBViewModeS()->isChecked());
    EXPECT_EQ(window.MIconSize()->minimum(), 24);
    EXPECT_EQ(window.MIconSize()->maximum(), 512);
    EXPECT_EQ(window.MIconSize()->value(), 100);
    // The label must carry the slider's starting value, so a change of the 100 has to be made in
    // both places.
    EXPECT_EQ(window.STSize()->text(), QStringLiteral("表示サイズ : 100"));
    // Qt's own defaults are 99 and 10, so these two values prove that Build set the scroll bar up.
    EXPECT_EQ(window.MScrollY()->maximum(), 100);
    EXPECT_EQ(window.MScrollY()->pageStep(), 20);
    EXPECT_TRUE(window.TimerContInitChecker()->isSingleShot());
    EXPECT_EQ(window.TimerContInitChecker()->interval(), 2000);
    // Build itself starts the timer; it fires once after 2000 ms if an event loop runs.
    EXPECT_TRUE(window.TimerContInitChecker()->isActive());
    EXPECT_NE(window.PanelContextMenu(), nullptr);
}

TEST(WinTabFolderViewBuild, SearchControlsFollowTheToolBarsRightEdge) {
    WinTabFolderView window;
    window.Build();
    // Hidden widgets hear of their new size only when shown.
    window.show();
    window.MToolbar()->show();
    window.MSidebar()->show();
    // The rectangles are copied before the resize, so the checks measure movement and do not
    // depend on the designed positions.
    const QRect label = window.StaticText3()->geometry();
    const QRect field = window.SpotlightEFBG()->geometry();
    const QRect back = window.MBack()->geometry();
    // The expected shift of 200 means the bar was 573 wide before, the width of the window: 773 -
    // 573 = 200.
    window.MToolbar()->resize(773, 58);
    EXPECT_EQ(window.StaticText3()->geometry(), label.translated(200, 0));
    EXPECT_EQ(window.SpotlightEFBG()->geometry(), field.translated(200, 0));
    // The back button keeps to the left edge, so a wider bar must not move it.
    EXPECT_EQ(window.MBack()->geometry(), back);
    window.MSidebar()->resize(225, 380);
    // The children keep their overhang over the side bar, 1 pixel for the list and 2 for the
    // separator. The list was 126 wide after Build, so a side bar of 225 makes it 226.
    EXPECT_EQ(window.MDirList()->width(), 226);
    EXPECT_EQ(window.MSidebarSepV()->width(), 227);
}

TEST(WinTabFolderViewBuild, MenuHandlersAreRegisteredByNameForTheWindowAndTheGrid) {
    // The table is filled by the base class's Build, so reaching the overrides shows that its
    // entries make virtual calls.
    RecordingFolderWindow window;
    window.Build();
    for (const char* name : kBuildTestMenuNames) EXPECT_TRUE(window.MenuHandlers().Has(QString::fromLatin1(name))) << name;
    // With every name found above, an equal count also rules out extra entries. A new menu handler
    // therefore has to be added to the list of names too.
    EXPECT_EQ(window.MenuHandlers().Count(), int(std::size(kBuildTestMenuNames)));
    EXPECT_FALSE(window.MenuHandlers().Has(QStringLiteral("FileNew")));
    EXPECT_FALSE(window.MenuHandlers().Has(QStringLiteral("MPicClop")));

    // Letter case does not count; array items get their index; overrides answer.
    EXPECT_TRUE(window.MenuHandlers().Run(QStringLiteral("ViewSidebar")));
    EXPECT_TRUE(window.MenuHandlers().Run(QStringLiteral("FileLabelItem"), 3));
    EXPECT_TRUE(window.MenuHandlers().Run(QStringLiteral("editselectnone")));
    // Compares the whole list, so an action run twice or in the wrong order fails as well.
    EXPECT_EQ(window.reached, QStringList({QStringLiteral("ViewSideBar"), QStringLiteral("FileLabelItem 3"),
                                           QStringLiteral("EditSelectNone")}));

    // The cast gives null if the grid does not own handlers, which the assertion catches before
    // the table is used.
    auto* grid = dynamic_cast<MenuHandlerOwner*>(window.MPanelM());
    ASSERT_NE(grid, nullptr);
    // The name is in the window's table as well; the grid holds its own entry for it, and nothing
    // else.
    EXPECT_TRUE(grid->MenuHandlers().Has(QStringLiteral("EditSelectAll")));
    EXPECT_EQ(grid->MenuHandlers().Count(), 1);
}

// Adds nothing to the shared fixture; it only gives these tests a suite name of their own.
class WinTabFolderViewStartCheck : public WinTabFolderViewFixture {};

TEST_F(WinTabFolderViewStartCheck, AMissingFolderSendsTheViewerHome) {
    const QString message = QStringLiteral("タイムアウト：フォルダが見つかりません。ホームに移動します");
    struct Case {
        const char* what;
        bool makeFolder;
        bool removeFolder;
        bool sentHome;
    };
    // The cases share one viewer and run in this order, so each sets up its own page first instead
    // of relying on where the last one ended.
    const std::vector<Case> cases = {
        {"existing folder", true, false, false},
        {"folder deleted", true, true, true},
        {"page without folder", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TavraFolderPtr folder;
        if (c.makeFolder) {
            // The flag makes the names differ, start-0 for the folder that stays and start-1 for
            // the one deleted below, so the two cases never share a directory.
            folder = MakePictureFolder(QStringLiteral("start-%1").arg(int(c.removeFolder)), 1);
            viewer->Open(folder);
            // Deleted only after opening, so the viewer still holds a folder object whose
            // directory is gone.
            if (c.removeFolder) QDir(sandbox.Path(QStringLiteral("start-1"))).removeRecursively();
        } else {
            Page()->Folder = nullptr;
        }
        LogRows log;
        // Calling the handler directly saves the 2 second wait and fixes the moment of the check.
        window->TimerContInitChecker_Action(window->TimerContInitChecker());
        if (c.sentHome) {
            // The list must hold exactly one row, so a message logged twice fails too.
            EXPECT_EQ(log.Rows(QStringLiteral("WinTavraViewer")), QStringList({message}));
            EXPECT_EQ(viewer->Folder()->GetFolderItem(), FolderViewerMng::ViewerMng_HomeFolder());
        } else {
            EXPECT_TRUE(log.Rows(QStringLiteral("WinTavraViewer")).isEmpty());
            // Compares the pointers: an existing folder must be left as it is, not opened anew.
            EXPECT_EQ(viewer->Folder(), folder);
        }
    }
}

// Without a viewer there is no page to look at, and the timer can still fire in that state, so the
// handler has to return without logging or making a viewer.
TEST(WinTabFolderViewStartCheckUnbound, AWindowWithoutViewerDoesNothing) {
    LogRows log;
    WinTabFolderView window;
    window.Build();
    window.TimerContInitChecker_Action(window.TimerContInitChecker());
    EXPECT_TRUE(log.Rows(QStringLiteral("WinTavraViewer")).isEmpty());
    EXPECT_EQ(window.Viewer(), nullptr);
}
