#pragma once
// FileAction: the program's own file operations with their dialogs and Int32 status codes:
// 0 done, 1 item missing (or an old item survived its deletion), 2 bad input or refused name,
// 6 locked item, 1000 refused or cancelled by the user.
// Main thread only where a dialog may be shown (SetFileNameWithUI); the others take no lock,
// keep no state and may run on a worker as long as no two callers work on the same files.
//
// Names: "/" is the path separator and NUL cannot be stored, so names holding either, and "."
// and "..", are refused. Names, extensions and type codes compare without regard to letter
// case, paths exactly. A rename never replaces another item.
#include <QString>
#include <QStringConverter>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class FolderItem;

namespace FileAction {
// Status codes of the operations.
enum : int32_t {
    kDone = 0,
    kMissing = 1,
    kBadInput = 2,
    kLocked = 6,
    kCancelled = 1000,
};

// Longest file name the file system stores, in bytes of UTF-8.
constexpr int kMaxNameBytes = 255;

// The longest prefix of whole characters (grapheme clusters, so a letter keeps its combining
// marks) whose UTF-8 text is at most `budget` bytes.
QString CutToUtf8Bytes(const QString& text, int budget);

// ---- Names as bytes ----------------------------------------------------------------------------
// Names taken from items go by their bytes (FolderItem::NameBytes), so that a name that is no
// valid UTF-8 is never turned into another (each bad byte shown as U+FFFD) on its way through
// text. Valid UTF-8 gets the same answers as the text functions.
// The longest prefix of whole characters (CutToUtf8Bytes for valid UTF-8; else sequences of
// valid UTF-8 are kept whole and a bad byte counts on its own) of at most `budget` bytes.
QByteArray CutNameBytes(const QByteArray& name, int budget);
// Body and extension (without its ".") split at the last "."; a leading dot starts no extension
// (".profile" is all body), as BasicFileInfo splits a name.
void SplitNameBytes(const QByteArray& name, QByteArray& body, QByteArray& extension);
// FindName over bytes: the same numbering and byte budgets, the body cut by CutNameBytes.
QByteArray FindNameBytes(const FolderItem& folder, const QByteArray& body, const QByteArray& extension);

// ---- Free names, renaming, text files -------------------------------------------------------
// A name not used in the folder: body + extension when free, else body_2 + extension, body_3 ...
// with the body cut (on whole UTF-8 characters) to a budget of 240 bytes less the number's
// digits; the whole name never exceeds kMaxNameBytes bytes (a long extension cuts the body
// further). The extension may come with or without its "."; "" and "." mean none. Empty when the
// folder is null, missing or no folder, or when no valid name fits.
// The name is free when checked; creating the item is the caller's (use a no-replace create).
QString FindName(const FolderItem& folder, const QString& body, const QString& extension);

// Whether the text can name an item: not empty, not "." or "..", no "/" and no NUL, at most
// kMaxNameBytes bytes of UTF-8.
bool IsValidFileName(const QString& name);

// Renames the item as the user typed it. 0 done (also when the name is the same but for letter
// case: then only the case is changed), 2 null or missing item, empty or refused name (a message
// tells the user why, through ModMessage), or the rename failed; 6 locked item. A name taken by
// another item in the folder gets the next free numbered name (FindName); should the name be
// taken between the check and the rename, the next one is tried.
int32_t SetFileNameWithUI(FolderItem& item, const QString& newName);

// Gives a picture file the extension of its Mac type (its type attribute): a "GIFf" file named
// x.jpg becomes x.gif (or x_2.gif when taken). True when the item was renamed; false for a null
// or missing item, an item without type or extension, a type the extension table lacks, an
// extension that already fits, or a failed rename. The new extension is the type's first in the
// table ("tiff" for "TIFF"), or `preferred` when that is one of the type's (a conversion names
// its files by the image format table's extension, "tif").
bool CorrectExtension(FolderItem& item, const QString& preferred = QString());

// The whole file as text in the encoding (nullopt: UTF-8). maxBytes > 0 refuses a longer file
// (logged under "FileAction"); 0 or less: no limit. Empty on any failure.
QString ReadTextFile(const FolderItem& item, std::optional<QStringConverter::Encoding> encoding,
                     int64_t maxBytes);

// Writes the text (UTF-8, no line end added) as the file. With keepExisting an existing file is
// left as it is and the answer is false. Otherwise an existing file is replaced through a
// temporary file renamed over it, so a failed write leaves it as it was. True when the file
// exists after writing. Failures are logged under "FileAction".
bool CreateTextFile(const FolderItem& item, const QString& text, bool keepExisting);

// Test seam: called by the renames after a free name was chosen and before the item is renamed
// to it (so a test can take the name meanwhile). Answers the previous one; empty: none.
using NameChosenHook = std::function<void(const FolderItem& folder, const QString& name)>;
NameChosenHook SetNameChosenHook(NameChosenHook hook);

// ---- Whole trees -----------------------------------------------------------------------------
// Deletes a file or a folder with everything in it, without the trash; children are taken from
// the last to the first and links are deleted, never followed. The deletion never crosses into
// another mount (as `rm --one-file-system`): a folder that is the root of a mount or holds one
// (another file system, or a bind mount of the same one) is refused with 2 before anything is
// deleted, and the refusal logged with the mount's path. stopAtErrors: the first locked
// file ends the operation with 6 and the rest stays; otherwise locked files (and the folders
// holding them) stay, everything else is deleted and the first failure's code is logged and
// returned. 0 done (a child that vanished meanwhile needs no deleting), 1 null or missing item,
// or an item that survived its deletion; 2 a mount in the way; 6 locked file (a locked file given
// alone stays too).
int32_t DeleteFolder(const FolderItem& item, bool stopAtErrors);

// ---- Moving, copying and trashing sets of items ----------------------------------------------
// Main thread: these may show modal message boxes (ModMessage, caution icon).
//
// Moves or copies the items into the folder, as a drop does: items on the destination's volume
// are moved, others copied; with the Option key (Alt) held, everything is copied; an item
// copied into the folder where it lies is duplicated as "<body>のコピー<.ext>" (FindName).
// Refusals (locked destination, destination inside an item, a file over a folder) are shown and
// give 1000; same-named items are replaced only after the user chose "入れ替え" (else 1000).
// A replaced item goes only once the new one is in place under its name: the new item is
// moved or copied into a hidden staging folder in the destination first, so a failed transfer
// keeps the old item. 0 done; 2 bad input (empty list, null or missing item or destination,
// destination no folder); 1 or 6 when an old item could not be deleted (told to the user, its
// remains are kept under a free name and the rest stops); otherwise the errno of the first item
// whose move or copy failed (every failure is logged under "FileAction"; the others go on).
int32_t MoveFilesToDirectoryWithUI(const std::vector<FolderItem>& items, const FolderItem& destination);

// Copies a file, a link (as a link) or a whole folder tree into the folder; an existing folder
// of the source's name receives the copies, an existing file is never replaced. 0 done; 2 null or
// missing source or destination, a destination that is no folder or lies inside the source;
// otherwise the errno of the first failure (logged under "FileAction"), where the copy stops.
int32_t CopyFolderTo(const FolderItem& source, const FolderItem& destination);

// Moves the items to the freedesktop trash of their volumes (the home trash, or the volume's
// ".Trash-<uid>", made when missing), each under a name free in both "files" and "info"; the
// ".trashinfo" record (original path, deletion date) is written before the move and removed
// again when the move fails. Items that are null, missing, a volume root or locked are skipped.
// An item already inside a trash (Volumes::IsInTrash) stays where it is, silently and counted
// as gone: it is in the trash, and moving it again would orphan its record and write one whose
// origin is the trash itself.
// 0 when every item went; 2 for an empty list; otherwise the code of the first item that did
// not go (1 missing, 2 a volume root, 6 locked, else the errno), each logged under "FileAction".
int32_t MoveFilesToTrash(const std::vector<FolderItem>& items);
}  // namespace FileAction
