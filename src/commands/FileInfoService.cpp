/*
 * Keeps the visible choice as text in the preferences and the target in a member.
 */
#include "commands/FileInfoService.h"

#include "foundation/LogMng.h"
#include "settings/AppPref.h"

namespace {
const QString kFileInfoVisibleKey = QStringLiteral("FInfoViewer:Visible");
}  // namespace

void FileInfoService::SetVisible(bool visible) {
    AppPref::AppPref_SetPref(kFileInfoVisibleKey, visible ? QStringLiteral("True") : QStringLiteral("False"));
}

// The comparison is exact, so "true" or "1" reads as false.
bool FileInfoService::IsVisible() const { return AppPref::AppPref_GetPref(kFileInfoVisibleKey) == QStringLiteral("True"); }

TavraFilePtr FileInfoService::Target() const { return m_target; }

void FileInfoService::SetTarget(const TavraFilePtr& target) {
    // Shares ownership until the next call; setting the same file again is logged too.
    m_target = target;
    LogMng::AddToLog(QStringLiteral("FInfoV"), QStringLiteral("ターゲットファイルを変更します"));
}
