#pragma once
// One preference file: a flat dictionary of settings under text keys whose levels are separated
// by ":" ("AppPref:LastOpenVer"), kept in the file as one archive and nothing else.
// Changes stay in memory until SavePref, which writes a temporary file and renames it over the
// old one (AtomicSave), keeping the file's user attributes (Mac type and creator). Opening removes
// the temporary files of saves that were killed (AtomicSave::RemoveLeftoversOf). A file that is
// a link is read and saved through the link; a link to nothing or to no file reads as empty and
// the save refuses, saying why.
// A file that cannot be read (damaged archive, no dictionary) is moved aside as
// "<name>.bad-<time>", the user is told once, and the store starts empty; where it cannot be
// moved, the store never writes over it.
// Failures inside an operation are caught and reported through PrefMng_OutLink (GetPrefCount
// excepted); the answer is then the neutral one (a failed creation of a missing file is reported
// from the save thread, through a queued call). Main thread only; no lock.
#include <QString>

#include "framework/Dictionary.h"
#include "framework/FolderItem.h"
#include "framework/Variant.h"

#include <cstdint>

class PrefMng {
public:
    PrefMng() = default;
    // Lets a creation of its file still queued on the save thread finish first, so the file is
    // whole (or its failure told) before whoever dropped the store removes or reuses its folder.
    virtual ~PrefMng();

    FolderItem GetPrefF();
    // The key's value; nil when there is no such key.
    Variant GetPref(const QString& key);
    // Opens the store on the file, creating a missing file: written on the program's save thread
    // (AtomicSave::WriteFileInBackground, after which a SavePref of the file comes), the store
    // starting empty meanwhile. True only when no file is given.
    bool InitWithFolderItem(const FolderItem& file);
    // Items under a prefix: keys that begin with it (letter case ignored), at any depth.
    int32_t GetItemCount(const QString& prefix);
    // Prefs under a prefix: its items with exactly one ":"-field more than the prefix less one
    // trailing ":". The empty text counts as no field. Failures reach the caller.
    int32_t GetPrefCount(const QString& prefix);
    // The value as text of the index-th (0-based) item under the prefix; "" when there is none.
    QString GetItemAtIndex(const QString& prefix, int32_t index);
    // Removes every item under the prefix ("" empties the store).
    void DelItem(const QString& prefix);
    // The key at the index in the dictionary's order; "" outside 0 to count − 1.
    QString Ex_GetKeyWordAtIndex(int32_t index);
    // Nothing for the empty key; a nil value is stored as the text " ".
    void SetPref(const QString& key, const Variant& value);
    // Sets the file's Mac type and creator (four-character texts; empty leaves one unset), then
    // as the one-argument form. True only when no file is given.
    bool InitWithFolderItem(const FolderItem& file, const QString& type, const QString& creator);
    // Writes the dictionary to the file; a failure shows the unexpected-error dialog with
    // " PrefMng:SavePref", a carriage return and the reason, and leaves the old file whole.
    void SavePref();
    // The same, whatever the flag.
    void SavePref(bool flag);

    // The settings; null until InitWithFolderItem.
    DictionaryPtr ColPref;
    // Not read or written by the store itself.
    int32_t FileFormat = 0;

    // Largest file the store reads.
    static constexpr qint64 MaxFileBytes = 512LL * 1024 * 1024;

protected:
    virtual void AboutMethods() {}

    FolderItem PrefF;

private:
    void CreateInBackground();

    void PrLoadPref();
    QString PrGetPrefAtIndex(int32_t index);
    int32_t PrGetAllItemCount();
    QString PrGetKeyWordAtIndex(int32_t index);
    QString PrCutLastCoron(const QString& text);
    void PrRemoveItemAtIndex(int32_t index);

    // The dictionary; raises NilObjectException when there is none.
    Dictionary& Dict() const;
    // Moves an unreadable file aside and tells the user.
    void KeepDamagedFile(const QString& reason);

    // Set when an unreadable file could not be moved aside: saving would destroy it.
    bool m_fileKept = false;
    // A creation of the file was queued on the save thread (the destructor waits for it).
    bool m_creating = false;
};
