// Scrolling, keys, the wheel, the answers about what is in view and the edit commands of the
// folder window. None of them moves the panel or the scroll bar itself: they change the current
// page's FirstIndex and ask the viewer to redraw, and the refresh brings both into line.
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextEdit>

#include <algorithm>
#include <exception>

#include "controls/KeyText.h"
#include "folderwindow/FolderWindowKeyFilter.h"
#include "folderwindow/FolderWindowPanelKeys.h"
#include "folderwindow/FolderWindowScroll.h"
#include "folderwindow/WinTabFolderView.h"
#include "foundation/ErrMng.h"
#include "framework/Exceptions.h"
#include "controls/KiriImgEditor.h"
#include "model/TavraFolder.h"
#include "panels/TavraFileViewPanel.h"
#include "panels/TavraPanelBaseIF.h"
#include "panels/TavraSingleViewPanel.h"
#include "style/FolderViewerToolBar.h"
#include "viewers/FolderViewerSpotlightInput.h"
#include "viewers/ViewerInterface.h"

namespace {
// Turns scroll bar, wheel and key input into changes of the current page or calls on the shown
// panel, and answers the viewer's questions about what is in view. Scroll positions are converted
// between rows and item indexes with the panel's column count. Event_ViewerOpen first hands the
// viewer to the panels, tool bar and search field. The edit commands then branch on whether the
// page shows a single picture. Exceptions from scrolling, the wheel and key presses are logged and
// go no further.
const QString kInputLogSender = QStringLiteral("WinTabFolderView");

// Builds the log text from the handler's name and, when known, the error. A null exception, passed
// by the catch-all branches, fails both tests and leaves just the name, such as
// "ERROR@Event_KeyDown". RuntimeException is tried first so that its own message is used in place
// of what().
QString InputFailure(const char* where, const std::exception* e) {
    QString text = QStringLiteral("ERROR@") + QString::fromLatin1(where);
    if (const auto* runtime = dynamic_cast<const RuntimeException*>(e))
        text += QStringLiteral(" : ") + runtime->Message();
    else if (e)
        text += QStringLiteral(" : ") + QString::fromUtf8(e->what());
    return text;
}

// Controls that take typing themselves: a key they leave is not meant for the panel.
bool InputTakesTyping(const QWidget* widget) {
    // qobject_cast gives null for a null widget, so a window with no focused control counts as not
    // typing and its keys go to the panel. Subclasses match too, so list and tree controls keep
    // their keys.
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QAbstractItemView*>(widget) ||
           qobject_cast<const QAbstractSpinBox*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
           qobject_cast<const QPlainTextEdit*>(widget);
}

}  // namespace

// Null if any link from viewer to page is absent, so callers test one result. A non-null page also
// means that Viewer() was set, which the scroll and wheel handlers rely on when they ask for the
// redraw.
ViewerStatusPtr WinTabFolderView::InputCurrentPage() const {
    const std::shared_ptr<ViewerInterface> viewer = Viewer();
    if (!viewer || !viewer->Status() || !viewer->Status()->StatusTable()) return nullptr;
    return viewer->Status()->StatusTable()->CrStatus();
}

void WinTabFolderView::MScrollY_ValueChanged(QScrollBar* bar) {
    try {
        const ViewerStatusPtr page = InputCurrentPage();
        if (!page || !bar) return;
        // At least one column is assumed: with zero, the product below would send every bar
        // position to item 0.
        const int32_t columns = std::max<int32_t>(1, GetMainPanel(*page)->GetXCount());
        // The refresh sets the bar from the page; finding them equal keeps that from looping.
        if (FolderWindowScroll::RowOf(page->FirstIndex, columns) == bar->value()) return;
        // The bar counts rows while the page counts items. With 5 columns, bar value 3 makes item
        // 15 the first one, so the view starts at the beginning of a row.
        page->FirstIndex = bar->value() * columns;
        Viewer()->Redraw();
    } catch (const std::exception& e) {
        ErrMng::LogError(kInputLogSender, InputFailure("MScrollY_ValueChanged", &e));
    } catch (...) {
        ErrMng::LogError(kInputLogSender, InputFailure("MScrollY_ValueChanged", nullptr));
    }
}

// Scrolls the page by the vertical delta; the pointer's position and the horizontal delta play no
// part. The answer is true even without a page, with a zero delta or after a logged failure. A
// page without a folder counts as having 0 items.
bool WinTabFolderView::Event_MouseWheel(int32_t, int32_t, int32_t, int32_t deltaY) {
    try {
        const ViewerStatusPtr page = InputCurrentPage();
        if (!page || deltaY == 0) return true;
        TavraPanelBaseIF* panel = GetMainPanel(*page);
        const int32_t count = page->Folder ? page->Folder->Count() : 0;
        page->FirstIndex = FolderWindowScroll::WheelFirstIndex(page->FirstIndex, deltaY, count, panel->GetXCount(),
                                                               panel->GetYCount());
        Viewer()->Redraw();
    } catch (const std::exception& e) {
        ErrMng::LogError(kInputLogSender, InputFailure("Event_MouseWheel", &e));
    } catch (...) {
        ErrMng::LogError(kInputLogSender, InputFailure("Event_MouseWheel", nullptr));
    }
    return true;
}

// Passes the key to whichever main panel is shown. The null argument selects the pointer overload
// of GetMainPanel, which leaves visibility alone. The action refers to the caller's key string, so
// it is valid only during this call.
bool WinTabFolderView::Event_KeyDown(const QString& key) {
    TavraPanelBaseIF* panel = MPanelM() ? GetMainPanel(nullptr) : nullptr;
    if (!panel) return true;
    // The panel's answer does not matter: the key counts as handled either way.
    FolderWindowKeyFilter::Pass(key, [panel, &key]() { panel->PostKeyEvent(key); });
    return true;
}

void WinTabFolderView::keyPressEvent(QKeyEvent* event) {
    // Keys of the main panels end at the panels (FolderWindowPanelKeys); those of a control that
    // takes typing are its own.
    const QString key = FrameworkKeyText(*event);
    // Key events without a key text go to the base class as well, since the panel is addressed by
    // text.
    if (key.isEmpty() || InputTakesTyping(focusWidget())) {
        ViewerBaseWindow::keyPressEvent(event);
        return;
    }
    try {
        Event_KeyDown(key);
    } catch (const std::exception& e) {
        ErrMng::LogError(kInputLogSender, InputFailure("Event_KeyDown", &e));
    } catch (...) {
        ErrMng::LogError(kInputLogSender, InputFailure("Event_KeyDown", nullptr));
    }
    // Accepted even after a logged failure, so that Qt does not offer the same key to a parent
    // widget.
    event->accept();
}

// On false the range is left as the caller passed it. The MPanelM test covers calls that come
// before the controls exist.
bool WinTabFolderView::Event_RequestViewRange(Coodinates::sRange& range) {
    TavraPanelBaseIF* panel = MPanelM() ? GetMainPanel(nullptr) : nullptr;
    if (!panel) return false;
    range = panel->ViewRange();
    return true;
}

// The size is in cells, not pixels: columns as width and rows as height.
bool WinTabFolderView::Event_RequestViewCount(Coodinates::sSize& size) {
    TavraPanelBaseIF* panel = MPanelM() ? GetMainPanel(nullptr) : nullptr;
    if (!panel) return false;
    size.Width = panel->GetXCount();
    size.Height = panel->GetYCount();
    return true;
}

void WinTabFolderView::Event_ViewerRedrawRequired(const ViewerWindowStatus&) {
    if (TavraPanelBaseIF* panel = MPanelM() ? GetMainPanel(nullptr) : nullptr) panel->Redraw();
}

// Null when the shown panel is not an image editor, as well as before the controls exist.
KiriImgEditor* WinTabFolderView::Event_RequestViewEditor() {
    TavraPanelBaseIF* panel = MPanelM() ? GetMainPanel(nullptr) : nullptr;
    return panel ? dynamic_cast<KiriImgEditor*>(panel) : nullptr;
}

void WinTabFolderView::Event_PreviewsLanded() {
    TavraFileViewPanel* grid = MPanelM();
    // isVisible is also false while the window itself is hidden, so no cells are prepared then.
    if (grid && grid->isVisible()) grid->PrepareCellsNearView();
}

void WinTabFolderView::Event_ViewerOpen(ViewerInterface& viewer) {
    std::shared_ptr<ViewerInterface> self = Viewer();
    // The panels are given a shared pointer, not the bare reference. If the window is bound to no
    // viewer, or to a different one, the pointer comes from the viewer being opened.
    if (!self || self.get() != &viewer) self = viewer.shared_from_this();
    if (!MPanelM()) return;
    // Made at the first open and reused later; as a child of the window it is deleted with it.
    if (!m_inputPanelKeys) m_inputPanelKeys = new FolderWindowPanelKeys(this);
    m_inputPanelKeys->Watch(MPanelM());
    m_inputPanelKeys->Watch(MPanelS());
    MPanelS()->SetViewerSelfInterface(self);
    MPanelM()->SetViewerSelfInterface(self);
    MToolbar()->SetInterface(self);
    EFSpotlightInput()->SetInterface(self);
    ShowMember();
}

// Decides for the three edit commands whether they act on a picture. No viewer, no page or a page
// in grid mode all give null.
TavraSingleViewPanel* WinTabFolderView::InputSinglePanelShown() const {
    const std::shared_ptr<ViewerInterface> viewer = Viewer();
    if (!viewer || !viewer->Status()) return nullptr;
    const ViewerStatusPtr page = viewer->Status()->GetStatus();
    if (!page || !page->SingleView) return nullptr;
    return MPanelS();
}

// The single picture selects within the picture; the grid (whose own handler passes) selects
// among the folder's items, as every folder viewer does.
bool WinTabFolderView::_EditSelectAll_Action() {
    TavraSingleViewPanel* panel = InputSinglePanelShown();
    if (!panel) return ViewerBaseWindow::_EditSelectAll_Action();
    panel->SelectAll();
    // The cast chooses KiriImgView's Redraw, which takes an argument, over the Redraw without one
    // that TavraPanelBaseIF offers.
    static_cast<KiriImgView*>(panel)->Redraw(nullptr);
    return true;
}

bool WinTabFolderView::_EditSelectNone_Action() {
    TavraSingleViewPanel* panel = InputSinglePanelShown();
    if (!panel) return ViewerBaseWindow::_EditSelectNone_Action();
    panel->SelectNone();
    static_cast<KiriImgView*>(panel)->Redraw(nullptr);
    return true;
}

// Copies the selected part, or the whole image when there is no selection. In the grid it returns
// false and leaves the clipboard alone. In single view it returns true even if no picture is
// available, and the clipboard then keeps its content.
bool WinTabFolderView::_EditCopy_Action() {
    TavraSingleViewPanel* panel = InputSinglePanelShown();
    if (!panel) return false;
    PicturePtr picture = panel->SelectionImage();
    if (!picture) picture = panel->Image();
    if (picture) {
        if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setImage(picture->Image());
    }
    return true;
}
