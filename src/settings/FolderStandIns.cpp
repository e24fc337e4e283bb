/*
 * Remembers a folder item with its last seen modification time, so that Update can report changes
 * by comparing times. The pickup variant also makes its file when that is missing.
 */
#include "settings/FolderStandIns.h"

#include "foundation/LogMng.h"
#include "settings/SettingsFile.h"

TavraFolder::TavraFolder(const FolderItem& item) : m_item(item) {
    if (!m_item.IsNull()) m_modifiedNs = m_item.ModificationTimeNs();
}

// A missing item is recorded as time 0 and answers true on every call until it exists.
bool TavraFolder::Update() {
    const auto info = m_item.Info();
    const int64_t now = info ? info->modifiedNs : 0;
    const bool changed = !info || now != m_modifiedNs;
    m_modifiedNs = now;
    return changed;
}

namespace {
const QString Sender = QStringLiteral("TavraPickUpFolder");

// Logs the start before the pickup file is opened.
const FolderItem& LogStart(const FolderItem& item) {
    LogMng::AddToLog(Sender, QStringLiteral("初期化開始"));
    return item;
}
}  // namespace

// The base starts from the null item: a time taken before Save would be stale, and the first
// Update would report a false change.
TavraPickUpFolder::TavraPickUpFolder(const FolderItem& item) : TavraFolder(FolderItem()), m_file(LogStart(item)) {
    if (!item.IsNull() && !item.Exists()) {
        m_file.Save();
        if (!SettingsFile::SetAttribute(item.AbsolutePath(), "user.tavra.hideext", QByteArrayLiteral("1")))
            LogMng::AddToLog(Sender, item.Name() + QStringLiteral("の拡張子を隠せません"));
    }
    // The folder part records the item once its file exists.
    m_item = item;
    m_modifiedNs = item.IsNull() ? 0 : item.ModificationTimeNs();
    LogMng::AddToLog(Sender, QStringLiteral("初期化完了"));
}
