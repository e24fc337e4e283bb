#include "style/FolderViewerToolBar.h"

#include <QLabel>
#include <QPalette>

#include <utility>

#include "foundation/AppBase.h"
#include "framework/Fonts.h"
#include "model/TavraFile.h"
#include "model/TavraFolderMng.h"
#include "style/TavraStyle.h"
#include "style/ToolBarStore.h"
#include "style/ViewerCommands.h"

namespace {
// What the viewer management accepts to show in a folder window, for an item that is a folder:
// an existing one (pickup files are no folders and go to the application).
bool folderViewerToolBarCanOpenInViewer(const FolderItem& item) { return item.Directory() && item.Exists(); }
}  // namespace

FolderViewerToolBar::FolderViewerToolBar(QWidget* parent) : ToolBarDraggingView(parent) {
    // Connected before anyone else can connect to the view's Open: the strip's own Open, where
    // the window sets the margins, must come first.
    connect(this, &ToolBarView::Open, this, &FolderViewerToolBar::Event_Open);
    connect(this, &ToolBarView::Paint, this, &FolderViewerToolBar::Event_Paint);
    connect(this, &ToolBarView::ItemSelected, this, &FolderViewerToolBar::Event_ItemSelected);
}

FolderViewerToolBar::~FolderViewerToolBar() = default;

void FolderViewerToolBar::SetInterface(const std::shared_ptr<ViewerCommands>& viewer) { m_viewer = viewer; }

void FolderViewerToolBar::ApplyToolTextStyle(QWidget* label, const QColor& color, const QString& font, int pixelSize) {
    if (!label) return;
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    label->setPalette(palette);
    label->setFont(FrameworkFont(font, pixelSize));
}

void FolderViewerToolBar::Event_Open() {
    emit Open();
    m_childConts.clear();
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) m_childConts.push_back(child);
    const auto style = TavraStyle::StyleForPackage(QString::fromLatin1(ToolBarStore::kStylePackage));
    if (style) {
        // Read once: a later theme change rebuilds the window rather than restyling the labels.
        const QColor color = style->PropColor(QStringLiteral("textColor")).ToQColor();
        const QString font = style->PropString(QStringLiteral("textFont"));
        const int size = style->PropInteger(QStringLiteral("textSize"));
        for (QWidget* child : m_childConts)
            if (qobject_cast<QLabel*>(child)) ApplyToolTextStyle(child, color, font, size);
    }
    m_open = true;
    if (AttachStoreAtOpen) AttachStore();
}

void FolderViewerToolBar::AttachStore() {
    AttachStoreAtOpen = true;
    if (!m_open || std::exchange(m_storeAttached, true)) return;
    SetTargetDB(ToolBarStore::Shared());
    Redraw();
}

void FolderViewerToolBar::mousePressEvent(QMouseEvent* event) {
    AttachStore();
    ToolBarDraggingView::mousePressEvent(event);
}

void FolderViewerToolBar::dragEnterEvent(QDragEnterEvent* event) {
    AttachStore();
    ToolBarDraggingView::dragEnterEvent(event);
}

void FolderViewerToolBar::Event_Paint(Graphics&) { m_lastPaintedWidth = width(); }

void FolderViewerToolBar::Event_ItemSelected(const TavraFilePtr& target) {
    if (!target || !target->Exists()) return;
    // For an item whose alias did not resolve when the bar loaded, this resolves it again now.
    const FolderItem item = target->GetFolderItem();
    if (item.IsNull()) return;
    const std::shared_ptr<ViewerCommands> viewer = m_viewer.lock();
    if (viewer && folderViewerToolBarCanOpenInViewer(item)) {
        // Open decides between this window and a new one (the setting and the Option key).
        viewer->Open(TavraFolderMng::NewTavraFolderForMainView(item));
        return;
    }
    App()->OpenDocument(item);
}
