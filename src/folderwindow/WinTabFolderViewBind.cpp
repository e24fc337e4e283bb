// The folder window's event bindings, its start check and its menu handlers.
#include <QMimeData>
#include <QScrollBar>
#include <QSlider>
#include <QTimer>
#include <QToolButton>

#include "controls/KiriTabItem.h"
#include "controls/RoundedEditFieldBG.h"
#include "folderwindow/FolderViewerSep.h"
#include "folderwindow/WinTabFolderTabBar.h"
#include "folderwindow/WinTabFolderView.h"
#include "foundation/ErrMng.h"
#include "model/TavraFolder.h"
#include "model/TavraFolderMng.h"
#include "panels/FolderViewerDirTree.h"
#include "panels/KiriFolderTreeListItem.h"
#include "panels/TavraFileViewPanel.h"
#include "panels/TavraFolderListbox.h"
#include "style/FolderViewerToolBar.h"
#include "viewers/FolderViewerMng.h"
#include "viewers/FolderViewerSpotlightInput.h"
#include "viewers/ViewerInterface.h"

// Wires the window's controls to its handlers and, when a timer fires, sends a viewer without an
// existing folder to the home folder. Each control is fetched once through its accessor, and the
// lambdas hand it to the handler as the first argument. The accessors return null before
// CreateControls, so the controls must exist by then. Notifications go through Qt signals.
// Questions that need an answer go through handler members returning bool. Running the bindings
// twice would connect the signals twice, and each event would then run its handler twice.
void WinTabFolderView::BindControls() {
    // Every binding has the window as its context, so a control never keeps its window alive and
    // falls silent once the window is gone.
    TavraFileViewPanel* panelM = MPanelM();
    // The handler's bool answer is dropped here, because a signal connected this way carries
    // nothing back to the panel.
    connect(panelM, &TavraFileViewPanel::MouseDown, this,
            [this, panelM](int x, int y, int itemNum) { MPanelM_MouseDown(panelM, x, y, itemNum); });
    connect(panelM, &TavraFileViewPanel::ContextualMouseDown, this, [this, panelM](int x, int y, int itemNum) {
        MPanelM_ContextualMouseDown(panelM, x, y, itemNum);
    });
    connect(panelM, &TavraFileViewPanel::Open, this, [this, panelM]() { MPanelM_Open(panelM); });

    QScrollBar* scrollY = MScrollY();
    connect(scrollY, &QScrollBar::valueChanged, this, [this, scrollY]() { MScrollY_ValueChanged(scrollY); });

    // The accessor returns the base type, and this cast is not checked at run time. CreateControls
    // must therefore have made the tab bar as a WinTabFolderTabBar.
    auto* tabbar = static_cast<WinTabFolderTabBar*>(MTabbar());
    connect(tabbar, &KiriTabBar::TabAdded, this, [this, tabbar](KiriTabItem* tab) { MTabbar_TabAdded(tabbar, tab); });
    connect(tabbar, &KiriTabBar::TabChanged, this, [this, tabbar](KiriTabItem* previous, KiriTabItem* current) {
        MTabbar_TabChanged(tabbar, previous, current);
    });
    QPointer<WinTabFolderView> self(this);
    // The bar needs an answer before it goes on, so this is a stored function and not a signal. A
    // stored function has no context object that would disconnect it, hence the QPointer: once the
    // window is gone the answer is false and no handler runs.
    tabbar->TabRemovingHandler = [self, tabbar](KiriTabItem* tab, int32_t index) {
        return self ? self->MTabbar_TabRemoving(tabbar, tab, index) : false;
    };
    connect(tabbar, &KiriTabBar::Open, this, [this, tabbar]() { MTabbar_Open(tabbar); });
    connect(tabbar, &KiriTabBar::DropObject, this, [this, tabbar](const QMimeData* item, int32_t index, int32_t action) {
        MTabbar_DropObject(tabbar, item, index, action);
    });
    connect(tabbar, &KiriTabBar::TabReordered, this, [this, tabbar](KiriTabItem* tab, int32_t from, int32_t to) {
        MTabbar_TabReordered(tabbar, tab, from, to);
    });
    connect(tabbar, &KiriTabBar::TabRemoved, this, [this, tabbar](KiriTabItem* tab) { MTabbar_TabRemoved(tabbar, tab); });
    // TabTearoff is overloaded, so its plain address would be ambiguous. qOverload picks the form
    // that also carries the destination bar and the insert position.
    connect(tabbar, qOverload<KiriTabItem*, int32_t, KiriTabBar*, int32_t>(&KiriTabBar::TabTearoff), this,
            [this, tabbar](KiriTabItem* tab, int32_t index, KiriTabBar* destination, int32_t insertAt) {
                MTabbar_TabTearoff(tabbar, tab, index, destination, insertAt);
            });

    FolderViewerToolBar* toolbar = MToolbar();
    connect(toolbar, &FolderViewerToolBar::Open, this, [this, toolbar]() { MToolbar_Open(toolbar); });
    RoundedEditField::FieldBG* fieldBG = SpotlightEFBG();
    connect(fieldBG, &RoundedEditField::FieldBG::Open, this, [this, fieldBG]() { SpotlightEFBG_Open(fieldBG); });

    QToolButton* back = MBack();
    connect(back, &QToolButton::clicked, this, [this, back]() { MBack_Action(back); });
    QToolButton* prev = MPrev();
    connect(prev, &QToolButton::clicked, this, [this, prev]() { MPrev_Action(prev); });

    QSlider* iconSize = MIconSize();
    // QSlider has no signal for the pointer leaving it. The filter lets the window's eventFilter
    // see the slider's events before the slider handles them.
    iconSize->installEventFilter(this);
    // valueChanged is raised for values set by code as well as by dragging, so the handler can
    // also run when the slider is set from the page's state.
    connect(iconSize, &QSlider::valueChanged, this, [this, iconSize]() { MIconSize_ValueChanged(iconSize); });

    QToolButton* modeM = BBViewModeM();
    connect(modeM, &QToolButton::clicked, this, [this, modeM]() { BBViewModeM_Action(modeM); });
    QToolButton* modeS = BBViewModeS();
    connect(modeS, &QToolButton::clicked, this, [this, modeS]() { BBViewModeS_Action(modeS); });

    QTimer* timer = TimerContInitChecker();
    connect(timer, &QTimer::timeout, this, [this, timer]() { TimerContInitChecker_Action(timer); });

    FolderViewerSep* sepV = MSidebarSepV();
    connect(sepV, &FolderViewerSep::Open, this, [this, sepV]() { MSidebarSepV_Open(sepV); });
    // Answers like the tab bar's removal question: the bool goes back to the separator, and a
    // vanished window gives false.
    sepV->MouseDownHandler = [self, sepV](int32_t x, int32_t y) {
        return self ? self->MSidebarSepV_MouseDown(sepV, x, y) : false;
    };
    connect(sepV, &DragableCanvas::MouseDrag, this, [this, sepV](int32_t x, int32_t y) { MSidebarSepV_MouseDrag(sepV, x, y); });

    FolderViewerDirTree* dirList = MDirList();
    // The item is taken by value, so this shared pointer keeps it alive until the handler returns,
    // even if the tree drops the row meanwhile.
    connect(dirList, &KiriDirTree::Change, this, [this, dirList](std::shared_ptr<KiriFolderTreeListItem> item) {
        MDirList_Change(dirList, item);
    });
    connect(dirList, &KiriTreeList::Open, this, [this, dirList]() { MDirList_Open(dirList); });
    connect(dirList, &SpringListBox::DropObject, this, [this, dirList](const QMimeData* item, int32_t row, int32_t action) {
        MDirList_DropObject(dirList, item, row, action);
    });
    connect(dirList, &SpringListBox::DragExit, this, [this, dirList](const QMimeData* item, int32_t action) {
        MDirList_DragExit(dirList, item, action);
    });

    TavraFolderListbox* previewS = MPreviewS();
    connect(previewS, &TavraFolderListbox::FileChanged, this, [this, previewS]() { MPreviewS_FileChanged(previewS); });
    // This signal names no row and is also raised when code changes the selection. The handler
    // gets the list itself and has to read the current row from it.
    connect(previewS, &QListWidget::itemSelectionChanged, this, [this, previewS]() { MPreviewS_Change(previewS); });

    FolderViewerSep* sideSep = MSideSep();
    connect(sideSep, &FolderViewerSep::Open, this, [this, sideSep]() { MSideSep_Open(sideSep); });
    sideSep->MouseDownHandler = [self, sideSep](int32_t x, int32_t y) {
        return self ? self->MSideSep_MouseDown(sideSep, x, y) : false;
    };
    connect(sideSep, &DragableCanvas::MouseDrag, this, [this, sideSep](int32_t x, int32_t y) { MSideSep_MouseDrag(sideSep, x, y); });
    connect(sideSep, &DragableCanvas::MouseUp, this, [this, sideSep](int32_t x, int32_t y) { MSideSep_MouseUp(sideSep, x, y); });
}

// Checks whether the viewer ended up with a usable folder. An existing folder ends the check
// without any change. Otherwise the timeout is logged and the same viewer is sent to the home
// folder. Without a viewer there is nothing to redirect, so it returns early.
void WinTabFolderView::TimerContInitChecker_Action(QTimer*) {
    const std::shared_ptr<ViewerInterface> viewer = Viewer();
    if (!viewer) return;
    const TavraFolderPtr folder = viewer->Folder();
    // A viewer with no folder at all is treated like one whose folder does not exist: both fall
    // through to the home folder.
    if (folder && folder->Exists()) return;
    ErrMng::LogError(QStringLiteral("WinTavraViewer"), QStringLiteral("タイムアウト：フォルダが見つかりません。ホームに移動します"));
    viewer->Open(TavraFolderMng::NewTavraFolderForMainView(FolderViewerMng::ViewerMng_HomeFolder()));
}
