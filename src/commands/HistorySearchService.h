#pragma once
// The folder history with its Go window ("移動"), and the search folders that fill from a name
// search.
//
// The application installs search's HistorySearchServices. This class's own answers, where none
// is installed (tests of the windows below): the history lives in memory only (newest first, one
// entry per absolute path), the Go window chooses nothing and no search folder is made.
// Threads: main thread only.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>

#include "commands/Service.h"
#include "framework/FolderItem.h"

class TavraFolder;
using TavraFolderPtr = std::shared_ptr<TavraFolder>;

class QWidget;

class HistorySearchService : public Service<HistorySearchService> {
public:
    // The number of history entries.
    virtual int32_t Count() const;
    // The absolute path of the entry, newest first; empty outside the range.
    virtual QString GetPathAtIndex(int32_t index) const;
    // Puts the folder at the front, dropping an older entry of the same absolute path (paths
    // compare case-sensitively). A null item is ignored.
    virtual void Add(const FolderItem& folder);
    // Shows the Go window (a sheet of the parent when one is given); the chosen folder, a null
    // item when none.
    virtual FolderItem OpenSelector(const QString& initialText, QWidget* parent);

    // A search folder for the keyword; null when none can be made.
    virtual TavraFolderPtr NewSearchFolder(const QString& keyword);
    // When the folder is a search folder: searches it again for the keyword and answers true.
    virtual bool SetSearchKeyword(const TavraFolderPtr& folder, const QString& keyword);
    // The keyword of a search folder ("" for one without keyword); nothing for any other folder.
    virtual std::optional<QString> SearchKeyword(const TavraFolderPtr& folder) const;

private:
    QStringList m_entries;
};
