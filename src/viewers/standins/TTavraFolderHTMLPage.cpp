/*
 * Logs one row, source path then destination, when the task runs. Both are const members set at
 * construction, so nothing can reassign them between queueing and running; a null folder leaves
 * the source part empty.
 */
#include "viewers/standins/TTavraFolderHTMLPage.h"

#include "foundation/LogMng.h"

TTavraFolderHTMLPage::TTavraFolderHTMLPage(const FolderItem& destination, const TavraFolderPtr& folder)
    : m_destination(destination), m_folder(folder) {
    SetTaskName(QStringLiteral("ウェブページの書き出し"));
}

Variant TTavraFolderHTMLPage::RunTask(const Variant& input) {
    (void)input;
    LogMng::AddToLog(LogSender(), QStringLiteral("書き出し : ") +
                                      (m_folder ? m_folder->GetFolderItem().NativePath() : QString()) +
                                      QStringLiteral(" >> ") + m_destination.NativePath());
    return Variant();
}
