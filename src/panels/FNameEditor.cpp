#include "panels/FNameEditor.h"

#include <QWidget>

#include "foundation/StringUtil.h"
#include "panels/WinFileNameEdit.h"
#include "viewers/RenameSheet.h"

namespace {

// A hidden extension leaves the display name the start of the name; a display name that is a
// translation is neither equal nor a start, and renaming that item would surprise the user.
bool fnameDisplayNameFits(const QString& name, const QString& displayName) {
    if (Equals(name, displayName)) return true;
    const QString normalName = StringUtil::NormalizeUTF8String(name);
    const QString normalDisplay = StringUtil::NormalizeUTF8String(displayName);
    return normalName.left(normalDisplay.size()) == normalDisplay;
}

}  // namespace

namespace FNameEditor {

bool CanEdit(const TavraFilePtr& file) {
    if (!file || !file->Exists()) return false;
    const FolderItem item = file->GetFolderItem();
    if (item.IsNull() || !item.Visible() || item.Locked()) return false;
    return fnameDisplayNameFits(item.Name(), file->DisplayName());
}

void OpenEditor(QWidget* parent, const TavraFilePtr& file, const QString& header) {
    if (!parent || !CanEdit(file)) return;
    auto* sheet = new WinFileNameEdit(parent->window());
    sheet->SetFile(parent->window(), file, header);
}

namespace {
class FNameEditorSheet : public RenameSheet {
public:
    void EditName(QWidget* parent, const TavraFilePtr& file, const QString& header) override {
        OpenEditor(parent, file, header);
    }
};
}  // namespace

void Install() { RenameSheet::Install(std::make_shared<FNameEditorSheet>()); }

}  // namespace FNameEditor
