#pragma once
// The folder history: every folder a thumbnail grid has shown, newest first (index 0), kept
// across launches in "ViewerHistory.pref" in the settings folder (key "ViewerHistory": the marker
// "Class:HistorySearch", "Version" and "CompVer" 101, and "NameList"/"PathList" dictionaries keyed
// 0..n-1). Found again by name (a prefix, letter case ignored) or by a piece of the path (case
// counts: paths are POSIX paths) for the Go window, and read by the Recent Folders menu.
//
// The history loads on the first call that needs it (each function below but Save and Release),
// once per run, also when loading fails. It is written only by SaveHistorySearch, and only when it
// was loaded in this run; both the Go window's opening and the save cut it to the 301 newest
// entries.
//
// Failures: a damaged stored history logs "保存されていた履歴情報の読み込みに失敗しました" under
// "HistorySearch" and keeps the complete entries read before the fault.
// Threads: main thread only.
#include <QString>
#include <QStringList>

#include <cstdint>

#include "framework/FolderItem.h"

class QWidget;

namespace HistorySearch {

// The most entries kept once the Go window opens or the history is saved.
constexpr int32_t kKeptEntries = 301;

void InitHistorySearch();
// Writes the history into "ViewerHistory.pref"; nothing when it was never loaded in this run.
void SaveHistorySearch();
// Records the folder as the newest entry (an older entry of the same path goes). A null item is
// ignored. ".Trash" and "Trash", and the home trash's "files" folder, are named "ゴミ箱".
void Add(const FolderItem& folder);
// The paths of the entries that match and whose folders exist, oldest first: those whose name
// begins with the text (letter case ignored), or, only when none of those exists, those whose
// path contains it. Nothing for "".
QStringList Search(const QString& text);
int32_t Count();
// "" outside 0..Count-1.
QString GetPathAtIndex(int32_t index);
QString GetNameAtIndex(int32_t index);
// Cuts the history to its kKeptEntries newest entries.
void CutHistory();
// Shows the Go window ("移動"): a window-modal dialog on the parent when one is given, else an
// application-modal one; returns once it hides, with the chosen folder (null when none).
FolderItem OpenSelector(const QString& text, QWidget* parent);
// Forgets the history and its store: the next call loads again (the module's finalisation).
void ReleaseHistorySearch();
bool IsInitted();

}  // namespace HistorySearch
