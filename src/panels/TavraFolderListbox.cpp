/*
 * Paints a folder's items as list rows on demand and fills their icons in two steps. The delegate
 * hands each row to PaintRowContent, which fetches the item, compares the cached slot with it and
 * calls MakeRowIcon on a mismatch. That stores a type icon at once and may queue a task, whose
 * picture enters through TakeRowIcon; the repaint it asks for then finds the picture in the slot.
 * Slots, requests and a generation number are shared by these steps, and CancelRequests resets
 * them together when the folder changes.
 */
#include "panels/TavraFolderListbox.h"

#include <QPainter>
#include <QPainterPath>
#include <QSignalBlocker>
#include <QStyledItemDelegate>

#include <algorithm>

#include "foundation/LogMng.h"
#include "framework/Fonts.h"
#include "framework/Graphics.h"
#include "framework/Picture.h"
#include "model/TavraFolder.h"
#include "panels/FolderListIconTask.h"
#include "platform/Thumbnailer.h"
#include "style/TavraStyle.h"
#include "style/TavraStyleGraphics.h"
#include "tasks/AppBackGround.h"
#include "tasks/TaskMng.h"
#include "viewers/FolderViewerMng.h"

namespace {

const QString kFolderListLogSender = QStringLiteral("TavraFolderListBox");

// Hands the painting of every row back to the list.
class FolderListRowDelegate : public QStyledItemDelegate {
public:
    explicit FolderListRowDelegate(TavraFolderListbox* list) : QStyledItemDelegate(list), m_list(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // The background goes first because it fills the whole cell; save and restore keep the
        // row's font, pen and render hints from leaking into the next row.
        painter->save();
        m_list->PaintRowBackground(*painter, option.rect, option.state.testFlag(QStyle::State_Selected));
        m_list->PaintRowContent(*painter, option.rect, index.row());
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        (void)option;
        (void)index;
        // The height depends on the text size alone, which is what lets the constructor promise
        // uniform item sizes.
        return QSize(1, m_list->RowHeight());
    }

private:
    TavraFolderListbox* m_list;
};

}  // namespace

TavraFolderListbox::TavraFolderListbox(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    // The list is the delegate's QObject parent, so it deletes the delegate, and the delegate's
    // raw pointer back needs no ownership.
    setItemDelegate(new FolderListRowDelegate(this));
    OpenList();
}

TavraFolderListbox::~TavraFolderListbox() { CancelRequests(); }

void TavraFolderListbox::OpenList() {
    const std::shared_ptr<TavraStyle> style = StyleGraphics().Style();
    if (style) {
        FillColor = style->PropColor(QStringLiteral("fillColor")).ToQColor();
        m_textSize = style->PropInteger(QStringLiteral("textSize"));
        m_textFont = style->PropString(QStringLiteral("textFont"));
        TextColor = style->PropColor(QStringLiteral("textColor")).ToQColor();
    }
    // A size of 0 (no style) still needs a drawable font; the row height keeps the 0.
    setFont(FrameworkFont(m_textFont, m_textSize > 0 ? m_textSize : 12));
    // The viewport's base colour matches the row fill, so the area below the last row looks the
    // same as the rows.
    QPalette palette = viewport()->palette();
    palette.setColor(QPalette::Base, FillColor);
    viewport()->setPalette(palette);
}

void TavraFolderListbox::showEvent(QShowEvent* event) {
    QListWidget::showEvent(event);
    if (m_opened) return;
    m_opened = true;
    emit Open();
}

TavraStyleGraphics& TavraFolderListbox::StyleGraphics() {
    if (!m_sg) m_sg = std::make_unique<TavraStyleGraphics>(QStringLiteral("app.folderView.preview.list"));
    return *m_sg;
}

bool TavraFolderListbox::AcceptFile(const TavraFilePtr& file) {
    (void)file;
    SetFile(nullptr);
    return true;
}

TavraFilePtr TavraFolderListbox::GetTarget() { return m_target; }

void TavraFolderListbox::SetFile(const TavraFilePtr& file) {
    m_target = file;
    emit FileChanged();
}

void TavraFolderListbox::SetFolder(const TavraFolderPtr& folder) {
    AssignFolder(folder);
    // AssignFolder returns early for the folder already held, so this call is what refreshes the
    // row count then. After a real change it finds the count already right.
    UpdateList();
    emit FolderChanged();
}

QWidget* TavraFolderListbox::ViewObject() { return this; }

TavraFolderPtr TavraFolderListbox::GetFolder() { return m_folder; }

void TavraFolderListbox::UpdateFolder() {
    if (IsChanged()) UpdateList();
}

void TavraFolderListbox::AssignFolder(const TavraFolderPtr& folder) {
    if (folder == m_folder) return;
    m_folder = folder;
    // Cancelling also clears the Pending marks, and the new generation number turns away a result
    // already on its way. The cached slots stay, since each one is checked against its item before
    // it is painted.
    CancelRequests();
    ++m_generation;
    // Without a folder there is no time to record; the empty list below is what it shows.
    if (m_folder) m_folderTotalSecond = m_folder->GetLastUpdateTime();
    UpdateList();
}

bool TavraFolderListbox::IsChanged() const {
    return m_folder && m_folder->GetLastUpdateTime() != m_folderTotalSecond;
}

void TavraFolderListbox::UpdateList() {
    LogMng::AddToLog(kFolderListLogSender, QStringLiteral("Update List"));
    const int32_t total = m_folder ? m_folder->Count() : 0;
    if (total <= 0) {
        clear();
        m_icons.clear();
        return;
    }
    // At most one of the two loops runs: going from 10 rows to 7 gives surplus 3 and missing 0,
    // going from 7 to 10 gives surplus -3 and missing 3. takeItem gives up ownership, hence the
    // delete.
    const int32_t surplus = count() - total;
    for (int32_t i = 0; i < surplus; ++i) delete takeItem(count() - 1);
    const int32_t missing = total - count();
    for (int32_t i = 0; i < missing; ++i) addItem(new QListWidgetItem());
    m_icons.resize(static_cast<size_t>(count()));
    m_folderTotalSecond = m_folder->GetLastUpdateTime();
}

void TavraFolderListbox::PaintRowBackground(QPainter& painter, const QRect& cell, bool selected) const {
    painter.fillRect(cell, FillColor);
    if (!selected) return;
    const int32_t h = RowHeight();
    // Half the bar's height as radius makes its ends semicircles. With a row height of 24 and a
    // cell 200 wide at x 0, the bar runs from x 28 to 196, is 22 high and has a radius of 11,
    // leaving the icon's square uncovered.
    const qreal corner = (cell.height() - 2) / 2.0;
    QPainterPath bar;
    bar.addRoundedRect(QRectF(cell.left() + h + 4, cell.top() + 1, cell.width() - h - 8, cell.height() - 2), corner,
                       corner);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The Active colour group is named outright, so the bar keeps its colour when the window loses
    // focus.
    painter.fillPath(bar, palette().color(QPalette::Active, QPalette::Highlight));
    painter.setRenderHint(QPainter::Antialiasing, false);
}

void TavraFolderListbox::PaintRowContent(QPainter& painter, const QRect& cell, int32_t row) {
    if (row < 0 || row >= count()) return;
    // Folder numbers start at 1, so row 0 shows item 1. Where there is no item, the row's text is
    // emptied and nothing more is drawn.
    const TavraFilePtr item = m_folder ? m_folder->GetContentsAtNum(row + 1) : nullptr;
    const QString name = item ? item->DisplayName() : QString();
    SetRowText(row, name);
    if (!item) return;
    const int32_t h = RowHeight();
    const double time = item->GetLastUpdateTime();
    if (static_cast<size_t>(row) >= m_icons.size()) m_icons.resize(static_cast<size_t>(row) + 1);
    RowIcon& slot = m_icons[static_cast<size_t>(row)];
    // An expired weak pointer locks to null and so counts as a mismatch. A slot still waiting for
    // its picture already holds a type icon with matching tags, so repainting it queues no second
    // request. MakeRowIcon does not resize the vector, which keeps the slot reference valid.
    if (slot.Icon.isNull() || slot.Tag != time || slot.Item.lock() != item) MakeRowIcon(row, item, time);
    if (!slot.Icon.isNull()) painter.drawImage(cell.left() + 1, cell.top() + 1, slot.Icon);

    painter.setFont(font());
    painter.setPen(TextColor);
    // With a row height of 24 and a cell 200 wide, the text starts 49 pixels in and may take 150;
    // longer names are elided to that width.
    const int32_t width = cell.width() - 2 * h - 2;
    if (width <= 0) return;
    const QRect textRect(cell.left() + 2 * h + 1, cell.top(), width, cell.height());
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     painter.fontMetrics().elidedText(name, Qt::ElideMiddle, width));
}

void TavraFolderListbox::SetRowText(int32_t row, const QString& text) {
    QListWidgetItem* rowItem = item(row);
    if (!rowItem || rowItem->text() == text) return;
    // The row is being painted with this text already: the model's change notice would only
    // ask for the same paint again.
    const QSignalBlocker quiet(model());
    rowItem->setText(text);
}

void TavraFolderListbox::MakeRowIcon(int32_t row, const TavraFilePtr& item, double time) {
    RowIcon& slot = m_icons[static_cast<size_t>(row)];
    const int32_t s = RowHeight() - 2;
    // The time and item are recorded before anything is requested, because TakeRowIcon compares a
    // result against them.
    slot.Tag = time;
    slot.Item = item;
    slot.Pending = false;
    slot.Icon = QImage();
    if (s < 1) return;
    // The type icon now (file type icons are main-thread only), the picture later.
    slot.Icon = TypeIcon(item, s);
    // The same files as the grid's cells: a picture of any format the thumbnailer reads, not only
    // of the formats the program names (a WebP, say).
    const FolderItem file = item->GetFolderItem();
    if (file.Directory() || !FolderViewerMng::ShouldMakeThumbnail(file)) return;
    const std::shared_ptr<TaskMng> manager = AppBackGround();
    if (!manager) return;
    // Requests that are no longer waiting are dropped here, so the vector does not grow with every
    // icon made while scrolling.
    std::erase_if(m_requests, [](const std::shared_ptr<FolderListIconTask>& task) {
        return task->Outcome() != FolderListIconTask::Result::Waiting;
    });
    auto task = std::make_shared<FolderListIconTask>(this, row, item, time, s, FillColor, m_generation);
    slot.Pending = true;
    m_requests.push_back(task);
    manager->AddTask(task);
}

QImage TavraFolderListbox::TypeIcon(const TavraFilePtr& item, int32_t s) {
    const FolderItem file = item->GetFolderItem();
    // A file gone from disk gets no icon (the item logs that), whatever its type shows.
    const QString name = file.Exists() ? Thumbnailer::IconName(file) : QString();
    // The edge is part of the key, so one type at two sizes gets two entries. An empty name skips
    // the cache both on lookup and on insert.
    const QString key = name + QLatin1Char('@') + QString::number(s);
    if (!name.isEmpty())
        if (const auto known = m_typeIcons.constFind(key); known != m_typeIcons.constEnd()) return known.value();
    const PicturePtr icon = Picture::New(s, s, 32);
    if (!icon) return QImage();
    icon->Image().fill(FillColor);
    // Kept only when drawn: a failure belongs to this item, not to its type.
    const bool drawn = item->PlotIcon(icon->Graphics(), 0, 0, s);
    QImage image = icon->Image().copy();
    if (drawn && !name.isEmpty()) m_typeIcons.insert(key, image);
    // A failed drawing still returns the filled square, which the row caches like an icon.
    return image;
}

bool TavraFolderListbox::TakeRowIcon(int32_t row, const TavraFilePtr& item, double itemTime, uint64_t generation,
                                     const QImage& image) {
    if (generation != m_generation || row < 0 || static_cast<size_t>(row) >= m_icons.size()) return false;
    RowIcon& slot = m_icons[static_cast<size_t>(row)];
    // Pending is false once the request was cancelled or already answered; the time and item
    // differ when the slot was remade for something else meanwhile.
    if (!slot.Pending || slot.Tag != itemTime || slot.Item.lock() != item) return false;
    slot.Pending = false;
    // The mark is cleared before this test, so a failed picture leaves the type icon in place and
    // is not asked for again while the item stays the same.
    if (image.isNull()) return false;
    slot.Icon = image;
    // Just this row's rectangle is repainted; a row scrolled out of view picks the picture up from
    // its slot later.
    if (QListWidgetItem* rowItem = this->item(row)) viewport()->update(visualItemRect(rowItem));
    emit RowIconArrived(row);
    return true;
}

void TavraFolderListbox::CancelRequests() {
    for (const std::shared_ptr<FolderListIconTask>& task : m_requests)
        if (task->Outcome() == FolderListIconTask::Result::Waiting) task->ReqCancel();
    m_requests.clear();
    // Rows still waiting ask again when next painted.
    for (RowIcon& slot : m_icons)
        if (slot.Pending) {
            // Emptying the icon is what makes PaintRowContent call MakeRowIcon again; clearing the
            // mark alone would leave the type icon there for good.
            slot.Pending = false;
            slot.Icon = QImage();
        }
}
