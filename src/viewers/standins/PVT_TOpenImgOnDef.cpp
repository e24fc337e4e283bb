/*
 * Notes a task's files in a shared journal when the task is made, and logs one line per file when
 * it runs. A mutex guards the journal wherever it is touched.
 */
#include "viewers/standins/PVT_TOpenImgOnDef.h"

#include <mutex>

#include "foundation/LogMng.h"

namespace {
std::mutex g_openImgJournalMutex;
std::vector<std::vector<FolderItem>>& OpenImgJournal() {
    static std::vector<std::vector<FolderItem>> journal;
    return journal;
}
}  // namespace

PVT_TOpenImgOnDef::PVT_TOpenImgOnDef(const FList& files) : m_files(files) {
    SetTaskName(QStringLiteral("画像を開く"));
    std::lock_guard lock(g_openImgJournalMutex);
    // Noted at construction, so a task that is cancelled or never run is in the journal too.
    OpenImgJournal().push_back(files.GetFiles());
}

Variant PVT_TOpenImgOnDef::RunTask(const Variant& input) {
    (void)input;
    if (m_files.Count() == 0) {
        ReqCancel();
        return Variant();
    }
    for (int32_t i = 0; i < m_files.Count(); ++i)
        LogMng::AddToLog(LogSender(), QStringLiteral("would open ") + m_files.GetFileAtIndex(i).NativePath());
    return Variant();
}

std::vector<std::vector<FolderItem>> PVT_TOpenImgOnDef::Journal() {
    std::lock_guard lock(g_openImgJournalMutex);
    // The copy is made while the lock is held, giving the caller a snapshot.
    return OpenImgJournal();
}

void PVT_TOpenImgOnDef::ClearJournal() {
    std::lock_guard lock(g_openImgJournalMutex);
    OpenImgJournal().clear();
}
