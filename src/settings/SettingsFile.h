#pragma once
// Whole-file reading and safe rewriting for the settings stores (preference files, dictionary
// text files, settings documents).
// - WriteAll saves through AtomicSave (a temporary file of a reserved name in the same folder,
//   every write checked, fsynced, then renamed over the old one), so a failure midway, a full
//   disk included, leaves the old file whole. A link is read and written the same way: followed
//   to its regular file, which is replaced in its own folder (the link stays); a link to nothing
//   or to no regular file reads as nothing and is never written. The old file's user
//   attributes (Mac type and creator "user.tavra.type" / "user.tavra.creator", hidden extension,
//   label, comment) are read before and set again on the new file; where the file system
//   refuses them this fails softly.
// - MoveAside keeps a file that cannot be read under a new name beside it, never replacing one.
// Paths are absolute. Any thread may call; nothing here is shared.
#include <QByteArray>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace SettingsFile {
// Attribute names of the Mac file type and creator.
inline constexpr const char* TypeAttribute = "user.tavra.type";
inline constexpr const char* CreatorAttribute = "user.tavra.creator";

// The whole file; nullopt when it cannot be opened as a regular file or is larger than maxBytes.
std::optional<QByteArray> ReadAll(const QString& path, qint64 maxBytes);
// Whether the path leads to a regular file (a link followed), the file WriteAll would replace.
bool IsRegularFile(const QString& path);

// Replaces the file's contents by the bytes through a temporary file and a rename. False on
// failure, with the reason in *error and its errno in *errorCode; the old file is then unchanged.
bool WriteAll(const QString& path, const QByteArray& bytes, QString* error, int* errorCode = nullptr);

// One user attribute ("user.*"); empty when absent or unsupported.
QByteArray Attribute(const QString& path, const char* name);
// Sets a user attribute; false when the file system refuses (no message).
bool SetAttribute(const QString& path, const char* name, const QByteArray& value);
// Every user attribute of the file, in the order the file system lists them.
std::vector<std::pair<QByteArray, QByteArray>> UserAttributes(const QString& path);

// Renames the file to its name + ".bad-" + local time "yyyyMMdd-HHmmss" (and "-2", "-3"... when
// that name is taken) in its folder. Answers the new path, or "" when the file could not be moved.
QString MoveAside(const QString& path);

// Moves a file that cannot be read aside and tells the user once with a caution box whose
// message names the file. messageAside/messageKept are the texts for the two outcomes; "%1" is
// the file's name, "%2" the new name. Answers the new path ("" when it could not be moved; the
// caller must then leave the file alone).
QString KeepDamagedFile(const QString& path, const QString& messageAside, const QString& messageKept);
}  // namespace SettingsFile
