#include "picturewindow/WinPVT.h"

#include <QCloseEvent>
#include <QFont>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QSlider>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <limits>

#include "controls/ImgViewerStatus.h"
#include "foundation/ModMessage.h"
#include "controls/DefaultScrollBar.h"
#include "controls/KiriImgViewEdit.h"
#include "picturewindow/PVTItem.h"
#include "picturewindow/PVTNeighbourPrefetch.h"
#include "picturewindow/PVTPanel.h"
#include "picturewindow/PVTPref.h"
#include "picturewindow/PVTWindowFactory.h"
#include "picturewindow/WinPVTMenus.h"
#include "commands/Menu.h"


namespace {

// The picture view of the window: answers the view's size-label question through the window.
class PVTImgView final : public KiriImgViewEdit {
public:
    PVTImgView(WinPVT* window, QWidget* parent) : KiriImgViewEdit(parent), m_window(window) {}

protected:
    int32_t InputValue(const QString& name, int32_t value) override {
        return m_window ? m_window->ImgView_InputValue(this, name, value) : 0;
    }

private:
    QPointer<WinPVT> m_window;
};

}  // namespace

WinPVT::WinPVT(QWidget* parent) : EventProvideWindow(parent, Qt::Window) {}

WinPVT::~WinPVT() {
    // The strip leaves the registry while the window is still whole.
    if (m_panel) {
        disconnect(m_panel, nullptr, this, nullptr);
        PVTForgetNeighbourPrefetch(m_panel);
        m_panel->Event_Close();
    }
    m_crItem.reset();
}

void WinPVT::InstallFactory() {
    PVTWindowFactory::Install([]() -> PVTWindow* {
        auto* window = new WinPVT();
        window->Build();
        window->Event_Open();
        return window;
    });
}

void WinPVT::Build() {
    if (m_built) return;
    m_built = true;
    Layout();
    CreateControls();
    AddMenuHandlers();
}

// ---- Accessors ----

QWidget* WinPVT::Surface() const { return m_surface; }
QMenuBar* WinPVT::WindowMenuBar() const { return m_menuBar; }

QSize WinPVT::ClientSize() const { return m_surface ? m_surface->size() : size(); }

PVTPanel* WinPVT::Panel1() const { return m_panel; }
KiriImgViewEdit* WinPVT::ImgView() const { return m_imgView; }
DefaultScrollBar* WinPVT::SBY() const { return m_sby; }
DefaultScrollBar* WinPVT::SBX() const { return m_sbx; }
QWidget* WinPVT::MToolbar() const { return m_toolbar; }
QSlider* WinPVT::SlScale() const { return m_slider; }
QLabel* WinPVT::STScale() const { return m_scaleLabel; }

// ---- Creation ----

void WinPVT::Layout() {
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString());
    setMinimumSize(64, 64);
    resize(626, 477);
    // The controls are designed for a client area of 626 x 477; the first placing fits them to
    // the real one.
    m_laidOutSize = QSize(626, 477);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
}

void WinPVT::CreateControls() { _CreateControls0(); }

void WinPVT::_CreateControls0() {
    // The menu bar on top of the window's layout, the surface (the client area) under it; every
    // control lives on the surface, placed by its design rectangle.
    auto* surface = new QWidget(this);
    surface->setObjectName(QStringLiteral("Surface"));
    surface->setGeometry(0, 0, 626, 477);
    m_surface = surface;
    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->setSpacing(0);
    frame->addWidget(surface);
    m_menuBar = AttachMenuBar(this);
    // Shown from the start, so that the client area is the same before and after the window shows.
    if (m_menuBar) m_menuBar->setVisible(true);
    surface->setVisible(true);

    auto* panel = new PVTPanel(surface, this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setGeometry(0, 57, 626, 36);
    panel->setFocusPolicy(Qt::NoFocus);
    m_panel = panel;

    auto* view = new PVTImgView(this, surface);
    view->setObjectName(QStringLiteral("ImgView"));
    view->setGeometry(0, 94, 626, 383);
    view->BackgroundColor = Picture::kShownBackdrop;
    view->GuideColor = Color(221, 221, 221);
    view->GuideX = -1;
    view->GuideY = -1;
    view->SetShowGuideAlways(false);
    view->setFocusPolicy(Qt::NoFocus);
    m_imgView = view;

    // The bars lie inside the view; their design places are client coordinates (view top 94).
    auto makeBar = [view](Qt::Orientation orientation, const char* name, const QRect& rect) {
        auto* bar = new DefaultScrollBar(orientation, view);
        bar->setObjectName(QString::fromLatin1(name));
        bar->setGeometry(rect);
        bar->setRange(-1000, 1000);
        bar->setValue(0);
        bar->setSingleStep(20);
        bar->setPageStep(20);
        bar->setTracking(true);
        bar->setFocusPolicy(Qt::StrongFocus);
        bar->setVisible(false);
        return bar;
    };
    m_sby = makeBar(Qt::Vertical, "SBY", QRect(610, 0, 16, 369));
    m_sbx = makeBar(Qt::Horizontal, "SBX", QRect(0, 462 - 94, 611, 16));

    auto* toolbar = new QWidget(surface);
    toolbar->setObjectName(QStringLiteral("MToolbar"));
    toolbar->setGeometry(0, -1, 626, 58);
    m_toolbar = toolbar;

    auto* slider = new QSlider(Qt::Horizontal, toolbar);
    slider->setObjectName(QStringLiteral("SlScale"));
    slider->setGeometry(14, 13, 142, 16);
    slider->setRange(10, 200);
    slider->setValue(100);
    slider->setSingleStep(1);
    slider->setPageStep(20);
    slider->setTracking(true);
    slider->setTickPosition(QSlider::NoTicks);
    slider->setFocusPolicy(Qt::NoFocus);
    m_slider = slider;

    auto* label = new QLabel(toolbar);
    label->setObjectName(QStringLiteral("STScale"));
    QFont font = label->font();
    font.setPixelSize(10);
    label->setFont(font);
    label->setGeometry(14, 33, 142, 23);
    label->setText(QStringLiteral("表示サイズ"));
    label->setAlignment(Qt::AlignCenter);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(palette);
    label->setWordWrap(false);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    m_scaleLabel = label;

    connect(panel, &PVTPanel::Updated, this, [this, panel]() { Panel1_Updated(panel); });
    connect(panel, &PVTPanel::Changed, this, [this, panel](PVTItemPtr item) { Panel1_Changed(panel, item); });
    connect(panel, &PVTPanel::TabClosed, this, [this, panel] { ShowOrHideTab(panel); });
    connect(view, &KiriImgView::Paint, this, [this, view](Graphics& g) { ImgView_Paint(view, g); });
    connect(m_sby, &QScrollBar::valueChanged, this, [this]() { SBY_ValueChanged(m_sby); });
    connect(m_sbx, &QScrollBar::valueChanged, this, [this]() { SBX_ValueChanged(m_sbx); });
    connect(slider, &QSlider::valueChanged, this, [this]() { SlScale_ValueChanged(m_slider); });

    m_resizeEnd = new QTimer(this);
    m_resizeEnd->setSingleShot(true);
    m_resizeEnd->setInterval(kResizeEndDelayMs);
    connect(m_resizeEnd, &QTimer::timeout, this, [this]() { Event_Resized(); });

    // Mouse moves over the client area reach the window (the overlay bars follow the pointer).
    watchMouse(surface);
    placeSurface();
    followLocks();
}

void WinPVT::AddMenuHandlers() { WinPVTMenus::AddMenuHandlers(*this); }

void WinPVT::EnableMenuItems() { WinPVTMenus::EnableMenuItems(*this); }

void WinPVT::Event_EnableMenuItems() { EnableMenuItems(); }

// ---- Control handlers ----

void WinPVT::Panel1_Updated(PVTPanel* strip) {
    if (QThread::currentThread() != thread()) {
        // Raised by an edit's put-back on its worker: the view is the main thread's.
        QPointer<PVTPanel> guarded(strip);
        QMetaObject::invokeMethod(this, [this, guarded]() { Panel1_Updated(guarded); }, Qt::QueuedConnection);
        return;
    }
    if (!m_crItem || !m_imgView) return;
    showItemPicture(m_crItem, true);
    m_imgView->Redraw();
    queueViewSync();
}

void WinPVT::ShowOrHideTab(PVTPanel* strip) {
    if (!strip || !m_imgView) return;
    if (strip->Count() == 1 && PVTPref::ShouldHidePanelWhenTabCountIs1())
        HideTab();
    else
        ShowTab();
}

void WinPVT::Panel1_Changed(PVTPanel* strip, const PVTItemPtr& item) {
    if (!strip) strip = m_panel;
    if (!strip || !m_imgView) return;
    ShowOrHideTab(strip);

    if (m_crItem) {
        m_crItem->ViewerStatus = m_imgView->Status();
        m_crItem->ReleaseImg();
    }
    m_crItem = item;

    if (item) {
        showItemPicture(item, false);
        SetWindowTitle(item->Name());
        const FolderItem file = item->FolderItem();
        if (!file.AbsolutePath().isEmpty() && file.Exists()) {
            setWindowFilePath(file.AbsolutePath());
            setWindowModified(false);
        } else {
            setWindowFilePath(QString());
        }
    } else {
        m_fitPending = false;
        m_imgView->SetImage(nullptr);
        // A tab on its way out in a drag is still this window's picture until it lands.
        const PVTItemPtr taken = strip->TabTakenOut();
        SetWindowTitle(taken ? taken->Name() : QStringLiteral("(NoImage)"));
        setWindowFilePath(QString());
    }
    ShowInfo();
    UpdateImgView(true);
}

void WinPVT::showItemPicture(const PVTItemPtr& item, bool keepStatus) {
    // Never decodes here: without the full picture in memory the view shows the reduced copy in
    // the full picture's coordinates, and the strip's Updated swaps the full one in (same size:
    // scale, offsets and selection stay).
    const PVTItem::ViewPicture shown = item->PictureForView();
    const bool hadPicture = m_imgView->Image() != nullptr;
    if (keepStatus && !shown.full && shown.picture && m_imgView->IsStandIn()) {
        // Still on its way: the stand-in already shown stays.
    } else if (keepStatus && shown.picture && shown.picture == m_imgView->Image()) {
        // Already shown (an Updated raised for another tab's arrival, or twice): setting the same
        // picture again would only drop the selection.
    } else if (shown.full || !shown.picture) {
        m_imgView->SetImage(shown.picture);
        // The item's fitted copy spares the first paint below actual size a whole reduction.
        if (shown.full && shown.reduced) m_imgView->SetDisplayCopy(shown.reduced);
    } else {
        m_imgView->SetImageStandIn(shown.picture, shown.fullSize);
    }
    if (!keepStatus) {
        if (!item->ViewerStatus) item->ViewerStatus = std::make_shared<ImgViewerStatus>();
        const bool firstVisit = item->ViewerStatus->Scale <= 0.0;
        m_imgView->SetStatus(item->ViewerStatus);
        // A first visit without any picture yet fits once the picture arrives.
        m_fitPending = firstVisit && !shown.picture;
    } else if (shown.picture && m_fitPending) {
        m_fitPending = false;
        m_imgView->SetScalAuto(1.0);
    } else if (shown.picture && !hadPicture) {
        // The tab waited without any picture: the picture it waited for takes the tab's state.
        m_imgView->SetStatus(item->ViewerStatus);
    }
    if (m_panel) PVTPrefetchNeighbours(m_panel, m_panel->SelectionIndex());
}

void WinPVT::ImgView_Paint(KiriImgViewEdit*, Graphics&) {
    // The write-back changes other widgets: never from inside the view's paint.
    queueViewSync();
}

void WinPVT::queueViewSync() {
    if (m_syncQueued) return;
    m_syncQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this]() {
            m_syncQueued = false;
            UpdateImgView(false);
        },
        Qt::QueuedConnection);
}

int32_t WinPVT::ImgView_InputValue(KiriImgViewEdit*, const QString& name, int32_t value) {
    QString caption;
    if (name == QStringLiteral("w"))
        caption = QStringLiteral("選択領域の幅");
    else if (name == QStringLiteral("h"))
        caption = QStringLiteral("選択領域の高さ");
    else
        return 0;
    const QString answer = ModMessage::Msg_GetUserInputValue(QString::number(value), caption, QStringLiteral("px"), this);
    bool ok = false;
    const qlonglong number = answer.trimmed().toLongLong(&ok);
    if (!ok) return 0;
    if (number > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (number < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(number);
}

void WinPVT::SBY_ValueChanged(DefaultScrollBar* bar) {
    if (m_writingBack || !bar || !m_imgView || bar->value() == m_imgView->ScrollY()) return;
    m_imgView->SetScrollY(bar->value());
    UpdateImgView(true);
}

void WinPVT::SBX_ValueChanged(DefaultScrollBar* bar) {
    if (m_writingBack || !bar || !m_imgView || bar->value() == m_imgView->ScrollX()) return;
    m_imgView->SetScrollX(bar->value());
    UpdateImgView(true);
}

void WinPVT::SlScale_ValueChanged(QSlider* slider) {
    if (!slider || !m_imgView || !slider->isEnabled()) return;
    if (static_cast<double>(slider->value()) == m_imgView->Scale() * 100.0) return;
    m_imgView->SetScale(slider->value() / 100.0);
    UpdateImgView(true);
}

// ---- PVTWindow ----

void WinPVT::ShowWindow() {
    show();
    raise();
    activateWindow();
}

bool WinPVT::CloseWindow() { return close(); }

void WinPVT::SetWindowTitle(const QString& title) { setWindowTitle(title); }

QString WinPVT::WindowTitle() const { return windowTitle(); }

PVTStrip* WinPVT::Strip() { return m_panel; }

PVTItemPtr WinPVT::SelectedItem() const { return m_panel ? m_panel->SelectedItem() : nullptr; }

void WinPVT::UpdateLayout() { UpdateStatus(); }

void WinPVT::closeEvent(QCloseEvent* event) {
    if (Event_CancelClose(false)) {
        event->ignore();
        return;
    }
    m_resizeEnd->stop();
    if (m_crItem && m_imgView) m_crItem->ViewerStatus = m_imgView->Status();
    setWindowFilePath(QString());
    if (m_panel) {
        // The strip's last Changed would only lay out a window that is going away.
        disconnect(m_panel, nullptr, this, nullptr);
        PVTForgetNeighbourPrefetch(m_panel);
        m_panel->Event_Close();
    }
    m_crItem.reset();
    event->accept();
}
