/*
 * Builds the folder window's controls from rectangles designed in window coordinates and registers
 * them by name in m_members, where the typed accessors look them up. _CreateControls0 makes the
 * surface first, then the controls, with the toolbar and sidebar groups built by their own
 * methods, and binds them at the end. The window's event filter keeps right-locked children at
 * their distance when a parent is resized, and also notices the first exposure. Work that should
 * not delay the first frame waits in m_afterFirstFrame until then and runs from the event loop.
 */
#include "folderwindow/WinTabFolderView.h"

#include <QEvent>
#include <QLabel>
#include <QScrollBar>
#include <QShowEvent>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include <utility>

#include "controls/CachedScrollBar.h"
#include "controls/RoundedEditFieldBG.h"
#include "model/ProjectPictures.h"
#include "folderwindow/FolderViewerSep.h"
#include "folderwindow/FolderWindowPicButtons.h"
#include "folderwindow/WinTabFolderGridPanel.h"
#include "folderwindow/WinTabFolderTabBar.h"
#include "folderwindow/WinTabFolderViewSurface.h"
#include "folderwindow/WinTabFolderViewTimer.h"
#include "panels/FolderViewerDirTree.h"
#include "panels/SideFilePreview.h"
#include "panels/TavraFileViewPanel.h"
#include "panels/TavraFolderListbox.h"
#include "panels/TavraSingleViewPanel.h"
#include "style/FolderViewerItemContext.h"
#include "style/FolderViewerToolBar.h"
#include "commands/ScriptService.h"
#include "viewers/FolderViewerSpotlightInput.h"
#include "commands/Menu.h"

WinTabFolderView::WinTabFolderView(QWidget* parent) : ViewerBaseWindow(parent) {}

WinTabFolderView::~WinTabFolderView() = default;

void WinTabFolderView::InstallFactory() {
    // The window is made without a parent, so Qt's parent ownership does not delete it.
    ViewerWindowFactory::Install([]() -> ViewerBaseWindow* { return new WinTabFolderView(); });
}

// The button pictures are the four CreateToolbarControls asks for: the grid button starts down
// (Multi2) and the single-picture button up (Single). A changed starting state needs a changed
// list.
void WinTabFolderView::ReadPicturesAhead() {
    ProjectPictures::ReadAhead({ProjectPicture::RoundedEditField_PicLeft, ProjectPicture::RoundedEditField_PicLeftMask,
                                ProjectPicture::RoundedEditField_PicMid, ProjectPicture::RoundedEditField_PicMidMask,
                                ProjectPicture::RoundedEditField_PicRight, ProjectPicture::RoundedEditField_PicRightMask,
                                ProjectPicture::PicButtonBack, ProjectPicture::PicButtonPrev,
                                ProjectPicture::PicButtonMulti2, ProjectPicture::PicButtonSingle});
}

void WinTabFolderView::Layout() {
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("タヴラ"));
    setMinimumSize(480, 300);
    setMaximumSize(32000, 32000);
    // The designed rectangles refer to this size: the tab bar is 573 wide and the grid ends at 78
    // + 392 = 470.
    resize(573, 470);
    setVisible(false);
}

void WinTabFolderView::CreateControls() { _CreateControls0(); }

// An unknown name finds a default entry and gives null. The accessors cast the result unchecked,
// so a name and its type must agree with what was inserted.
QObject* WinTabFolderView::Member(const char* name) const {
    return m_members.value(QString::fromLatin1(name)).data();
}

// Takes a control made without a parent, gives it to its parent and registers it. Visibility comes
// after setParent, since changing the parent hides a widget.
void WinTabFolderView::AddMember(QWidget* control, const char* name, QWidget* parent, const QRect& designed,
                                 bool visible) {
    control->setObjectName(QString::fromLatin1(name));
    control->setParent(parent);
    // Designed rectangles are in window coordinates; Qt places a child in its parent's.
    QPoint origin;
    // EFSpotlightInput sits in the field background at (420, 9), itself in the toolbar at (0, 0),
    // so its designed (470, 16) becomes (50, 7). The surface and the window add nothing.
    for (QWidget* up = parent; up && up != m_surface && up != this; up = up->parentWidget())
        origin += up->property("tavraDesignedPos").toPoint();
    // Kept for the loop above when this control becomes a parent itself, so a parent must be added
    // before its children.
    control->setProperty("tavraDesignedPos", designed.topLeft());
    control->setGeometry(designed.translated(-origin));
    control->setVisible(visible);
    m_members.insert(control->objectName(), control);
}

// Measures the gap from the current geometry, so it must follow AddMember. StaticText3 covers 465
// to 508 in the 573 wide toolbar: 573 - 508 - 1 = 64. QRect's right edge is the last pixel inside,
// hence the 1.
void WinTabFolderView::LockRight(QWidget* control, bool stretch) {
    QWidget* parent = control->parentWidget();
    if (!parent) return;
    m_rightLocks.push_back({control, parent->width() - control->geometry().right() - 1, stretch});
    parent->installEventFilter(this);
}

// Called when a watched parent changes its width. A lock whose control is null or sits in another
// parent is passed over.
void WinTabFolderView::FollowParentWidth(QWidget* parent) {
    for (const RightLock& lock : m_rightLocks) {
        if (!lock.control || lock.control->parentWidget() != parent) continue;
        QRect rect = lock.control->geometry();
        const int right = parent->width() - lock.rightGap - 1;
        // Stretching keeps the left edge and changes the width; otherwise the width stays and the
        // control moves. In a toolbar 800 wide StaticText3 ends at 800 - 64 - 1 = 735 and so
        // starts at 692.
        if (lock.stretch)
            rect.setRight(right);
        else
            rect.moveRight(right);
        if (rect != lock.control->geometry()) lock.control->setGeometry(rect);
    }
}

namespace {
// The font is sized in pixels like the designed rectangles, so the text does not outgrow them at
// another font resolution. The fixed black keeps a dark system palette from changing it.
QLabel* WinTabFolderLabel(const QString& text) {
    auto* label = new QLabel(text);
    QFont font = label->font();
    font.setPixelSize(10);
    label->setFont(font);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setAutoFillBackground(false);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(palette);
    return label;
}

// A sticky button keeps its checked state after the click. Without a focus policy of its own, a
// click leaves the key focus where it was.
QToolButton* WinTabFolderBevel(const QIcon& icon, bool sticky) {
    auto* button = new QToolButton();
    button->setIcon(icon);
    button->setIconSize(QSize(18, 18));
    button->setAutoRaise(false);
    button->setFocusPolicy(Qt::NoFocus);
    button->setCheckable(sticky);
    QFont font = button->font();
    font.setPixelSize(12);
    button->setFont(font);
    return button;
}
}  // namespace

void WinTabFolderView::_CreateControls0() {
    // On a later call the surface, its layout and the menu bar stay, while the controls are made
    // anew and their names in m_members lead to the new ones.
    const bool first = !m_surface;
    if (first) {
        m_surface = new WinTabFolderViewSurface(this);
        auto* frame = new QVBoxLayout(this);
        frame->setContentsMargins(0, 0, 0, 0);
        frame->setSpacing(0);
        frame->addWidget(m_surface);
    }
    QWidget* window = m_surface;
    // The layout sizes the surface only once it is activated, so the surface takes the window's
    // size by hand for now.
    window->resize(size());

    auto* panelM = new WinTabFolderGridPanel();
    // Qt then does not erase the background before a paint, so the panel has to cover its whole
    // area itself.
    panelM->setAttribute(Qt::WA_OpaquePaintEvent, true);
    panelM->setFocusPolicy(Qt::StrongFocus);
    AddMember(panelM, "MPanelM", window, QRect(150, 78, 399, 392), false);

    auto* scrollY = new CachedScrollBar(Qt::Vertical);
    scrollY->setRange(0, 100);
    scrollY->setValue(0);
    scrollY->setSingleStep(1);
    scrollY->setPageStep(20);
    scrollY->setTracking(true);
    scrollY->setFocusPolicy(Qt::StrongFocus);
    AddMember(scrollY, "MScrollY", window, QRect(557, 78, 16, 377), false);

    auto* tabbar = new WinTabFolderTabBar();
    tabbar->BackgroundColor = Color::FromUInt32(0xEEEEEE);
    tabbar->setAttribute(Qt::WA_OpaquePaintEvent, true);
    tabbar->setFocusPolicy(Qt::NoFocus);
    AddMember(tabbar, "MTabbar", window, QRect(0, 58, 573, 20), false);

    CreateToolbarControls();

    auto* timer = new WinTabFolderViewTimer(this);
    timer->setObjectName(QStringLiteral("TimerContInitChecker"));
    timer->setSingleShot(true);
    timer->setInterval(2000);
    // AddMember takes widgets only, so the timer is registered by hand under the name its accessor
    // uses.
    m_members.insert(timer->objectName(), timer);

    auto* context = new FolderViewerItemContext(this);
    context->setObjectName(QStringLiteral("PanelContextMenu"));
    m_members.insert(context->objectName(), context);

    CreateSidebarControls();

    auto* panelS = new TavraSingleViewPanel();
    panelS->BackgroundColor = Color::FromUInt32(0x808080);
    panelS->GuideColor = Color::FromUInt32(0xDDDDDD);
    panelS->GuideX = -1;
    panelS->GuideY = -1;
    panelS->SetShowGuideAlways(false);
    panelS->setFocusPolicy(Qt::StrongFocus);
    // The designed top, 492, lies below the 470 high window, so the panel needs a new geometry
    // before it can be seen at that size.
    AddMember(panelS, "MPanelS", window, QRect(0, 492, 192, 273), false);

    // Marked visible, but it covers rows -55 to -33, above the surface's top edge, so Qt clips it
    // away.
    AddMember(WinTabFolderLabel(QStringLiteral("進む")), "StaticText2", window, QRect(137, -55, 44, 23), true);
    // Last: the bar's own icon (its extension button's) is the first picture Qt reads by its file's
    // name, which waits for the image plug-ins the application loads beside (AppQApplication).
    if (first) AttachMenuBar(this);

    BindControls();
    // Started last, so that the single run of 2000 ms does not include the time spent building and
    // binding.
    timer->start();
}

void WinTabFolderView::CreateToolbarControls() {
    auto* toolbar = new FolderViewerToolBar();
    toolbar->EnableToAppend = false;
    toolbar->EnableToremove = false;
    toolbar->EnableToArrange = false;
    // The store's items (made with their icons, then drawn) join after the window's first frame.
    toolbar->AttachStoreAtOpen = false;
    toolbar->setFocusPolicy(Qt::NoFocus);
    // The service is asked for at each click, not kept from now. With the toolbar as context the
    // connection ends with it.
    connect(toolbar, &ToolBarView::ScriptSelected, toolbar,
            [](const FolderItem& document) { ScriptService::Current()->RunToolBarScript(document); });
    // The toolbar starts hidden; children added as visible below appear when it is shown.
    AddMember(toolbar, "MToolbar", m_surface, QRect(0, 0, 573, 58), false);

    QLabel* search = WinTabFolderLabel(QStringLiteral("検索"));
    AddMember(search, "StaticText3", toolbar, QRect(465, 32, 44, 23), true);
    LockRight(search, false);

    auto* fieldBG = new RoundedEditField::FieldBG();
    fieldBG->setFocusPolicy(Qt::NoFocus);
    AddMember(fieldBG, "SpotlightEFBG", toolbar, QRect(420, 9, 134, 24), true);
    LockRight(fieldBG, false);

    auto* input = new FolderViewerSpotlightInput();
    input->setText(QString());
    input->setPlaceholderText(QString());
    input->setFrame(false);
    input->setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette palette = input->palette();
    palette.setColor(QPalette::Text, Qt::black);
    palette.setColor(QPalette::Base, QColor(0xFF, 0xFF, 0xFF));
    input->setPalette(palette);
    // The background places the field and locks it to its own four sides when it opens (SetEF);
    // a second lock here would pull the field off the background's text area.
    AddMember(input, "EFSpotlightInput", fieldBG, QRect(470, 16, 53, 16), true);

    auto* back = WinTabFolderBevel(FolderWindowPicButtons::PicButtonBack(), false);
    // Back covers 135 to 159 and MPrev begins at 159, so the two share one pixel column. The view
    // buttons at 196 and 220 do the same.
    AddMember(back, "MBack", toolbar, QRect(135, 8, 25, 25), true);
    back->setEnabled(false);
    auto* prev = WinTabFolderBevel(FolderWindowPicButtons::PicButtonPrev(), false);
    AddMember(prev, "MPrev", toolbar, QRect(159, 8, 25, 25), true);
    prev->setEnabled(false);
    AddMember(WinTabFolderLabel(QStringLiteral("戻る")), "StaticText1", toolbar, QRect(135, 34, 49, 23), true);

    auto* iconSize = new QSlider(Qt::Horizontal);
    // The range comes before the value: a new slider goes from 0 to 99 and would cut 100 down to
    // 99.
    iconSize->setRange(24, 512);
    iconSize->setValue(100);
    iconSize->setSingleStep(1);
    iconSize->setPageStep(20);
    iconSize->setTracking(true);
    iconSize->setTickPosition(QSlider::NoTicks);
    iconSize->setFocusPolicy(Qt::NoFocus);
    AddMember(iconSize, "MIconSize", toolbar, QRect(18, 13, 100, 16), true);
    // The text repeats the slider's starting value by hand, since the controls are bound only
    // later. Change both together.
    AddMember(WinTabFolderLabel(QStringLiteral("表示サイズ : 100")), "STSize", toolbar, QRect(18, 34, 100, 20), true);

    // Icon and checked state are set to match: the grid button down, the single-picture button up.
    // No button group joins them here, so a change of view has to update both.
    auto* modeM = WinTabFolderBevel(FolderWindowPicButtons::PicButtonMulti2(), true);
    modeM->setChecked(true);
    AddMember(modeM, "BBViewModeM", toolbar, QRect(196, 8, 25, 25), true);
    AddMember(WinTabFolderLabel(QStringLiteral("表示")), "StaticText21", toolbar, QRect(196, 34, 44, 23), true);
    auto* modeS = WinTabFolderBevel(FolderWindowPicButtons::PicButtonSingle(), true);
    modeS->setChecked(false);
    AddMember(modeS, "BBViewModeS", toolbar, QRect(220, 8, 25, 25), true);
}

void WinTabFolderView::CreateSidebarControls() {
    auto* sidebar = new QWidget();
    sidebar->setAutoFillBackground(true);
    sidebar->setFocusPolicy(Qt::NoFocus);
    // The children are placed relative to (0, 90): the preview's top 307 becomes 217, and 217 +
    // 163 = 380 meets the sidebar's lower edge.
    AddMember(sidebar, "MSidebar", m_surface, QRect(0, 90, 125, 380), false);

    auto* previewM = new SideFilePreview();
    previewM->setFocusPolicy(Qt::NoFocus);
    AddMember(previewM, "MPreviewM", sidebar, QRect(0, 307, 125, 163), true);
    LockRight(previewM, true);

    auto* sepV = new FolderViewerSep();
    sepV->ShouldMoveWindow = false;
    sepV->IsLockX = false;
    sepV->IsLockY = false;
    // The same 32000 as the window's maximum size in Layout.
    sepV->DragMaxX = 32000;
    sepV->DragMaxY = 32000;
    sepV->setFocusPolicy(Qt::NoFocus);
    AddMember(sepV, "MSidebarSepV", sidebar, QRect(-1, 283, 127, 12), true);
    // From -1 and 127 wide, the bar ends at 125, one past the sidebar's last column. The gap is
    // 125 - 125 - 1 = -1, so it still sticks out by one pixel after a resize.
    LockRight(sepV, true);

    auto* dirList = new FolderViewerDirTree();
    dirList->setHeaderHidden(true);
    dirList->setFrameShape(QFrame::NoFrame);
    dirList->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    dirList->setSelectionMode(QAbstractItemView::SingleSelection);
    dirList->setDragEnabled(false);
    dirList->SpringDelayMillSec = 1000;
    AddMember(dirList, "MDirList", sidebar, QRect(0, 90, 126, 177), true);
    LockRight(dirList, true);

    auto* previewS = new TavraFolderListbox();
    previewS->setFrameShape(QFrame::NoFrame);
    previewS->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    previewS->setSelectionMode(QAbstractItemView::SingleSelection);
    QFont font = previewS->font();
    font.setPixelSize(12);
    previewS->setFont(font);
    // Hidden at first: added after the separator and the preview, it stacks above them and would
    // cover both where they overlap.
    AddMember(previewS, "MPreviewS", sidebar, QRect(0, 283, 125, 100), false);
    LockRight(previewS, true);

    auto* sideSep = new FolderViewerSep();
    sideSep->ShouldMoveWindow = false;
    sideSep->IsLockX = false;
    sideSep->IsLockY = false;
    sideSep->DragMaxX = 32000;
    sideSep->DragMaxY = 32000;
    sideSep->setFocusPolicy(Qt::NoFocus);
    // A child of the surface, not of the sidebar, so it can show while the sidebar is hidden. It
    // has no right lock and keeps its place when the window widens.
    AddMember(sideSep, "MSideSep", m_surface, QRect(132, 78, 12, 392), true);
}

// Runs at each show: the first-frame work is prepared until a frame has been painted, and the
// opening handlers run once.
void WinTabFolderView::showEvent(QShowEvent* event) {
    ViewerBaseWindow::showEvent(event);
    if (!m_firstFramePainted && windowHandle()) {
        // The first exposure of the window's surface paints its first frame.
        windowHandle()->installEventFilter(this);
        // The grid's first frame plots its cells without the file type icons and without making
        // the cells' pictures (pictures show their previews when they come): the cells are made,
        // icons and all, right after it.
        // That plotted frame makes no backdrop: the redraw comes first after the frame, before the
        // work already queued, so that the page thumbnail taken then reads the backdrop it makes.
        if (TavraFileViewPanel* grid = MPanelM(); grid && !std::exchange(m_gridPlotted, true)) {
            grid->SetPlotCells(true);
            m_afterFirstFrame.insert(m_afterFirstFrame.begin(), [grid = QPointer<TavraFileViewPanel>(grid)] {
                if (!grid) return;
                // Cleared even when the grid has been hidden meanwhile, so that its next drawing
                // makes full cells. The guarded pointer covers a grid deleted before this runs.
                grid->SetPlotCells(false);
                if (!grid->isHidden()) grid->Redraw();
            });
        }
        if (FolderViewerToolBar* toolbar = MToolbar(); toolbar && !toolbar->AttachStoreAtOpen)
            AfterFirstFrame([toolbar = QPointer<FolderViewerToolBar>(toolbar)] {
                if (toolbar) toolbar->AttachStore();
            });
    }
    // The flag is cleared before the call, so a request made during the redraw stays for the next
    // show.
    if (std::exchange(m_gridRedrawAtShow, false)) RedrawGridAtShow();
    if (m_opened) return;
    // Set before the handlers, so a show they cause does not open the controls a second time.
    m_opened = true;
    // The buttons and the search field have no opening event of their own.
    if (auto* field = EFSpotlightInput()) EFSpotlightInput_Open(field);
    if (auto* button = BBViewModeM()) BBViewModeM_Open(button);
    if (auto* button = BBViewModeS()) BBViewModeS_Open(button);
}

// Before the first frame this only collects. Afterwards the entry that finds the list empty posts
// one run: three calls in a row bring the size to 1, 2 and 3, and only the first posts. An empty
// function is dropped.
void WinTabFolderView::AfterFirstFrame(std::function<void()> work) {
    if (!work) return;
    m_afterFirstFrame.push_back(std::move(work));
    if (m_firstFramePainted && m_afterFirstFrame.size() == 1)
        QMetaObject::invokeMethod(this, &WinTabFolderView::RunAfterFirstFrame, Qt::QueuedConnection);
}

void WinTabFolderView::RunAfterFirstFrame() {
    // Work added while this runs is queued anew.
    std::vector<std::function<void()>> work = std::exchange(m_afterFirstFrame, {});
    // Walks the local list, since a step may call AfterFirstFrame. The member is empty by then, so
    // that entry makes its size 1 and posts the next run.
    for (const std::function<void()>& step : work) step();
}

bool WinTabFolderView::eventFilter(QObject* watched, QEvent* event) {
    // Qt also sends Expose when a window stops being exposed, so isExposed tells the two apart.
    if (event->type() == QEvent::Expose && watched == windowHandle() && !m_firstFramePainted &&
        windowHandle()->isExposed()) {
        // The filter sees the event before the window handles it and paints. The waiting work is
        // therefore posted rather than called here, and comes after that handling.
        m_firstFramePainted = true;
        watched->removeEventFilter(this);
        if (!m_afterFirstFrame.empty())
            QMetaObject::invokeMethod(this, &WinTabFolderView::RunAfterFirstFrame, Qt::QueuedConnection);
        return ViewerBaseWindow::eventFilter(watched, event);
    }
    if (event->type() == QEvent::Resize) {
        // Qt sends Resize with the new size already in place, so the parent's width can be read at
        // once. A resize of the window handle is dropped by the cast, as it is no QWidget.
        if (auto* parent = qobject_cast<QWidget*>(watched)) FollowParentWidth(parent);
    } else if (event->type() == QEvent::Leave && watched == MIconSize()) {
        MIconSize_MouseExit(MIconSize());
    }
    return ViewerBaseWindow::eventFilter(watched, event);
}

// The accessors look the name up at each call and give null until the control has been made.
TavraFileViewPanel* WinTabFolderView::MPanelM() const { return static_cast<TavraFileViewPanel*>(Member("MPanelM")); }
QScrollBar* WinTabFolderView::MScrollY() const { return static_cast<QScrollBar*>(Member("MScrollY")); }
// Typed as the base class; reaching TabRemovingHandler takes a cast to WinTabFolderTabBar.
FolderViewerTabBar* WinTabFolderView::MTabbar() const { return static_cast<FolderViewerTabBar*>(Member("MTabbar")); }
FolderViewerToolBar* WinTabFolderView::MToolbar() const {
    return static_cast<FolderViewerToolBar*>(Member("MToolbar"));
}
QLabel* WinTabFolderView::StaticText3() const { return static_cast<QLabel*>(Member("StaticText3")); }
RoundedEditField::FieldBG* WinTabFolderView::SpotlightEFBG() const {
    return static_cast<RoundedEditField::FieldBG*>(Member("SpotlightEFBG"));
}
FolderViewerSpotlightInput* WinTabFolderView::EFSpotlightInput() const {
    return static_cast<FolderViewerSpotlightInput*>(Member("EFSpotlightInput"));
}
QToolButton* WinTabFolderView::MBack() const { return static_cast<QToolButton*>(Member("MBack")); }
QToolButton* WinTabFolderView::MPrev() const { return static_cast<QToolButton*>(Member("MPrev")); }
QLabel* WinTabFolderView::StaticText1() const { return static_cast<QLabel*>(Member("StaticText1")); }
QSlider* WinTabFolderView::MIconSize() const { return static_cast<QSlider*>(Member("MIconSize")); }
QLabel* WinTabFolderView::STSize() const { return static_cast<QLabel*>(Member("STSize")); }
QToolButton* WinTabFolderView::BBViewModeM() const { return static_cast<QToolButton*>(Member("BBViewModeM")); }
QLabel* WinTabFolderView::StaticText21() const { return static_cast<QLabel*>(Member("StaticText21")); }
QToolButton* WinTabFolderView::BBViewModeS() const { return static_cast<QToolButton*>(Member("BBViewModeS")); }
// The object is a WinTabFolderViewTimer, handed out as a plain QTimer.
QTimer* WinTabFolderView::TimerContInitChecker() const {
    return static_cast<QTimer*>(Member("TimerContInitChecker"));
}
FolderViewerItemContext* WinTabFolderView::PanelContextMenu() const {
    return static_cast<FolderViewerItemContext*>(Member("PanelContextMenu"));
}
QWidget* WinTabFolderView::MSidebar() const { return static_cast<QWidget*>(Member("MSidebar")); }
SideFilePreview* WinTabFolderView::MPreviewM() const { return static_cast<SideFilePreview*>(Member("MPreviewM")); }
FolderViewerSep* WinTabFolderView::MSidebarSepV() const {
    return static_cast<FolderViewerSep*>(Member("MSidebarSepV"));
}
FolderViewerDirTree* WinTabFolderView::MDirList() const {
    return static_cast<FolderViewerDirTree*>(Member("MDirList"));
}
TavraFolderListbox* WinTabFolderView::MPreviewS() const {
    return static_cast<TavraFolderListbox*>(Member("MPreviewS"));
}
FolderViewerSep* WinTabFolderView::MSideSep() const { return static_cast<FolderViewerSep*>(Member("MSideSep")); }
TavraSingleViewPanel* WinTabFolderView::MPanelS() const {
    return static_cast<TavraSingleViewPanel*>(Member("MPanelS"));
}
QLabel* WinTabFolderView::StaticText2() const { return static_cast<QLabel*>(Member("StaticText2")); }
// Null until _CreateControls0 has run for the first time.
QWidget* WinTabFolderView::Surface() const { return m_surface.data(); }
