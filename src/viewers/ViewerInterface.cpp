/*
 * Holds the state of one folder window and pushes it to the screen: tabs, history pages and the
 * shown folder live in _Status, the window itself in View. Commands change the current page first
 * and then call Redraw, which hands the whole status to the window. Redraw and Reflesh also accept
 * calls from other threads; these leave flags behind, and one posted message carries them out on
 * the main thread. View is null after Close and briefly during Reflesh, so each use of it is
 * preceded by a test.
 */
#include "viewers/ViewerInterface.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "foundation/LogMng.h"
#include "foundation/MainThread.h"
#include "foundation/ModMessage.h"
#include "framework/InputState.h"
#include "model/TavraFile.h"
#include "model/TavraFolder.h"
#include "model/TavraFolderMng.h"
#include "tasks/TaskMng.h"
#include "viewers/FolderViewerMng.h"

namespace {
const QString& viewerInterfaceSender() {
    static const QString sender = QStringLiteral("Viewer_Interface");
    return sender;
}
// Separate bits, so that waiting requests merge by OR: a plain redraw (1) and one with items (1 |
// 2 = 3) leave 3, and a single redraw serves both.
constexpr int kViewerHandOverRedraw = 1;
constexpr int kViewerHandOverItems = 2;
constexpr int kViewerHandOverReflesh = 4;
}  // namespace

std::shared_ptr<ViewerInterface> ViewerInterface::New() {
    LogMng::AddToLog(viewerInterfaceSender(), QStringLiteral("Open:Viewer初期化開始"));
    auto viewer = std::make_shared<ViewerInterface>(Passkey{});
    // Cannot move into the constructor: MakeWindow calls shared_from_this, which needs a
    // shared_ptr that already owns the viewer.
    viewer->MakeWindow();
    FolderViewerMng::ViewerMng_ViewerRegisterSelf(viewer);
    LogMng::AddToLog(viewerInterfaceSender(), QStringLiteral("Open:Viewer初期化完了"));
    return viewer;
}

ViewerInterface::ViewerInterface(Passkey) : _Status(ViewerWindowStatus::New()) {}

ViewerInterface::~ViewerInterface() = default;

void ViewerInterface::MakeWindow() {
    View = ViewerWindowFactory::MakeWindow();
    if (View) View->Init(shared_from_this());
}

// ---- Opening.

bool ViewerInterface::Open(const TavraFolderPtr& folder) {
    // A window that shows no folder yet (a new one) opens it itself: the keys are not asked then
    // (on X11 that is a question to the server, answered after all it was asked before).
    if (Folder()->Exists() &&
        InputState::Current().OptionKey() != FolderViewerMng::ViewerMng_ShouldOpenInNewWindow()) {
        // The key reverses the setting, as the test is true when exactly one of the two is on.
        // Setting on with the key up leads here, and so does setting off with the key down; both
        // on or both off stay in this window. False tells the caller that this window's page did
        // not change.
        FolderViewerMng::OpenNewFolderViewer(folder->GetFolderItem());
        return false;
    }
    const ViewerStatusStackPtr tab = _Status->StatusTable()->CrStack();
    // Only a page that already shows a folder gets a successor in the history; a blank page is
    // filled in place. The current page is fetched after this step, so the earlier page keeps its
    // folder.
    if (tab->CrStatus()->Folder) tab->NewStatus();
    const ViewerStatusPtr page = tab->CrStatus();
    page->Folder = folder;
    page->SetIconOf(folder, false);
    Redraw();
    return true;
}

bool ViewerInterface::OpenTab(const TavraFolderPtr& folder) {
    const ViewerStatusTablePtr table = _Status->StatusTable();
    table->InsertNewStack(true, -1);
    TavraFolderPtr shown = folder ? folder : TavraFolderMng::NewTavraFolderForMainView(FolderViewerMng::ViewerMng_HomeFolder());
    const ViewerStatusPtr page = table->CrStatus();
    // Must come before the next line, which moves the pointer out of shown.
    page->SetIconOf(shown, true);
    page->Folder = std::move(shown);
    Redraw();
    return true;
}

bool ViewerInterface::CloseTab(int32_t index) {
    const ViewerStatusTablePtr table = _Status->StatusTable();
    // The last tab stays. A negative index means the current tab: with three tabs, -1 removes the
    // current one, while 3 is refused.
    if (table->StackCount() <= 1 || index >= table->StackCount()) return false;
    table->RemoveStack(index < 0 ? table->CrIndex() : index);
    Redraw(true);
    return true;
}

bool ViewerInterface::History_Back() {
    _Status->StatusTable()->CrStack()->Back();
    ReplaceGoneFolder();
    Redraw(true);
    return false;
}

bool ViewerInterface::History_Prev() {
    _Status->StatusTable()->CrStack()->Prev();
    ReplaceGoneFolder();
    Redraw(true);
    return false;
}

void ViewerInterface::ReplaceGoneFolder() {
    const ViewerStatusPtr page = _Status->StatusTable()->CrStack()->CrStatus();
    if (!page || !page->Folder || page->Folder->Exists()) return;
    // The page's folder was deleted or moved since it was shown: its remembered items are not
    // shown as if it were still there.
    const FolderItem item = page->Folder->GetFolderItem();
    // Name and item are read before the page gets its new folder object, because the message
    // speaks of the old one.
    const QString name = page->Folder->DisplayName();
    LogMng::AddToLog(viewerInterfaceSender(), QStringLiteral("History:フォルダが見つかりません:") + item.NativePath());
    page->Folder = TavraFolderMng::NewTavraFolderForMainView(item);
    ModMessage::Msg_ShowMessage(QStringLiteral("フォルダが見つかりません"),
                                QStringLiteral("「") + name + QStringLiteral("」は削除されたか移動されたため、その内容は表示できません。"),
                                QStringLiteral("OK"), QString(), 2);
}

void ViewerInterface::History_Enable(bool& canGoBack, bool& canGoForward) const {
    const ViewerStatusStackPtr tab = _Status->StatusTable()->CrStack();
    canGoBack = tab->IsEnableBack();
    canGoForward = tab->IsEnablePrev();
}

// ---- Selection and focus.

// A plain click on an unselected item selects it alone, an extending click toggles it, and a
// click on no item (-1 or out of range) clears the selection unless it extends.
bool ViewerInterface::SelectAtNum(int32_t number, bool extend, bool focus) {
    const TavraFolderPtr folder = Folder();
    const TavraFilePtr item = folder->GetContentsAtNum(number);
    const bool selected = item && item->IsSelected();
    bool changed = false;
    // A plain click on an already selected item enters none of the branches: a selection of
    // several items stays whole and the result is false.
    if (!extend && !selected) {
        folder->SelectNone();
        changed = true;
    }
    if (item && !selected) {
        folder->SetSelect(number, true);
        if (focus) FocusAtNum(number);
        changed = true;
    } else if (item && selected && extend) {
        folder->SetSelect(number, false);
        changed = true;
    }
    return changed;
}

// Scrolls just far enough to bring the item's row into view, by setting the page's FirstIndex. It
// asks for no redraw itself; true means that FirstIndex was set.
bool ViewerInterface::FocusAtNum(int32_t number) {
    const KiriRange range = GetRange();
    const Coodinates::sSize size = GetViewCount();
    const int32_t columns = size.Width;
    const int32_t rows = size.Height;
    // A window that reports no columns gives no row to move to.
    if (columns <= 0) return false;
    const ViewerStatusPtr page = _Status->GetStatus();
    if (!page) return false;
    // Item numbers start at 1, rows at 0. With 4 columns, item 8 gives ceil(2.0) - 1 = 1 and item
    // 9 gives ceil(2.25) - 1 = 2.
    const auto row = int32_t(std::ceil(double(number) / double(columns)) - 1.0);
    // The lower bound is applied last, so an empty folder, whose upper bound is -1, yields 0.
    const auto between = [](int64_t v, int32_t low, int32_t high) {
        return int32_t(std::max<int64_t>(std::min<int64_t>(v, high), low));
    };
    if (number < range.StartPos) {
        page->FirstIndex = between(int64_t(row) * columns, 0, Folder()->Count() - 1);
        return true;
    }
    if (number > range.EndPos) {
        // Places the item's row at the bottom. With 4 columns and 3 rows, item 22 is in row 5, so
        // FirstIndex becomes (5 - 3 + 1) * 4 = 12 and rows 3 to 5 show.
        page->FirstIndex = between((int64_t(row) - rows + 1) * columns, 0, Folder()->Count() - 1);
        return true;
    }
    return false;
}

TvFList ViewerInterface::Selection() { return Folder()->Selection(); }

TavraFolderPtr ViewerInterface::Folder() const { return _Status->GetFolder(); }

bool ViewerInterface::Update() { return Folder()->Update(); }

// ---- The window.

void ViewerInterface::Redraw(bool redrawRequired) {
    if (!MainThread::IsMainThread()) {
        HandOver(kViewerHandOverRedraw | (redrawRequired ? kViewerHandOverItems : 0));
        return;
    }
    RedrawOnMainThread(redrawRequired);
}

void ViewerInterface::RedrawOnMainThread(bool redrawRequired) {
    if (!View || View->IsClosed()) return;
    if (const ViewerStatusPtr page = _Status->GetStatus()) m_pictures.Shown(page->Folder);
    View->ViewerStatusChanged(_Status);
    // View is tested again because the call before it runs window code, which may have closed the
    // window.
    if (redrawRequired && View) View->ViewerRedrawRequired(_Status);
}

void ViewerInterface::HandOver(int flags) {
    // The flags are set before the posted mark is tested. In the other order, a message already
    // under way could take the flags too early and this request would be lost.
    m_handedOverFlags.fetch_or(flags);
    if (m_handOverPosted.exchange(true)) return;
    MainThread::Post([weak = weak_from_this()] {
        if (const std::shared_ptr<ViewerInterface> viewer = weak.lock()) viewer->RunHandedOver();
    });
}

void ViewerInterface::RunHandedOver() {
    // Cleared before the flags are taken: a request made after this point posts again.
    m_handOverPosted.store(false);
    const int flags = m_handedOverFlags.exchange(0);
    // The window is replaced first, so that a redraw requested along with it reaches the new
    // window.
    if (flags & kViewerHandOverReflesh) RefleshOnMainThread();
    if (flags & kViewerHandOverRedraw) RedrawOnMainThread((flags & kViewerHandOverItems) != 0);
}

void ViewerInterface::Reflesh() {
    if (!MainThread::IsMainThread()) {
        HandOver(kViewerHandOverReflesh);
        return;
    }
    RefleshOnMainThread();
}

void ViewerInterface::RefleshOnMainThread() {
    if (!View || View->IsClosed()) return;
    QPointer<ViewerBaseWindow> old = std::exchange(View, nullptr);
    old->hide();
    // View is already null: the old window's close handling finds no window to close and leaves
    // this viewer registered.
    old->close();
    // The new window is bound to this same viewer, so tabs and history carry over through _Status.
    MakeWindow();
    RedrawOnMainThread(true);
}

bool ViewerInterface::Show() {
    if (View) View->show();
    return false;
}

bool ViewerInterface::Close() {
    // View is emptied first, so a nested call from the window's own close handling returns at the
    // null test below.
    QPointer<ViewerBaseWindow> view = std::exchange(View, nullptr);
    if (!view) return true;
    // Keeps this viewer alive while it leaves the registry that may hold the last reference.
    const std::shared_ptr<ViewerInterface> self = shared_from_this();
    FolderViewerMng::ViewerMng_UnRegisterViewerSelf(this);
    if (m_background) {
        m_background->CancelAllTask();
        m_background.reset();
    }
    if (!view->IsClosed()) view->close();
    return true;
}

bool ViewerInterface::IsClosed() const { return !View || View->IsClosed(); }

KiriRange ViewerInterface::GetRange() {
    if (!View) return KiriRange(Coodinates::sRange{});
    return KiriRange(View->RequestViewRange());
}

Coodinates::sSize ViewerInterface::GetViewCount() {
    if (!View) return {};
    return View->RequestViewCount();
}

int32_t ViewerInterface::PostTask(const TaskPtr& task) {
    if (const std::shared_ptr<TaskMng> manager = TaskManager()) manager->AddTask(task);
    return 0;
}

std::shared_ptr<TaskMng> ViewerInterface::TaskManager() {
    // Made on first use with one worker, so the tasks posted here run one at a time, at priority
    // 5.
    if (!m_background) m_background = TaskMng::Create(1, 5);
    return m_background;
}

// ---- Archive.

DictionaryPtr ViewerInterface::GetArchiveViewer(bool withTabs) { return _Status->ArchiveAsDict(withTabs); }

bool ViewerInterface::SetArchiveViewer(const DictionaryPtr& archive) {
    _Status->InitWithArchiveDict(archive);
    if (const ViewerStatusPtr page = _Status->GetStatus(); page && !page->Folder)
        page->Folder = TavraFolderMng::NewTavraFolderForMainView(FolderViewerMng::ViewerMng_HomeFolder());
    // False means only that no open window could be redrawn; the archive has been loaded into
    // _Status all the same.
    if (!View || View->IsClosed()) return false;
    Redraw();
    return true;
}
