/*
 * Keeps one process-wide record of rename requests and logs each one, showing no window.
 * OpenEditor overwrites the last request and raises the count; both stay readable until
 * ResetForTesting puts a fresh record in place.
 */
#include "viewers/standins/FNameEditor.h"

#include "foundation/LogMng.h"

namespace {
struct FNameEditorRecord {
    FNameEditor::Request last;
    int count = 0;
};
FNameEditorRecord& NameEditorRecord() {
    static FNameEditorRecord record;
    return record;
}
}  // namespace

namespace FNameEditor {

void OpenEditor(QWidget* parent, const TavraFilePtr& file, const QString& initialText) {
    FNameEditorRecord& record = NameEditorRecord();
    // The record holds the parent as a QPointer, so it turns null if the widget is destroyed.
    record.last = Request{parent, file, initialText};
    ++record.count;
    LogMng::AddToLog(QStringLiteral("FNameEditor"),
                     QStringLiteral("OpenEditor:") + (file ? file->DisplayName() : QString()) + QLatin1Char(',') +
                         initialText);
}

Request LastRequest() { return NameEditorRecord().last; }
int RequestCount() { return NameEditorRecord().count; }
void ResetForTesting() { NameEditorRecord() = FNameEditorRecord(); }

}  // namespace FNameEditor
