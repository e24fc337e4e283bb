#pragma once
// A settings document (".ppref"): text keys and text values with a document name and two
// version numbers, in a plain UTF-8 text file that users may edit by hand:
//   !Format=[PlanePrefs]
//   !DocumentName=[<Name>]
//   !DocumentVersion=[<Version>]
//   three "%" comment lines
//   <key>=[<value>]      one line per setting, in the key table's order
// Keys match without regard to letter case. The document lives in memory; it is read once when
// made from a file and written only by Save. Main thread or one worker at a time; no lock.
// Reading never fails: an unreadable file or a wrong first line gives an empty document.
#include <QByteArray>
#include <QString>

#include "framework/Dictionary.h"
#include "framework/FolderItem.h"

#include <cstdint>

class PlanePrefs {
public:
    // Files larger than this are not read (a document is a few kilobytes).
    static constexpr qint64 MaxFileBytes = 16 * 1024 * 1024;

    // An empty document without a file.
    PlanePrefs();
    // Reads the item when it opens as a file; PrefFile holds the item in any case (also the null
    // item or a missing file), so Save creates the file later.
    explicit PlanePrefs(const FolderItem& item);

    // Reads the text of a document into this one (the file constructor's reader). Settings add to
    // the key table; the tags set Name, Version and CompVersion. Unknown tags are logged through
    // ErrMng::LogError("PlanePrefs", ...). Never throws for any bytes.
    void ReadDocument(const QByteArray& bytes);
    // The text that Save writes. Lines end with LF.
    QByteArray DocumentText() const;

    void SetPrefWithKey(const QString& value, const QString& key);
    // "" when the key is absent.
    QString GetPrefForKey(const QString& key) const;
    bool HasKey(const QString& key) const;
    int32_t Count() const;
    // "" when the index is below 0 or not below Count.
    QString GetKeyAtIndex(int32_t index) const;
    // Empties the key table; Name, Version, CompVersion and PrefFile stay.
    void DeleteAll();

    // Writes the document to PrefFile through a temporary file renamed over the old one.
    // Answers true when the file was written. False, writing nothing, when there is no PrefFile;
    // when Name, a key or a value holds a line end (CR or LF), which would read back as other
    // settings (logged through ErrMng::LogError("PlanePrefs", ...)); or when the file cannot be
    // written (logged the same way; the old file stays whole).
    bool Save();

    QString Name;
    int32_t Version = 0;
    // The null item for a document made without a file.
    FolderItem PrefFile;
    // After reading: equal to Version unless the file gave a non-zero "!CompVersion".
    int32_t CompVersion = 0;

private:
    Dictionary PrefDict;
};
