/*
 * Turns mouse presses and file drops on the bar into chosen items and new store items, while
 * layout, hit-testing and the drawing of items are left to the store. A press notes the item under
 * the pointer in m_focusedItem; the release asks the store again and dispatches only when both
 * answers are the same item. In backdrop mode a redraw makes a round trip: Redraw asks the store,
 * and the finished picture comes back through SetImg for paintEvent to draw.
 */
#include "style/ToolBarView.h"

#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QUrl>

#include "foundation/ModMessage.h"
#include "framework/DroppedFiles.h"
#include "framework/Graphics.h"
#include "model/TavraFile.h"
#include "style/ToolBarDB.h"

namespace {

const QLatin1String kToolBarViewScriptExtension(".ppref");

// The name the item was made for: its item file's name without the number and ".alias".
QString ToolBarViewItemName(const ToolBarItemView& item) {
    // For example, "12Photos.alias" first loses its last six characters and then its two leading
    // digits, which leaves "Photos".
    QString name = item.GetAliasFolderItem().Name();
    if (name.endsWith(QLatin1String(".alias"), Qt::CaseInsensitive)) name.chop(6);
    int digits = 0;
    while (digits < name.size() && name[digits].isDigit()) ++digits;
    return name.mid(digits);
}
}  // namespace

ToolBarView::ToolBarView(QWidget* parent) : QWidget(parent) {
    // Drops are refused while EnableToAppend is off, so registering early changes nothing.
    setAcceptDrops(true);
}

// The store was given a raw pointer to this view, so the registration has to end before the object
// does.
ToolBarView::~ToolBarView() { SetTargetDB(nullptr); }

void ToolBarView::SetImg(const PicturePtr& picture) {
    m_backImg = picture;
    if (!picture) return;
    // Converted once here to a format that QPainter blends quickly, so that paints need no
    // conversion.
    m_backdrop = picture->ToQImageWithAlpha().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    update();
}

void ToolBarView::SetTargetDB(const std::shared_ptr<ToolBarDB>& db) {
    if (db)
        db->RegistView(this);
    else if (m_db)
        m_db->ReleaseView(this);
    m_db = db;
}

void ToolBarView::Redraw() {
    if (!m_db) return;
    if (PlotDirect)
        update();
    else
        m_db->Update(this);
}

void ToolBarView::Arrange() {
    if (m_db) m_db->UpdateWithAnimation(this);
}

bool ToolBarView::MouseDown(int32_t x, int32_t y) {
    if (!m_db) return false;
    const ToolBarItemPtr item = m_db->GetItemAtX(x, MarginLeft);
    m_focusedItem = item;
    // Over empty space the item is null: the old focus is already dropped, the store selects
    // nothing, and the false answer below lets Qt offer the press to the parent widget.
    m_db->SelectItem(item.get());
    m_db->Update(this);
    if (!item) return false;
    DragChecker.emplace(x, y);
    return true;
}

void ToolBarView::MouseUp(int32_t x, int32_t y) {
    Q_UNUSED(y);
    if (!m_db || m_isDragging) return;
    const ToolBarItemPtr item = m_db->GetItemAtX(x, MarginLeft);
    // The click's handler may close the window that holds this view, or take its store away.
    const QPointer<ToolBarView> self(this);
    if (item && item == m_focusedItem) SelectItem(item);
    // The order matters: self is tested first because m_db may not be read once the view is
    // deleted. Without a store there is no selection left to clear.
    if (!self || !m_db) return;
    m_db->SelectItem(nullptr);
    m_focusedItem.reset();
    Redraw();
}

void ToolBarView::SelectItem(const ToolBarItemPtr& item) {
    if (!item) return;
    const FolderItem file = item->GetTvFItem()->GetFolderItem();
    if (file.IsNull() || !file.Exists()) {
        // Neither the item's link record nor its path finds the item.
        const QString cr(QChar(13));
        ModMessage::Msg_ShowMessage(QStringLiteral("ツールバーの項目「") + ToolBarViewItemName(*item) +
                                        QStringLiteral("」の元の項目が見つかりません") + cr + cr +
                                        QStringLiteral("移動したか削除された可能性があります。"),
                                    QString(), QStringLiteral("OK"), QString(), 2);
        return;
    }
    if (file.Name().endsWith(kToolBarViewScriptExtension, Qt::CaseInsensitive)) {
        emit ScriptSelected(file);
        return;
    }
    emit ItemSelected(item->GetTvFItem());
}

int32_t ToolBarView::DropFiles(const std::vector<FolderItem>& files) {
    if (!m_db) return 0;
    // The answer is the growth of the store, not the number of files: with 5 items before and 7
    // after, three dropped files give 2.
    const int32_t before = m_db->Count();
    for (const FolderItem& file : files) m_db->CreateItem(file);
    m_db->UpdateAll();
    // The new items should show at once, not at the next press.
    Redraw();
    return m_db->Count() - before;
}

void ToolBarView::MouseDrag(int32_t, int32_t) {}

void ToolBarView::MouseMoved(int32_t, int32_t) {}

void ToolBarView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    Graphics g(painter, width(), height());
    if (PlotDirect && m_db)
        m_db->UpdatePlot(g, 0, 0);
    else if (!m_backdrop.isNull())
        painter.drawImage(0, 0, m_backdrop);
    emit Paint(g);
}

void ToolBarView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Later showings stop here, so flags that a handler of Open switched off stay off when the
    // view is hidden and shown again.
    if (m_opened) return;
    m_opened = true;
    EnableToAppend = true;
    EnableToArrange = true;
    EnableToremove = true;
    emit Open();
}

void ToolBarView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const QPoint at = event->position().toPoint();
    event->setAccepted(MouseDown(at.x(), at.y()));
}

void ToolBarView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (m_focusedItem || m_isDragging)
        MouseDrag(at.x(), at.y());
    else
        MouseMoved(at.x(), at.y());
}

void ToolBarView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const QPoint at = event->position().toPoint();
    MouseUp(at.x(), at.y());
}

void ToolBarView::dragEnterEvent(QDragEnterEvent* event) {
    if (m_db && EnableToAppend && !DroppedLocalFiles(event->mimeData()).empty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void ToolBarView::dragMoveEvent(QDragMoveEvent* event) {
    // The data is not examined again: Qt sends moves only after dragEnterEvent accepted the drag,
    // and that needed at least one local file.
    if (m_db && EnableToAppend)
        event->acceptProposedAction();
    else
        event->ignore();
}

void ToolBarView::dropEvent(QDropEvent* event) {
    if (!m_db || !EnableToAppend) {
        event->ignore();
        return;
    }
    DropFiles(DroppedLocalFiles(event->mimeData()));
    event->acceptProposedAction();
}
