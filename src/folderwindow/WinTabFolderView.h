#pragma once
// The tabbed folder window: the one concrete window of a folder viewer. It keeps no state of its
// own; every handler changes the viewer's state and asks it to redraw, and the refresh compares
// each control with that state and writes only what differs, so nested refreshes raised by the
// controls' own events settle at once.
//
// Built in two phases: the constructor makes nothing; ViewerBaseWindow::Build runs Layout,
// CreateControls and AddMenuHandlers. The controls live on a surface that fills the window and
// gives presses and the wheel their default targets (EventProvideWindow), since the window itself
// is a ViewerBaseWindow. The accessors look the controls up by name.
//
// Threads: main thread only; the refresh is re-entrant and takes no lock.
#include "framework/Runtime.h"
#include <QHash>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "foundation/Coodinates.h"
#include "framework/FolderItem.h"
#include "viewers/ViewerBaseWindow.h"
#include "viewers/ViewerStatus.h"
#include "viewers/ViewerStatusStack.h"
#include "viewers/ViewerWindowStatus.h"

class TavraFile;
using TavraFilePtr = std::shared_ptr<TavraFile>;

class FolderViewerDirTree;
class FolderWindowPanelKeys;
class FolderViewerItemContext;
class FolderViewerSep;
class FolderViewerSpotlightInput;
class FolderViewerTabBar;
class FolderViewerToolBar;
class KiriFolderTreeListItem;
class KiriImgEditor;
class KiriTabBar;
class KiriTabItem;
class QKeyEvent;
class QLabel;
class QMimeData;
class QScrollBar;
class QSlider;
class QTimer;
class QToolButton;
class SideFilePreview;
class SidePreviewIF;
class TavraFileViewPanel;
class TavraFolderListbox;
class TavraPanelBaseIF;
class TavraSingleViewPanel;
class ViewerInterface;
class WinTabFolderViewSurface;
namespace RoundedEditField {
class FieldBG;
}

class WinTabFolderView : public ViewerBaseWindow, public RuntimeCounted<WinTabFolderView> {
    Q_OBJECT
public:
    explicit WinTabFolderView(QWidget* parent = nullptr);
    ~WinTabFolderView() override;

    // Makes viewers open this window (ViewerWindowFactory); the application does it at start.
    static void InstallFactory();
    // Reads the project pictures a window's first frame draws (the search field's and the
    // buttons') on a thread of their own (ProjectPictures::ReadAhead); the application does it
    // at start, before the first window is made.
    static void ReadPicturesAhead();

    // Control accessors, in creation order; null only before CreateControls.
    TavraFileViewPanel* MPanelM() const;
    QScrollBar* MScrollY() const;
    FolderViewerTabBar* MTabbar() const;
    FolderViewerToolBar* MToolbar() const;
    QLabel* StaticText3() const;
    RoundedEditField::FieldBG* SpotlightEFBG() const;
    FolderViewerSpotlightInput* EFSpotlightInput() const;
    QToolButton* MBack() const;
    QToolButton* MPrev() const;
    QLabel* StaticText1() const;
    QSlider* MIconSize() const;
    QLabel* STSize() const;
    QToolButton* BBViewModeM() const;
    QLabel* StaticText21() const;
    QToolButton* BBViewModeS() const;
    QTimer* TimerContInitChecker() const;
    FolderViewerItemContext* PanelContextMenu() const;
    QWidget* MSidebar() const;
    SideFilePreview* MPreviewM() const;
    FolderViewerSep* MSidebarSepV() const;
    FolderViewerDirTree* MDirList() const;
    TavraFolderListbox* MPreviewS() const;
    FolderViewerSep* MSideSep() const;
    TavraSingleViewPanel* MPanelS() const;
    QLabel* StaticText2() const;
    // The widget that holds the window's direct controls (it fills the window).
    QWidget* Surface() const;

    // Control event handlers (each gets the control that raised the event first).
    bool MPanelM_MouseDown(TavraFileViewPanel* panel, int32_t x, int32_t y, int32_t itemNum);
    void MPanelM_Open(TavraFileViewPanel* panel);
    void MScrollY_ValueChanged(QScrollBar* bar);
    void MTabbar_TabAdded(FolderViewerTabBar* bar, KiriTabItem* tab);
    void MTabbar_TabChanged(FolderViewerTabBar* bar, KiriTabItem* previous, KiriTabItem* current);
    bool MTabbar_TabRemoving(FolderViewerTabBar* bar, KiriTabItem* tab, int32_t index);
    void MTabbar_Open(FolderViewerTabBar* bar);
    void MTabbar_DropObject(FolderViewerTabBar* bar, const QMimeData* item, int32_t index, int32_t action);
    void MTabbar_TabReordered(FolderViewerTabBar* bar, KiriTabItem* tab, int32_t from, int32_t to);
    void MTabbar_TabRemoved(FolderViewerTabBar* bar, KiriTabItem* tab);
    void MTabbar_TabTearoff(FolderViewerTabBar* bar, KiriTabItem* tab, int32_t index,
                            KiriTabBar* destination, int32_t insertAt);
    void MToolbar_Open(FolderViewerToolBar* bar);
    void SpotlightEFBG_Open(RoundedEditField::FieldBG* field);
    void EFSpotlightInput_Open(FolderViewerSpotlightInput* field);
    void MBack_Action(QToolButton* button);
    void MPrev_Action(QToolButton* button);
    void MIconSize_MouseExit(QSlider* slider);
    void MIconSize_ValueChanged(QSlider* slider);
    void BBViewModeM_Action(QToolButton* button);
    void BBViewModeM_Open(QToolButton* button);
    void BBViewModeS_Action(QToolButton* button);
    void BBViewModeS_Open(QToolButton* button);
    void TimerContInitChecker_Action(QTimer* timer);
    void MSidebarSepV_Open(FolderViewerSep* sep);
    bool MSidebarSepV_MouseDown(FolderViewerSep* sep, int32_t x, int32_t y);
    void MSidebarSepV_MouseDrag(FolderViewerSep* sep, int32_t x, int32_t y);
    void MDirList_Change(FolderViewerDirTree* tree, const std::shared_ptr<KiriFolderTreeListItem>& item);
    void MDirList_Open(FolderViewerDirTree* tree);
    void MDirList_DropObject(FolderViewerDirTree* tree, const QMimeData* item, int32_t row, int32_t action);
    // A drag left the tree: the row it last passed over shows the page's folder again.
    void MDirList_DragExit(FolderViewerDirTree* tree, const QMimeData* item, int32_t action);
    void MPreviewS_FileChanged(TavraFolderListbox* list);
    void MPreviewS_Change(TavraFolderListbox* list);
    void MSideSep_Open(FolderViewerSep* sep);
    bool MSideSep_MouseDown(FolderViewerSep* sep, int32_t x, int32_t y);
    void MSideSep_MouseDrag(FolderViewerSep* sep, int32_t x, int32_t y);
    void MSideSep_MouseUp(FolderViewerSep* sep, int32_t x, int32_t y);

    // Window events: keys the focused control left, and the wheel anywhere in the window
    // (x, y in window coordinates, deltas in whole lines).
    bool Event_KeyDown(const QString& key);
    bool Event_MouseWheel(int32_t x, int32_t y, int32_t deltaX, int32_t deltaY);

    // Menu handlers the window answers itself. Copy acts in single view only; Select All and
    // Select None act on the single picture there and on the folder's items in the grid.
    bool _EditCopy_Action();
    bool _EditSelectAll_Action() override;
    bool _EditSelectNone_Action() override;

    // The main panel and side preview that the page's view mode shows.
    TavraPanelBaseIF* GetMainPanel(const ViewerStatus& status) const;
    SidePreviewIF* GetPreview(const ViewerStatus& status) const;
    // Without a page (null): the one shown, with no change of visibility.
    TavraPanelBaseIF* GetMainPanel(const ViewerStatus* status) const;
    SidePreviewIF* GetPreview(const ViewerStatus* status) const;
    // Shows the tool bar, tab bar, side bar and scroll bar; the next refresh hides those the state
    // switches off.
    void ShowMember();

    // Work that the window's first frame does not show, run once that frame is painted: queued
    // from the event that paints it (the window system's first exposure), so it runs after that
    // frame; queued at once when the frame has been painted. Dropped with the window.
    void AfterFirstFrame(std::function<void()> work);
    bool FirstFramePainted() const { return m_firstFramePainted; }

signals:
    // At the end of every refresh that reached the controls, nested ones included (these end
    // first); for whoever waits on the window's picture, such as the benchmark.
    void Refreshed();

protected:
    // Creation hooks, run by ViewerBaseWindow::Build.
    void Layout() override;
    void CreateControls() override;
    void _CreateControls0();
    void AddMenuHandlers() override;

    // Events of ViewerBaseWindow.
    void Event_ViewerStatusChanged(const ViewerWindowStatus& status) override;
    void Event_ViewerOpen(ViewerInterface& viewer) override;
    // Makes the grid's cells in and near view ready for their new previews (off the frame).
    void Event_PreviewsLanded() override;
    bool Event_RequestViewRange(Coodinates::sRange& range) override;
    bool Event_RequestViewCount(Coodinates::sSize& size) override;
    KiriImgEditor* Event_RequestViewEditor() override;
    void Event_ViewerRedrawRequired(const ViewerWindowStatus& status) override;

    // Places the control at the rectangle when it is elsewhere; true when it moved.
    bool SetControllRect(QWidget* control, const Coodinates::sRect& rect);

    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // The place the move leaves in the state is one the window has: no refresh gives it again.
    void moveEvent(QMoveEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;


private:
    // Refresh steps (WinTabFolderViewRefresh.cpp).
    struct MovedFlags {
        bool toolbar = false;
        bool tabbar = false;
        bool sidebar = false;
        bool panel = false;
    };
    void MBeforeUpdateWindow(const ViewerWindowStatus& status, const ViewerStatusStack& stack, ViewerStatus& page);
    MovedFlags MBeforeUpdateMemberPos(const ViewerWindowStatus& status, ViewerStatus& page);
    void MUpdateToolbar(const ViewerStatusStack& stack, const ViewerStatus& page, bool moved);
    void MUpdateTab(const ViewerWindowStatus& status);
    void MUpdateSidebar(const ViewerWindowStatus& status, ViewerStatus& page, bool moved, const TavraFilePtr& current);
    // The tree's step of MUpdateSidebar: the tree selects the page's folder when it shows no
    // folder, or another one while the page's folder exists.
    void MUpdateDirList(const ViewerStatus& page);
    void MUpdatePanel(ViewerStatus& page, bool moved);
    void MUpdateFInfo(const ViewerStatus& page, const TavraFilePtr& current);
    void MUpdateThumbnails(const ViewerStatusPtr& page);
    // While the grid is shown: the hidden single view takes the panel's place and size, and
    // prepares the focused item (its reduced picture decoded ahead) for a switch.
    void MPrepareSingleView(const ViewerWindowStatus& status, const ViewerStatus& page, int32_t focused);
    // The whole refresh, without the catch around it.
    void RefreshFrom(const ViewerWindowStatus& status);
    // The grid's redraw a refresh left for the first show, and the page thumbnail taken from it.
    void RedrawGridAtShow();
    // The frame of the state, once: client geometry, size only where windows cannot be placed.
    // The place is given only when the state's place changed since the window last knew it.
    void RestoreFrame(const ViewerWindowStatus& status);

    // Creation helpers (WinTabFolderView*.cpp).
    void CreateToolbarControls();
    void CreateSidebarControls();
    void BindControls();
    // Names the control, parents it, places it at its designed rectangle (window coordinates
    // as designed; stored relative to the parent) and keeps it for the accessors.
    void AddMember(QWidget* control, const char* name, QWidget* parent, const QRect& designed, bool visible);
    QObject* Member(const char* name) const;
    // A control locked to its parent's right edge: it keeps its gap to that edge, and with
    // stretch also its left edge (it widens with the parent).
    void LockRight(QWidget* control, bool stretch);
    void FollowParentWidth(QWidget* parent);

    struct RightLock {
        QPointer<QWidget> control;
        int rightGap = 0;
        bool stretch = false;
    };
    QPointer<WinTabFolderViewSurface> m_surface;
    QHash<QString, QPointer<QObject>> m_members;
    std::vector<RightLock> m_rightLocks;
    bool m_opened = false;
    bool m_firstFramePainted = false;
    bool m_gridPlotted = false;  // the grid's first frame plots its cells (SetPlotCells)
    bool m_thumbnailAfterFirstFrame = false;  // the page thumbnail is queued after the first frame
    FolderItem m_fileRef;  // the folder the window stands for (its path and icon)
    // The state's place (left, top) as the window last knew it: given by a refresh or taken
    // from its own move. The window system may still place the window after that move (a
    // window shown without a place of its own, a frame kept on screen): a refresh of the same
    // state leaves the window where it was put.
    std::optional<QPoint> m_placeKnown;
    // The page name last given as the title: a title set from outside (a script's) stays until
    // the name changes.
    std::optional<QString> m_titleName;
    bool m_fileRefAfterFirstFrame = false;  // its icon is queued after the first frame
    std::vector<std::function<void()>> m_afterFirstFrame;
    void RunAfterFirstFrame();
    // The grid's redraw a refresh asked for while the window was not shown yet: done when it
    // shows (a start-up restores windows before they show).
    bool m_gridRedrawAtShow = false;
    // The backdrop the page thumbnail was last taken from, so that an unchanged picture is not
    // scaled again at every refresh.
    qint64 m_thumbnailKey = 0;
    const QWidget* m_thumbnailFrom = nullptr;  // the panel whose picture the key describes
    std::weak_ptr<ViewerStatus> m_thumbnailPage;
    // What the tab bar showed of the state at the refresh that last drew it (size, current tab,
    // each tab's folder and text): a refresh that finds it unchanged does not draw the bar again.
    struct TabBarLook {
        QSize size;
        int32_t current = -1;
        std::vector<const void*> items;
        std::vector<const void*> folders;
        QStringList texts;
        bool operator==(const TabBarLook&) const = default;
    };
    std::optional<TabBarLook> m_tabBarLook;

    // Input (scrolling, keys, wheel)
    // The viewer's current page; null before the window is bound.
    ViewerStatusPtr InputCurrentPage() const;
    // The single-picture panel while the current page shows one picture, else null.
    TavraSingleViewPanel* InputSinglePanelShown() const;
    // Ends the keys the main panels receive at the panels (a child of the window, made at binding).
    FolderWindowPanelKeys* m_inputPanelKeys = nullptr;

    // Tab bar and drops

    // Tool bar, side bar and separators
    // The grid's contextual press (its selection already made): MPanelM_MouseDown with the press
    // counted as contextual, which opens the item menu.
    void MPanelM_ContextualMouseDown(TavraFileViewPanel* panel, int32_t x, int32_t y, int32_t itemNum);
    // The list preview's selected row, -1 for none.
    static int32_t PreviewListIndex(const TavraFolderListbox* list);
    bool m_contextualPress = false;
};
