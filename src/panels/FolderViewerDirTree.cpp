#include "panels/FolderViewerDirTree.h"

#include <QPainter>
#include <QPalette>

#include <exception>

#include "foundation/ErrMng.h"
#include "framework/Fonts.h"
#include "style/TavraStyle.h"
#include "style/TavraStyleGraphics.h"

namespace {
const QString kDirListStylePackage = QStringLiteral("app.folderView.dirList");
const QString kDirListSender = QStringLiteral("FolderViewerDirTree");
}  // namespace

FolderViewerDirTree::FolderViewerDirTree(QWidget* parent) : KiriDirTree(parent) {}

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
    KiriDirTree::Event_Open();
}

bool FolderViewerDirTree::Event_CellBackDropPaint(QPainter& painter, const QStyleOptionViewItem& option,
                                                  const QModelIndex& index) {
    if (selectionModel() && selectionModel()->isSelected(index)) return false;
    painter.fillRect(option.rect, FillColor);
    return true;
}
