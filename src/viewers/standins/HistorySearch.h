#pragma once
// Stand-in for the folder history and its Go window until the history is built: the history is
// empty and the Go window chooses nothing. Tests fill the history and answer the Go window.
//
// Threads: main thread only.
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <functional>

#include "framework/FolderItem.h"

namespace HistorySearch {

// The number of history entries.
int32_t Count();
// The absolute path of the entry, newest first; empty outside the range.
QString GetPathAtIndex(int32_t index);
// Puts the folder at the front, dropping an older entry of the same absolute path (paths compare
// case-sensitively, as the file system does). A null item is ignored.
void Add(const FolderItem& folder);
// Shows the Go window (a sheet of the parent when one is given) and answers the chosen folder,
// a null item when none.
FolderItem OpenSelector(const QString& initialText, QWidget* parent);

// ---- For tests.
// Replaces the entries (newest first).
void SetEntries(const QStringList& paths);
using Selector = std::function<FolderItem(const QString& initialText, QWidget* parent)>;
// Replaces the Go window; answers the previous one (empty: chooses nothing).
Selector SetSelector(Selector selector);

}  // namespace HistorySearch
