#pragma once
// MimeTypes: the MIME type of a file, answered as QMimeDatabase answers it, with the part of the
// answer that the name decides kept for the next names of the same kind.
//
// QMimeDatabase matches every name against every glob pattern again (it builds a regular
// expression for each pattern with wildcards inside, such as "*.[1-9]", on every call) and all
// threads queue on its one mutex. Here the patterns of the shared MIME database are read once
// (globs2 beside each mime.cache Qt uses) and each name is reduced to the part of it that
// patterns can see: the longest tail of the name that some suffix pattern ("*.jpg", "*.tar.gz",
// "*.[1-9]") matches, the longest head that some prefix pattern ("README*") matches, or the whole
// name when a literal or another pattern ("Makefile", "*.so.[0-9]*") may match. Matching here
// ignores case and reads character classes loosely, so it may see a match Qt would not, never
// the reverse: names with the same part get the same answer from Qt's patterns. What Qt did with
// that part is kept per part: the type itself when the name decided it, or that Qt went on to the
// file's content (then the content is read each time; when no pattern matched at all, only the
// content is asked, without the pattern pass).
//
// Exactly QMimeDatabase's answers: the same type for every name, kind of entry and content.
// Names this cannot reduce soundly (characters beyond the Basic Multilingual Plane, U+0130, a
// database this cannot read, such as folders of package files without a mime.cache) are asked of
// QMimeDatabase every time. The patterns are read again, and what was kept dropped, when a
// mime.cache, globs2 or packages folder changes (checked at most every 5 s, as Qt checks its own).
//
// Threads: any; the kept answers are guarded by a shared mutex (readers in parallel), and nothing
// is asked of Qt while it is held. Failure: the database's default type; never throws.
#include <QString>

class QMimeType;

struct MimeTypeInfo {
    QString name;             // "image/jpeg"; empty when the database has no valid type
    QString iconName;         // QMimeType::iconName()
    QString genericIconName;  // QMimeType::genericIconName()

    bool IsValid() const { return !name.isEmpty(); }
    bool operator==(const MimeTypeInfo&) const = default;

    static MimeTypeInfo Of(const QMimeType& type);
};

namespace MimeTypes {

// The type of the file at path: QMimeDatabase::mimeTypeForFile(path) (kind of entry following
// links, then name, then content where the name leaves it open).
MimeTypeInfo ForFile(const QString& path);
// ForFile for a path the caller already knows to be a regular file (its own stat, links
// followed): the same answer without asking the file system for the kind of entry again.
MimeTypeInfo ForRegularFile(const QString& path);
// The type by the name alone: QMimeDatabase::mimeTypeForFile(name, MatchExtension). The file
// need not exist; nothing is read.
MimeTypeInfo ForName(const QString& name);

// The part of the name the patterns see, as kept ("P<head>/<tail>", or "W<name>" for the whole
// name); empty for a name that is asked of QMimeDatabase every time. Names of one kind get one
// answer from the patterns.
QString NameKind(const QString& name);

// Reads the patterns and Qt's database, which the first call would otherwise do (some
// milliseconds).
void Prepare();

// Drops the kept answers and patterns; the next call reads the patterns again.
void Forget();

// For tests and benchmarks: how many kept answers served a call, and how many were made.
struct Counts {
    long long hits = 0;
    long long misses = 0;
};
Counts CurrentCounts();

}  // namespace MimeTypes
