#pragma once
// The window side of a folder viewer: what the viewer controller (ViewerInterface) asks of the
// window that shows its state, the frame it writes back into that state, its contents updater and
// the folder and picture menu commands, which it forwards to the viewer commands. The tabbed
// folder window derives from it. Windows are made through a replaceable factory
// (ViewerWindowFactory), so the application puts the folder window in and tests recording ones.
//
// Building: the constructor makes nothing that a subclass decides; Build runs the creation hooks
// Layout, CreateControls and AddMenuHandlers, in that order, once the object is whole. The factory
// calls it before it hands a window out.
//
// Ownership: a top-level QWidget deleted when closed (WA_DeleteOnClose); it holds its viewer and
// its contents updater until it closes, and the viewer holds it through a QPointer.
// Threads: main thread only (the viewer hands worker calls over to the main thread first).
// Failures: nothing is caught here; a subclass's exception reaches the caller of the method that
// raised its event.
#include "framework/Runtime.h"
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

#include "foundation/Coodinates.h"
#include "commands/MenuHandlerOwner.h"
#include "commands/MenuHandlerTable.h"
#include "viewers/ViewerWindowStatus.h"

class FolderItem;
class KiriImgEditor;
struct PicEditCommand;
class PicEditTask;
class QTimer;
class ViewerContentsUpdater;
class ViewerInterface;

class ViewerBaseWindow : public QWidget, public MenuHandlerOwner, public RuntimeCounted<ViewerBaseWindow> {
    Q_OBJECT
public:
    explicit ViewerBaseWindow(QWidget* parent = nullptr);
    ~ViewerBaseWindow() override;

    // Runs the creation hooks once; later calls do nothing.
    void Build();
    bool IsBuilt() const { return m_built; }

    // Keeps the viewer, makes the contents updater (with the skip setting of FolderViewerMng),
    // then Event_ViewerOpen. Shows nothing.
    void Init(const std::shared_ptr<ViewerInterface>& viewer);
    // True once the window was closed (it has no surface to draw on any more).
    bool IsClosed() const { return m_closed; }
    // The main panel's columns (Width) and rows (Height); 0 by 0 when the window gives none.
    Coodinates::sSize RequestViewCount();
    // The main panel's visible item numbers (Start, Length); 0, 0 when the window gives none.
    Coodinates::sRange RequestViewRange();
    // The state changed: raises the status event, shows the window when hidden, then lets the
    // contents updater fire after 1 ms.
    void ViewerStatusChanged(const ViewerWindowStatusPtr& status);
    // The main panel must redraw its items: raises the redraw event.
    void ViewerRedrawRequired(const ViewerWindowStatusPtr& status);
    // The next firing of the contents updater rebuilds the thumbnails although nothing in view
    // changed; its period stays.
    void ForeceUpdateContents();
    // Brings the menu bar's items into line with the viewer (nothing without one).
    void EnableMenuItems() override;
    // The height of the window's menu bar (a QMenuBar on its layout) above the designed area; 0
    // without one. The state's frame (ContainerTop, ContainerHeight) is the area below the bar.
    int MenuBarInset() const;

    std::shared_ptr<ViewerInterface> Viewer() const { return m_viewer; }
    ViewerContentsUpdater* Updater() const;
    MenuHandlerTable& MenuHandlers() override { return m_menuHandlers; }

    // Edits the selected pictures with the step as one batch (asking for its settings when ask);
    // false without viewer, step or selection, or when cancelled.
    bool EditPictureWithTask(const std::shared_ptr<PicEditTask>& step, bool ask);
    // The window's function for a command of the table of editing commands (PicEditCommands),
    // bound to each row the folder window offers: its step for the selected picture files (the
    // member's index for an item array); false when there is no viewer or no step.
    bool RunEditCommand(const PicEditCommand& command, int index);

    // ---- Menu handlers (true when handled). File and edit.
    virtual bool _EditPaste_Action();
    virtual bool _EditSelectAll_Action();
    virtual bool _FileAddtoFavorite_Action();
    virtual bool _FileClose_Action();
    virtual bool _FileDelPick_Action();
    virtual bool _FileExchangeTo_Action(int index);
    virtual bool _FileExportHTML_Action();
    virtual bool _FileExportPic_Action();
    virtual bool _FileInFinder_Action();
    virtual bool _FileInfo_Action();
    virtual bool _FileLabelItem_Action(int index);
    virtual bool _FileNewFolder_Action();
    virtual bool _FileOpen_Action();
    virtual bool _FilePrintPic_Action();
    virtual bool _FilePrintWin_Action();
    virtual bool _FileQuickLook_Action();
    virtual bool _FileRoot_Action();
    virtual bool _FileTrash_Action();
    // Picture editing steps.
    virtual bool _MPicColorHSV_Action();
    virtual bool _MPicFilterEdit_Action();
    virtual bool _MPicFilterItem_Action(int index);
    virtual bool _MPicLastAction_Action();
    virtual bool _MPicPluginItem_Action(int index);
    virtual bool _MPicRefH_Action();
    virtual bool _MPicRefV_Action();
    virtual bool _MPicResize_Action();
    virtual bool _MPicRotateWithAngle_Action();
    virtual bool _MPicTurnL_Action();
    virtual bool _MPicTurnR_Action();
    // Other windows, view, moving and sorting.
    virtual bool _OptionRenamer_Action();
    virtual bool _SlideStart_Action();
    virtual bool _ViewBack_Action();
    virtual bool _ViewComputer_Action();
    virtual bool _ViewCustomiseToolBar_Action();
    virtual bool _ViewDesktop_Action();
    virtual bool _ViewFavoriteFolder_Action();
    virtual bool _ViewGoFolder_Action();
    virtual bool _ViewGoHome_Action();
    virtual bool _ViewPickupFolder_Action();
    virtual bool _ViewPrev_Action();
    virtual bool _ViewSideBar_Action();
    virtual bool _ViewSortBig_Action();
    virtual bool _ViewSortCDate_Action();
    virtual bool _ViewSortDir_Action();
    virtual bool _ViewSortExt_Action();
    virtual bool _ViewSortLabel_Action();
    virtual bool _ViewSortModfDate_Action();
    virtual bool _ViewSortName_Action();
    virtual bool _ViewSortRnd_Action();
    virtual bool _ViewSortSize_Action();
    virtual bool _ViewSortSmall_Action();
    virtual bool _WindowSetDef_Action();
    virtual bool _ViewToolbar_Action();
    virtual bool _EditSelectNone_Action();
    virtual bool _ViewGoTrash_Action();
    virtual bool _FileAddTab_Action();
    // Core Image filters (through EditPictureWithTask).
    virtual bool _MPicCICrystallize_Action();
    virtual bool _MPicCIBloom_Action();
    virtual bool _MPicCIColorControls_Action();
    virtual bool _MPicCIEdges_Action();
    virtual bool _MPicCIEdgeWork_Action();
    virtual bool _MPicCIExposureAdjust_Action();
    virtual bool _MPicCIGammaAdjust_Action();
    virtual bool _MPicCIGaussianBlur_Action();
    virtual bool _MPicCIGloom_Action();
    virtual bool _MPicCIKaleidoscope_Action();
    virtual bool _MPicCIMotionBlur_Action();
    virtual bool _MPicCINoiseReduction_Action();
    virtual bool _MPicCIPixellate_Action();
    virtual bool _MPicCIPointillize_Action();
    virtual bool _MPicCITriangleTitle_Action();
    virtual bool _MPicCIUnsharpMask_Action();
    virtual bool _MPicCIZoomBlur_Action();
    virtual bool _MPicCustomCIHSVAdjust_Action();

protected:
    // Creation hooks, run by Build in this order; the base makes nothing.
    virtual void Layout();
    virtual void CreateControls();
    virtual void AddMenuHandlers();

    // The window's events; the base does nothing and answers no (nullptr for the editor).
    virtual void Event_ViewerOpen(ViewerInterface& viewer);
    virtual bool Event_RequestViewCount(Coodinates::sSize& size);
    virtual bool Event_RequestViewRange(Coodinates::sRange& range);
    virtual void Event_ViewerStatusChanged(const ViewerWindowStatus& status);
    virtual void Event_ViewerRedrawRequired(const ViewerWindowStatus& status);
    // The picture view the Core Image filters preview in (the single-picture panel while shown).
    virtual KiriImgEditor* Event_RequestViewEditor();
    // The updater's PreviewsLanded: previews of cells in or near view arrived without a redraw.
    virtual void Event_PreviewsLanded();

    // Closing the window closes its viewer (unless the viewer closed it), then lets go of it.
    void closeEvent(QCloseEvent* event) override;
    // The frame goes into the viewer's state; a resize also refreshes the window.
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // A step of a live resize (Redraw) or its end, 150 ms after the last step (Redraw(true)).
    void RecordSize(bool resizeEnded);
    // Sorts by the key in the direction of "ViewSortBig"'s check mark.
    bool SortBy(int key);
    // Checks the chosen direction item and reverses the order shown.
    bool SortDirection(bool descending);
    // The editing command of the table by its item name (see RunEditCommand).
    bool RunEditCommand(const char* name, int index = -1);
    bool OpenFolderItem(const FolderItem& item, bool forMainView);

    std::shared_ptr<ViewerInterface> m_viewer;
    QPointer<ViewerContentsUpdater> m_updater;
    QTimer* m_resizeEnd = nullptr;
    MenuHandlerTable m_menuHandlers;
    bool m_closed = false;
    bool m_built = false;
};

namespace ViewerWindowFactory {
using Factory = std::function<ViewerBaseWindow*()>;
// A new, hidden, built window from the installed factory (a bare ViewerBaseWindow by default).
ViewerBaseWindow* MakeWindow();
// Installs a factory (an empty one restores the default) and answers the one it replaces.
Factory Install(Factory factory);
}  // namespace ViewerWindowFactory
