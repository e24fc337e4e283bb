#pragma once
// The controller of one folder window. It owns the window's whole state (ViewerWindowStatus:
// frame, bars, tabs, histories, pages), the window showing it (through the ViewerBaseWindow
// interface, made by ViewerWindowFactory) and, from the first PostTask on, a task manager of its
// own. Every change of what the window shows goes through it; after a change the caller (or the
// operation, where stated) calls Redraw, which hands the state to the window.
//
// Ownership: made only through New, which registers the viewer with FolderViewerMng (the
// registry holds it until Close). The window holds the viewer back until it closes; closing
// either side closes the other.
// Threads: main thread, except Redraw and Reflesh, which any thread may call: off the main
// thread they are handed over and coalesced (one hand-over waits at a time), and a viewer closed
// meanwhile ignores them. Open, OpenTab, Redraw, GetRange, GetViewCount and FocusAtNum never
// walk the folder's items.
// Failures: nothing is caught here; a failing call reaches its caller (OpenTab alone takes null).
#include "framework/Runtime.h"
#include <atomic>
#include <cstdint>
#include <memory>

#include <QPointer>

#include "foundation/Coodinates.h"
#include "foundation/KiriRange.h"
#include "framework/Dictionary.h"
#include "tasks/Task.h"
#include "style/ViewerCommands.h"
#include "viewers/ViewerBaseWindow.h"
#include "viewers/ViewerPictureKeeper.h"
#include "viewers/ViewerWindowStatus.h"

class TavraFolder;
using TavraFolderPtr = std::shared_ptr<TavraFolder>;
class TvFList;

class TaskMng;

class ViewerInterface : public ViewerCommands, public std::enable_shared_from_this<ViewerInterface>, public RuntimeCounted<ViewerInterface> {
    struct Passkey {};

public:
    // Logs the start, makes the state (one tab, one page without folder) and the window, binds
    // them, registers the viewer, logs the end. Opens no folder.
    static std::shared_ptr<ViewerInterface> New();
    explicit ViewerInterface(Passkey);
    ~ViewerInterface();
    ViewerInterface(const ViewerInterface&) = delete;
    ViewerInterface& operator=(const ViewerInterface&) = delete;

    // Shows the folder in the current tab (a new history page when the current page has one).
    // When Option XOR the new-window setting holds and the current folder exists, opens the
    // folder in a new window instead and answers false. Redraws the state.
    bool Open(const TavraFolderPtr& folder) override;
    // A new last tab, current, on the folder (the home folder for null). Redraws the state.
    bool OpenTab(const TavraFolderPtr& folder);
    // Removes the tab (negative: the current one) while more than one is open; redraws all.
    bool CloseTab(int32_t index);
    // One page back / forward in the current tab; both redraw all and answer false. A page whose
    // folder no longer exists gets a fresh, empty folder for its place, and the user is told.
    bool History_Back() override;
    bool History_Prev() override;
    void History_Enable(bool& canGoBack, bool& canGoForward) const override;

    // Changes the selection of the current folder by item number (from 1); see the source.
    bool SelectAtNum(int32_t number, bool extend, bool focus) override;
    // Moves the current page's first index so that the item shows; true when it moved. False,
    // changing nothing, when the window reports no columns.
    bool FocusAtNum(int32_t number);
    TvFList Selection() override;
    // The current page's folder; a fresh folder on no item when it has none.
    TavraFolderPtr Folder() const override;
    bool Update() override;

    // The state changed (and, with redrawRequired, the main panel must redraw its items).
    void Redraw(bool redrawRequired = false) override;
    // Replaces the window by a new one on the same state.
    void Reflesh();
    bool Show();
    // Unregisters, cancels the own tasks, closes the window; always true.
    bool Close();
    bool IsClosed() const;
    ViewerBaseWindow* ViewerWindow() const { return View.data(); }
    ViewerWindowStatusPtr Status() const { return _Status; }
    // The item numbers the main panel shows; StartPos 0, EndPos -1 without a window.
    KiriRange GetRange();
    // The main panel's columns (Width) and rows (Height); 0 by 0 without a window.
    Coodinates::sSize GetViewCount();
    // Queues the task on the viewer's own manager (1 thread, priority 5), made on first use.
    int32_t PostTask(const TaskPtr& task);
    // That manager, made on first use (for work that posts itself, e.g. a picture source's
    // decodes).
    std::shared_ptr<TaskMng> TaskManager();
    // The state's archive dictionary; with withTabs also the tabs.
    DictionaryPtr GetArchiveViewer(bool withTabs);
    // Restores the state from the dictionary, shows home on a page without folder, redraws;
    // false when the window is closed.
    bool SetArchiveViewer(const DictionaryPtr& archive);

    // The viewer commands the tool bar strip and the items' menu run, on this viewer
    // (ViewerOptionalFuncsInterface).
    void ViewerOFI_Open() override;
    void ViewerOFI_EditName(const TavraFilePtr& file, const QString& initialText) override;
    void ViewerOFI_ShowInFinder() override;
    void ViewerOFI_ShowRoot() override;
    bool ViewerOFI_TrashAll() override;
    bool ViewerOFI_DelFromPickup() override;
    bool ViewerOFI_CreateFolder(const QString& name) override;
    bool ViewerOFI_ExchangeTo(const QString& macType) override;
    void ViewerOFI_PrintSelection() override;
    void ViewerOFI_PrintTavraFolder() override;
    bool ViewerOFI_PasteImg() override;

    // For owners and tests.
    std::shared_ptr<TaskMng> Background() const { return m_background; }
    const ViewerPictureKeeper& PictureKeeper() const { return m_pictures; }

private:
    // After a move in the history: a page whose folder is gone gets a fresh one, with a message.
    void ReplaceGoneFolder();
    void RedrawOnMainThread(bool redrawRequired);
    void RefleshOnMainThread();
    // Runs the redraw requests handed over from other threads.
    void RunHandedOver();
    // Hands a request over to the main thread unless one is already on its way.
    void HandOver(int flags);
    void MakeWindow();

    ViewerWindowStatusPtr _Status;
    QPointer<ViewerBaseWindow> View;
    std::shared_ptr<TaskMng> m_background;
    ViewerPictureKeeper m_pictures;

    // Requests from other threads: bit 0 redraw, bit 1 redraw the items, bit 2 reflesh.
    std::atomic<int> m_handedOverFlags{0};
    std::atomic<bool> m_handOverPosted{false};
};

using ViewerInterfacePtr = std::shared_ptr<ViewerInterface>;
