/*
 * Default name editing that changes nothing: it only logs the refusal, with an empty name for a
 * null file.
 */
#include "viewers/RenameSheet.h"

#include "foundation/LogMng.h"
#include "model/TavraFile.h"

void RenameSheet::EditName(QWidget*, const TavraFilePtr& file, const QString&) {
    LogMng::AddToLog(QStringLiteral("ViewerOFI"),
                     QStringLiteral("EditName:名前の編集は使えません:") + (file ? file->DisplayName() : QString()));
}
