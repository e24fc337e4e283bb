#include "panels/TavraPanelBase.h"

#include <QKeyEvent>

#include "controls/KeyText.h"
#include "foundation/ErrMng.h"
#include "commands/HistorySearchService.h"

TavraPanelBase::TavraPanelBase(QWidget* parent) : QWidget(parent) {}

TavraPanelBase::~TavraPanelBase() = default;

int32_t TavraPanelBase::Count() { return Folder ? Folder->Count() : 0; }

TavraFolderPtr TavraPanelBase::CrFolder() {
    if (Folder) return Folder;
    // The window asks before its first page update; an empty folder keeps it going.
    ErrMng::LogError(QStringLiteral("TvFVP"), QStringLiteral("無効なフォルダ要求です（エラーは回避されます）"));
    return TavraFolder::New();
}

void TavraPanelBase::SetFolder(const TavraFolderPtr& folder) {
    Event_FolderReleased();
    Folder = folder;
    Event_FolderChanged();
    // A folder deleted meanwhile is shown but not remembered as visited.
    if (folder && folder->Exists()) HistorySearchService::Current()->Add(folder->GetFolderItem());
}

void TavraPanelBase::keyPressEvent(QKeyEvent* event) {
    const QString key = FrameworkKeyText(*event);
    if (!key.isEmpty() && Event_KeyDown(key)) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}
