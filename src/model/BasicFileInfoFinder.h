#pragma once
// BasicFileInfo, second part: file references, Finder comments and labels, window proxies.
//
// File references. The program hands files around as FolderItem values; the two reference
// records are kept for the callers that store or pass one:
//   FSRef  names one existing item: its absolute path bytes plus its device and inode. It
//          resolves only while the path still names that same item (no search after a move:
//          alias records do that, see AliasMng.h). Its block form (ToBlock/FromBlock) is a
//          versioned, length-checked byte record.
//   FSSpec names an item by its device, the path of its folder and its name; the item need
//          not exist, and an alias file is named itself, not its target.
// Comments live in the extended attribute "user.xdg.comment" (UTF-8, at most 200 bytes, cut
// on whole characters); labels in "user.tavra.label" ("1".."7"; no attribute for 0). Where the
// file system refuses user attributes, reads answer the neutral result and writes leave the
// file as it was and log the failure (sender "FInfo", through ErrMng::LogError).
// Window proxies: the window's represented file (QWidget::setWindowFilePath) and its icon.
//
// Threads: no state; any thread may call. The window functions hand their work to the main
// thread when called elsewhere.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

#include "framework/FolderItem.h"

class QWidget;

namespace BasicFileInfo {

struct FSRef {
    QByteArray path;  // absolute path as the file system's bytes
    uint64_t device = 0;
    uint64_t inode = 0;

    bool IsNull() const { return path.isEmpty(); }
    // Layout: "FSRf", u8 version 1, u8 0, u16 n (path bytes, 1..4095), u64 device, u64 inode,
    // then the n path bytes (little-endian, exactly 24 + n bytes).
    QByteArray ToBlock() const;
    // nullopt for a short, long or otherwise malformed block.
    static std::optional<FSRef> FromBlock(const QByteArray& block);
};

struct FSSpec {
    uint64_t device = 0;    // st_dev of the item's folder
    QByteArray parentPath;  // the folder holding the item; for "/" itself: "/" with no name
    QString name;           // the item's name; empty only for "/"

    bool IsNull() const { return parentPath.isEmpty(); }
};

// The reference of an existing item; the null FSRef for the null or a missing item.
FSRef FInfo_GetFSRef(const FolderItem& item);
// The record of an existing item; the null FSSpec for the null or a missing item.
FSSpec FInfo_GetFSSpec(const FolderItem& item);

// The item the reference names, or the null item. A null reference logs "ResolveFSRef -- 引数不正"
// (sender "Finfo"); a path that is gone logs "ResolveFSRef -- Fail to resolve FSRef :Path = ";
// a path that now holds another item logs the errcode (ESTALE) rows.
FolderItem FInfo_ResolveFSRef(const FSRef& ref);
// The same for a block: a short or malformed one is refused like a null reference.
FolderItem FInfo_ResolveFSRef(const QByteArray& block);
// The item inside the spec's folder by its name, whether it exists or not; aliases are not
// resolved. The null item for a null spec or a name that is not one path component.
FolderItem FInfo_ResolveFSSpec(const FSSpec& spec);

// --- Finder comments and labels -------------------------------------------------------------
inline constexpr int kMaxCommentBytes = 200;

// The comment; empty when there is none, the item is missing or attributes are refused.
QString FInfo_GetFileComment(const FolderItem& item);
// Stores the comment's first 200 UTF-8 bytes (whole characters, up to a NUL); an empty comment
// removes it. Failure: logged "SetFComment", the old comment stays.
void FInfo_SetFileComment(const FolderItem& item, const QString& comment);

// The label 0..7; 0 for none, for a missing item, an unreadable or malformed attribute.
int32_t FInfo_GetFileLabel(const FolderItem& item);
// The label an attribute value names: "0".."7" (blanks around it allowed), else 0.
int32_t FileLabelOf(const QByteArray& value);
// Sets the label; a missing item or a label outside 0..7 changes nothing silently. Failure:
// logged "SetLabelOfFile", the old label stays.
void FInfo_SetFileLabel(const FolderItem& item, int32_t label);

// --- Window proxies -------------------------------------------------------------------------
// Makes the existing item the window's represented file (title path and proxy icon) and marks
// the window unmodified. A missing item changes nothing; a null window is logged.
void FInfo_SetFileRefToWindow(const FolderItem& item, QWidget* window);
// Removes the represented file and its icon; a null window changes nothing.
void FInfo_RemoveFileRefToWindow(QWidget* window);

}  // namespace BasicFileInfo
