#pragma once
// Alias records and alias files: references to files and folders that survive renaming and
// moving.
//
// An alias record is our own byte record (see AliasRecord.h): the item's absolute path, its
// device and inode, its birth time where the file system keeps one, and its kind. Callers hold
// it as the alias record text: a QString with one character (U+0000..U+00FF) per byte of the
// record, so that it survives being stored in objects, menu items, settings and files byte for
// byte. The empty text stands for no record.
//
// Resolving a record tries the recorded path first (accepted only while it still names the
// same device, inode and birth time), then looks for the inode on the same device within the
// record's old folder tree (and its parent's), bounded in depth and count and never following
// a symbolic link. A damaged or foreign record resolves to the null item without a log.
//
// Alias files are symbolic links (ResolveAliasFile follows the chain), or data-fork alias
// files: a file whose name's last "."-part is "alias" (any case) holding one record text,
// read only while it is at most 8 KiB long (a record of the longest path is about 4.1 KB).
//
// The `interactive` flags are kept for the callers' sake: nothing here ever asks the user.
// Threads: no state; any thread may call. Failure results: empty text / null item; the logs
// are the ones named at each function (sender "AliasMng", through ErrMng::LogError).
#include <QByteArray>
#include <QString>

#include "framework/FolderItem.h"

namespace AliasMng {
// The record text's bytes: one byte per character. Empty when the text is empty or holds a
// character above U+00FF (it then is no record text).
QByteArray TextToHandle(const QString& text);
// The record text of the bytes: one character per byte, zero bytes included.
QString HandleToText(const QByteArray& bytes);

// The alias record text of the item; empty for the null item, a missing item and on failure
// (nothing logged).
QString CreateAlias(const FolderItem& item);

// The item the record names, or the null item (empty, damaged or foreign record, target gone;
// nothing logged).
FolderItem ResolveAlias(const QString& record, bool interactive = false);

// The item at the record's path when one of the recorded kind (file or folder) is there, else the
// null item: a document saved the way most editors save (a new file renamed over the old) keeps
// its path but not its inode, so the record itself no longer names it.
FolderItem ResolveAliasPath(const QString& record);

// The final target of a symbolic link chain; for an item that is no link, the target of a
// data-fork alias file (ResolveDataforkAliasFile). The null item for the null item, a plain
// file that is neither kind, and on failure. A dangling or looping link logs
// "エイリアスの解決に失敗しました:File=<path>,ErrCode=<errno>".
FolderItem ResolveAliasFile(const FolderItem& item, bool interactive = false);

// The target named by a data-fork alias file; the null item for the null or a missing item,
// another name (not logged), a file over 8 KiB ("file too large;rejected to open file:
// F=<path>") or one that cannot be read ("fail to open file: F=<path>").
FolderItem ResolveDataforkAliasFile(const FolderItem& item, bool interactive = false);

// True when the name's last "."-separated part is "alias", without regard to case ("alias",
// "Top.alias", "TOP.ALIAS"; not "alias.txt" or "x.aliases").
bool IsDataforkAliasName(const QString& name);

// The longest data-fork alias file that is read.
inline constexpr qint64 kMaxDataforkAliasBytes = 8192;
}  // namespace AliasMng
