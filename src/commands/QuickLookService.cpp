/*
 * Keeps one item as the whole state of the preview: a non-null item means shown, and Show and Hide
 * replace it and log the change.
 */
#include "commands/QuickLookService.h"

#include "foundation/LogMng.h"

namespace {
const QString kQuickLookSender = QStringLiteral("TavraQuickLookMng");
}  // namespace

bool QuickLookService::IsShown() const { return !m_shown.IsNull(); }

void QuickLookService::Show(const FolderItem& item) {
    if (item.IsNull() || !item.Exists()) return;
    // Runs before the item is replaced, so the log names the old file first.
    Hide();
    m_shown = item;
    LogMng::AddToLog(kQuickLookSender, QStringLiteral("Show:") + item.NativePath());
}

void QuickLookService::Hide() {
    if (!IsShown()) return;
    LogMng::AddToLog(kQuickLookSender, QStringLiteral("Hide:") + m_shown.NativePath());
    m_shown = FolderItem();
}

FolderItem QuickLookService::ShownItem() const { return m_shown; }
