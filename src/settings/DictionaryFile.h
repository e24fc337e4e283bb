#pragma once
// One dictionary kept in one file: the line "!Format=[Dic]", a line end (LF), then the
// dictionary's archive up to the end of the file. Pickups are such files.
// Save writes a temporary file and renames it over the old one, keeping the file's user
// attributes (Mac type and creator, hidden extension). The first Load or Save of a file in a run
// removes the temporary files its killed saves left (AtomicSave::RemoveLeftoversOnce). A file that cannot be read (wrong format
// line, damaged archive, no dictionary) is moved aside as "<name>.bad-<time>", the user is told
// once, and the dictionary starts empty; where it cannot be moved, Save never writes over it.
// Load and Save answer true on failure. Used on one thread at a time; no lock.
#include <QString>

#include "framework/Dictionary.h"
#include "framework/FolderItem.h"
#include "framework/Variant.h"

class DictionaryFile {
public:
    // Keeps the file (may be the null item) and loads it at once.
    explicit DictionaryFile(const FolderItem& file);

    // Writes the file. True when there is no file, it cannot be written (the old file stays
    // whole), or it is an unreadable file that was kept in place.
    bool Save();
    // Why the last Save failed to write (its errno and reason); 0 and "" after a Save that wrote
    // the file or had nothing to write.
    int SaveError() const { return m_saveError; }
    QString SaveErrorText() const { return m_saveErrorText; }
    // Reads the file into a new dictionary. True when there is no file, it is missing, or it
    // cannot be read (see above).
    bool Load();
    // Nil while there is no dictionary; else the value, raising KeyNotFoundException for a
    // missing key.
    Variant Get(const Variant& key);
    // Raises NilObjectException while there is no dictionary.
    void Set(const Variant& key, const Variant& value);
    // The dictionary itself; the same object until the next Load.
    DictionaryPtr GetDictionary();
    // Deletes the file from the disk (result not checked); the dictionary in memory stays.
    void Delete();
    FolderItem File();

    static constexpr qint64 MaxFileBytes = 512LL * 1024 * 1024;

protected:
    FolderItem SaveFile;
    DictionaryPtr Dic;

private:
    bool KeepDamagedFile(const QString& reason);

    bool m_fileKept = false;
    int m_saveError = 0;
    QString m_saveErrorText;
};
