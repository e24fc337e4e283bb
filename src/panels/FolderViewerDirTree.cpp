/*
 * Tints a folder tree from a style package and turns drops on its rows into file moves. Opening
 * the tree copies the style's colours into FillColor, TextColor and the palette, and later
 * painting reads only FillColor, so the styled tint shows once the open event has run. Drops take
 * a separate path, from the list's DropObject signal through the row's folder item to FileAction.
 * Both paths catch standard exceptions and log them.
 */
#include "panels/FolderViewerDirTree.h"

#include <QMimeData>
#include <QPainter>
#include <QPalette>
#include <QUrl>

#include <exception>
#include <vector>

#include "foundation/ErrMng.h"
#include "framework/DroppedFiles.h"
#include "framework/Fonts.h"
#include "framework/ScopedOptionKey.h"
#include "model/FileAction.h"
#include "panels/KiriFolderTreeListItem.h"
#include "style/TavraStyle.h"
#include "style/TavraStyleGraphics.h"

namespace {
const QString kDirListStylePackage = QStringLiteral("app.folderView.dirList");
const QString kDirListSender = QStringLiteral("FolderViewerDirTree");
const QString kDirListDropSender = QStringLiteral("WinTabFolder.MDirList.DropObject");

}  // namespace

FolderViewerDirTree::FolderViewerDirTree(QWidget* parent) : KiriDirTree(parent) {
    connect(this, &SpringListBox::DropObject, this, &FolderViewerDirTree::DropOnRow);
}

// Defaulted here because the unique_ptr member needs the complete TavraStyleGraphics, which the
// header only forward-declares.
FolderViewerDirTree::~FolderViewerDirTree() = default;

TavraStyleGraphics& FolderViewerDirTree::StyleGraphics() {
    if (!SG) SG = std::make_unique<TavraStyleGraphics>(kDirListStylePackage);
    return *SG;
}

void FolderViewerDirTree::Event_Open() {
    try {
        if (const auto style = StyleGraphics().Style()) {
            FillColor = style->PropColor(QStringLiteral("fillColor")).ToQColor();
            TextColor = style->PropColor(QStringLiteral("textColor")).ToQColor();
            const int32_t size = style->PropInteger(QStringLiteral("textSize"));
            const QString fontName = style->PropString(QStringLiteral("textFont"));
            // A size of 0 or less keeps the widget's current font; size 12 with an empty name asks
            // for "System" at 12.
            if (size > 0) setFont(FrameworkFont(fontName.isEmpty() ? QStringLiteral("System") : fontName, size));
            QPalette colours = palette();
            colours.setColor(QPalette::Text, TextColor);
            // The space below the last row is the side bar's tint too.
            colours.setColor(QPalette::Base, FillColor);
            setPalette(colours);
        }
    } catch (const std::exception& e) {
        ErrMng::LogError(kDirListSender, QString::fromUtf8(e.what()));
    }
    // Outside the try block, so a style that fails to load still lets the tree open.
    KiriDirTree::Event_Open();
}

// Returning false leaves a selected row's background to the caller; true reports it as painted
// here.
bool FolderViewerDirTree::Event_CellBackDropPaint(QPainter& painter, const QStyleOptionViewItem& option,
                                                  const QModelIndex& index) {
    if (selectionModel() && selectionModel()->isSelected(index)) return false;
    painter.fillRect(option.rect, FillColor);
    return true;
}

void FolderViewerDirTree::DropOnRow(const QMimeData* data, int32_t row, int32_t action) {
    const auto item = std::dynamic_pointer_cast<KiriFolderTreeListItem>(GetItemForRow(row));
    if (!item || !data) return;
    // Held outside the try block so the handler below can still name the destination.
    const FolderItem destination = item->GetFolderItem();
    try {
        const std::vector<FolderItem> items = DroppedLocalFiles(data);
        if (items.empty() || destination.IsNull() || !destination.Exists() || !destination.Directory()) return;
        // Window managers keep the Alt-drag for moving windows: Ctrl's copy stands for Option.
        const ScopedOptionKey copy(action == Qt::CopyAction);
        // The key object above must outlive this call, as it is what turns the move into a copy.
        FileAction::MoveFilesToDirectoryWithUI(items, destination);
    } catch (const std::exception&) {
        ErrMng::LogError(kDirListDropSender, QStringLiteral("ファイルの移動に失敗しました(to=") +
                                                 destination.AbsolutePath() + QStringLiteral(")"));
    }
}
