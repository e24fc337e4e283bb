/*
 * Keeps one FolderItem as the whole state: a non-null item means shown, so flag and file cannot
 * disagree.
 */
#include "viewers/standins/TavraQuickLookMng.h"

#include "foundation/LogMng.h"

namespace {
FolderItem& QuickLookShown() {
    static FolderItem shown;
    return shown;
}
const QString kQuickLookSender = QStringLiteral("TavraQuickLookMng");
}  // namespace

namespace TavraQuickLookMng {

bool IsShown() { return !QuickLookShown().IsNull(); }

void Show(const FolderItem& item) {
    if (item.IsNull() || !item.Exists()) return;
    // Showing the file already shown is no special case: it logs a Hide and then a Show.
    Hide();
    QuickLookShown() = item;
    LogMng::AddToLog(kQuickLookSender, QStringLiteral("Show:") + item.NativePath());
}

void Hide() {
    if (!IsShown()) return;
    // The path has to be read before the reset clears it.
    LogMng::AddToLog(kQuickLookSender, QStringLiteral("Hide:") + QuickLookShown().NativePath());
    QuickLookShown() = FolderItem();
}

FolderItem ShownItem() { return QuickLookShown(); }

}  // namespace TavraQuickLookMng
