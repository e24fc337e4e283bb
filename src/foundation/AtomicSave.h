#pragma once
// AtomicSave: the one way the program replaces a file it keeps (settings stores, dictionary
// files, pickups, small text files, printed PDFs).
//
// WriteFile makes a temporary file in the file's own folder, writes the bytes through its own
// descriptor (short writes and EINTR go on; any other failure ends the save), fsyncs it, renames
// it over the file and fsyncs the folder. WriteFileWith is the same save for contents too large to
// hold in memory (a joined PDF of hundreds of MB): a writer streams them through the descriptor.
// A failure before the rename removes the temporary file and leaves the old file as it was, byte
// for byte; a file that did not exist stays missing (never a 0-byte or cut-short file). Qt's
// QSaveFile is not used: in Qt 6.4 its commit() answers true on a full disk although its buffered
// bytes never reached it.
//
// Temporary files carry a name reserved to this program, which no user would choose:
// ".tavra-save-" + six random letters and digits + "." + the file's name + ".tavra-tmp" (the
// file's name cut short, byte-wise, where the whole would pass the 255-byte limit of a name).
// While a save writes its temporary file it holds an exclusive flock(2) lock on it, so a clean-up
// never takes the file of a save under way (in this process or another); a killed save's lock
// went with it. The clean-ups below remove only entries of exactly that form that are regular
// files owned by this user, not locked, never a link and never through one (the folder's entries
// are opened and removed relative to the folder itself), and log every removal (the debug log
// and the system log).
//
// Symbolic links: a path that is a link is followed to a regular file, and that file is replaced
// in its own folder (the link stays a link). A link that leads nowhere, or to something that is no
// regular file, is refused, as is a path that is itself no regular file.
// The new file takes the permission bits of the file it replaces; a new file gets 0644 less the
// umask. Other metadata (user attributes, owner) is the caller's.
//
// Paths are absolute native bytes. Any thread may call; nothing is shared. Failures are logged
// through ErrMng under "AtomicSave" (a refused no-replace save of an existing name excepted).
#include <QByteArray>
#include <QString>

#include <functional>

namespace AtomicSave {

struct Result {
    int error = 0;    // 0 saved, else the errno of the failure
    QString message;  // why (without the file's name), for the user; empty when saved
    bool Ok() const { return error == 0; }
};

// What a save of the path would replace.
struct Target {
    QByteArray path;    // the regular file to replace (a link's final target); the path itself when missing
    bool exists = false;  // a regular file is there (what readers may read)
    bool link = false;    // the path is a symbolic link
    int error = 0;        // non-zero: the path cannot be saved (dangling link, no regular file)
    QString refusal;      // why, when error is set
};
Target Resolve(const QByteArray& path);

enum class Existing {
    Replace,  // the usual save: replaces the file (or the regular file a link leads to)
    Keep,     // only creates: an existing item of the name (a link too) is kept, error EEXIST
};
Result WriteFile(const QByteArray& path, const QByteArray& bytes, Existing existing = Existing::Replace);

// Writes a save's contents through the temporary file's descriptor (open for writing, at its
// start; not to be closed) and answers 0, or the errno of the failure, which ends the save as a
// failed write does. It runs on the calling thread, before the fsync and the rename.
using Writer = std::function<int(int fd)>;
// WriteFile with the contents from `write`. A writer that throws has the temporary file removed
// and the exception goes on to the caller (the old file as it was).
Result WriteFileWith(const QByteArray& path, const Writer& write, Existing existing = Existing::Replace);
// Writes the bytes through the descriptor whole (short writes and EINTR go on) and answers 0 or
// the errno of the failure; a write that makes no progress answers ENOSPC. For writers.
int WriteAll(int fd, const char* data, qsizetype size);

// The same save on the program's one save thread, for a caller that need not wait for the disk
// (a settings file or tool-bar item created at start-up: its fsyncs would hold the first window
// back). Answers at once; the saves run one after another in the order they were asked for, and
// `done` (when given) runs on the save thread with the result. WriteFile and WriteFileWith wait
// for the saves queued before them, so a later save of the same file always lands after them.
void WriteFileInBackground(const QByteArray& path, const QByteArray& bytes, Existing existing,
                           std::function<void(const Result&)> done = {});
// Waits until every save queued so far has ended (at once on the save thread itself, and when
// none is queued). The program waits here before it ends.
void WaitForBackgroundSaves();
// Waits for the queued saves as WaitForBackgroundSaves does, then ends the save thread and joins it
// (the program's end); a save asked for later starts it again. Not from the save thread.
void EndBackgroundSaves();

// Renames a regular file without ever replacing an existing item: 0 or the errno. Where the file
// system lacks RENAME_NOREPLACE it links under the new name and unlinks the old one, undoing the
// link when that fails.
int RenameNoReplace(const QByteArray& from, const QByteArray& to);

// Whether `entry` is the name of a temporary file WriteFile makes for a file named `name`.
bool IsLeftoverName(const QByteArray& entry, const QByteArray& name);
// Whether `entry` is the name of a temporary file WriteFile makes for any file.
bool IsTemporaryName(const QByteArray& entry);
// Removes the leftovers of saves of the file named `name` killed before their rename, in the
// folder (see above for what is taken). Answers how many went.
int RemoveLeftovers(const QByteArray& folder, const QByteArray& name);
// The same for the file at the path, in the folder its saves write their temporary files to: its
// own folder, or for a link to a regular file that file's folder. Nothing for a path that cannot
// be saved (a dangling link, no regular file).
int RemoveLeftoversOf(const QByteArray& path);
// RemoveLeftoversOf the first time this run asks it for the path, nothing after that (a save of
// this run that fails removes its own temporary file: only earlier runs leave any). Answers how
// many went.
int RemoveLeftoversOnce(const QByteArray& path);
// Removes the leftovers of every file's saves in the folder (for folders whose saves are all the
// program's, such as the settings folder). Answers how many went.
int SweepFolder(const QByteArray& folder);

}  // namespace AtomicSave
