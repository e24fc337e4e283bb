#include "platform/MimeTypes.h"

#include <QFile>
#include <QHash>
#include <QIODevice>
#include <QMimeDatabase>
#include <QMimeType>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/Clock.h"

MimeTypeInfo MimeTypeInfo::Of(const QMimeType& type) {
    if (!type.isValid()) return {};
    return {type.name(), type.iconName(), type.genericIconName()};
}

namespace {

// How often the database's files are looked at again (Qt looks at its own every 5 s).
constexpr int64_t kMimeTypesRecheckUs = 5'000'000;
// Kept answers; past this the table starts again (a folder shows a few dozen kinds of names).
constexpr qsizetype kMimeTypesKeptMax = 4096;

// One character as the loose matching compares it: ASCII lowered, others simply case-folded.
inline char16_t MimeTypesFold(char16_t c) {
    if (c < 0x80) return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
    return QChar::toCaseFolded(c);
}

QString MimeTypesFolded(QStringView text) {
    QString out(text.size(), Qt::Uninitialized);
    char16_t* to = reinterpret_cast<char16_t*>(out.data());
    for (qsizetype i = 0; i < text.size(); ++i) to[i] = MimeTypesFold(text[i].unicode());
    return out;
}

// One step of a glob pattern: a character, any one character ('?', or a class read loosely), a
// class of characters, or any run of characters ('*').
struct GlobStep {
    enum Kind { Char, AnyOne, Set, Star };
    explicit GlobStep(Kind k, char16_t ch = 0) : kind(k), c(ch) {}

    Kind kind = Char;
    char16_t c = 0;
    std::vector<std::pair<char16_t, char16_t>> ranges;  // Set: folded inclusive ranges

    bool Takes(char16_t folded) const {
        switch (kind) {
        case Char: return folded == c;
        case AnyOne: return true;
        case Set:
            for (const auto& [lo, hi] : ranges)
                if (folded >= lo && folded <= hi) return true;
            return false;
        case Star: return true;
        }
        return false;
    }
};

// A pattern parsed into steps; nullopt when this reader cannot take it apart soundly.
std::optional<std::vector<GlobStep>> ParseGlob(QStringView pattern) {
    std::vector<GlobStep> steps;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const char16_t c = pattern[i].unicode();
        if (c == u'\\' || QChar::isSurrogate(c)) return std::nullopt;
        if (c == u'*') {
            if (steps.empty() || steps.back().kind != GlobStep::Star) steps.emplace_back(GlobStep::Star);
        } else if (c == u'?') {
            steps.emplace_back(GlobStep::AnyOne);
        } else if (c == u'[') {
            // "[!...]" and "[^...]" negate; a ']' first in the class is one of its characters.
            qsizetype from = i + 1;
            const bool negated = from < pattern.size() && (pattern[from] == u'!' || pattern[from] == u'^');
            if (negated) ++from;
            const qsizetype close = pattern.indexOf(u']', from + 1);
            if (close < 0) return std::nullopt;
            const QStringView body = pattern.mid(from, close - from);
            i = close;
            if (negated) {
                steps.emplace_back(GlobStep::AnyOne);  // any one character, loosely
                continue;
            }
            GlobStep set(GlobStep::Set);
            for (qsizetype k = 0; k < body.size(); ++k) {
                char16_t lo = body[k].unicode(), hi = lo;
                if (k + 2 < body.size() && body[k + 1] == u'-') {
                    hi = body[k + 2].unicode();
                    k += 2;
                }
                if (hi < lo || QChar::isSurrogate(lo) || QChar::isSurrogate(hi)) return std::nullopt;
                if (lo < 0x80 && hi < 0x80) {
                    // Both cases of every letter in the range: a range of capitals folds apart.
                    for (char16_t x = lo; x <= hi; ++x) set.ranges.push_back({MimeTypesFold(x), MimeTypesFold(x)});
                } else if (lo == hi) {
                    set.ranges.push_back({MimeTypesFold(lo), MimeTypesFold(lo)});
                } else {
                    return std::nullopt;
                }
            }
            steps.push_back(std::move(set));
        } else {
            steps.emplace_back(GlobStep::Char, MimeTypesFold(c));
        }
    }
    return steps;
}

// Whether steps (no Star among them) take text one character each.
bool StepsTake(const std::vector<GlobStep>& steps, size_t from, size_t to, QStringView folded) {
    for (size_t s = from; s < to; ++s)
        if (!steps[s].Takes(folded[qsizetype(s - from)].unicode())) return false;
    return true;
}

// The whole folded name against the steps (stars included).
bool GlobTakes(const std::vector<GlobStep>& steps, QStringView folded) {
    size_t s = 0, starStep = SIZE_MAX;
    qsizetype n = 0, starName = 0;
    while (n < folded.size()) {
        if (s < steps.size() && steps[s].kind == GlobStep::Star) {
            starStep = s++;
            starName = n;
        } else if (s < steps.size() && steps[s].Takes(folded[n].unicode())) {
            ++s;
            ++n;
        } else if (starStep != SIZE_MAX) {
            s = starStep + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (s < steps.size() && steps[s].kind == GlobStep::Star) ++s;
    return s == steps.size();
}

// A pattern whose match depends on a fixed number of characters at one end of the name.
struct GlobEndPattern {
    std::vector<GlobStep> steps;  // without the star
};

// The patterns of the database, read loosely (see the header), and how to tell they changed.
struct GlobTable {
    bool usable = false;
    bool nonAsciiPatterns = false;
    // Suffix patterns of plain characters ("*.jpg"), folded: their texts one after another, and
    // each as (offset, length), sorted by length and text once all are in (Finish).
    std::u16string suffixText;
    std::vector<std::pair<uint32_t, uint32_t>> suffixes;
    // For each length, longest first: the run of `suffixes` of that length.
    struct LengthRun {
        qsizetype length;
        size_t from, to;
    };
    std::vector<LengthRun> runs;
    std::vector<GlobEndPattern> tails;  // "*.[1-9]": the last steps.size() characters
    std::vector<GlobEndPattern> heads;  // "README*": the first steps.size() characters
    std::vector<std::vector<GlobStep>> wholes;  // literals and the rest: the whole name
    // What the files looked like when read (path and modification time, -1 when missing).
    std::vector<std::pair<QString, int64_t>> stamp;

    void Finish() {
        std::sort(suffixes.begin(), suffixes.end(), [this](const auto& x, const auto& y) {
            if (x.second != y.second) return x.second > y.second;
            return std::u16string_view(suffixText).substr(x.first, x.second) <
                   std::u16string_view(suffixText).substr(y.first, y.second);
        });
        for (size_t i = 0; i < suffixes.size();) {
            size_t j = i;
            while (j < suffixes.size() && suffixes[j].second == suffixes[i].second) ++j;
            runs.push_back({qsizetype(suffixes[i].second), i, j});
            i = j;
        }
    }

    void AddPattern(QStringView pattern) {
        if (pattern.isEmpty()) return;
        bool plainSuffix = pattern.size() > 1 && pattern[0] == u'*';
        for (qsizetype i = 0; i < pattern.size(); ++i) {
            const char16_t c = pattern[i].unicode();
            if (c >= 0x80) nonAsciiPatterns = true;
            if (i > 0 && (c == u'*' || c == u'?' || c == u'[' || c == u'\\' || QChar::isSurrogate(c))) plainSuffix = false;
        }
        if (plainSuffix) {
            // The common "*.ext": no steps to build, only the folded text.
            suffixes.emplace_back(uint32_t(suffixText.size()), uint32_t(pattern.size() - 1));
            for (qsizetype i = 1; i < pattern.size(); ++i) suffixText.push_back(MimeTypesFold(pattern[i].unicode()));
            return;
        }
        const std::optional<std::vector<GlobStep>> parsed = ParseGlob(pattern);
        if (!parsed) {
            // Unreadable here: every name might match it.
            wholes.push_back({GlobStep(GlobStep::Star)});
            return;
        }
        const std::vector<GlobStep>& steps = *parsed;
        const auto stars = std::count_if(steps.begin(), steps.end(), [](const GlobStep& g) { return g.kind == GlobStep::Star; });
        if (stars == 1 && steps.front().kind == GlobStep::Star) {
            const bool plain = std::all_of(steps.begin() + 1, steps.end(), [](const GlobStep& g) { return g.kind == GlobStep::Char; });
            if (plain) {
                if (steps.size() > 1) {
                    suffixes.emplace_back(uint32_t(suffixText.size()), uint32_t(steps.size() - 1));
                    for (auto it = steps.begin() + 1; it != steps.end(); ++it) suffixText.push_back(it->c);
                }
            } else {
                tails.push_back({std::vector<GlobStep>(steps.begin() + 1, steps.end())});
            }
        } else if (stars == 1 && steps.back().kind == GlobStep::Star) {
            heads.push_back({std::vector<GlobStep>(steps.begin(), steps.end() - 1)});
        } else {
            wholes.push_back(steps);
        }
    }

    // The longest tail of folded that a plain suffix pattern matches (0: none); -1 when one
    // matches the whole name.
    qsizetype LongestPlainSuffix(QStringView folded) const {
        for (const LengthRun& run : runs) {
            if (run.length > folded.size()) continue;
            const QStringView tail = folded.right(run.length);
            const std::u16string_view want(reinterpret_cast<const char16_t*>(tail.utf16()), size_t(tail.size()));
            const auto first = suffixes.begin() + qsizetype(run.from), last = suffixes.begin() + qsizetype(run.to);
            const auto it = std::lower_bound(first, last, want, [this](const auto& entry, std::u16string_view v) {
                return std::u16string_view(suffixText).substr(entry.first, entry.second) < v;
            });
            if (it != last && std::u16string_view(suffixText).substr(it->first, it->second) == want)
                return run.length == folded.size() ? -1 : run.length;
        }
        return 0;
    }

    // The part of the name the patterns see (see the header); nullopt: ask Qt every time.
    std::optional<QString> KeyOf(QStringView name) const {
        if (!usable || name.isEmpty()) return std::nullopt;
        bool ascii = true;
        for (const QChar ch : name) {
            const char16_t c = ch.unicode();
            if (c == u'/' || c == 0x130 || QChar::isSurrogate(c)) return std::nullopt;
            if (c >= 0x80) ascii = false;
        }
        if (!ascii && nonAsciiPatterns) return std::nullopt;
        const QString folded = MimeTypesFolded(name);
        // A pattern whose star would take nothing ("*.txt" against ".txt") sees the whole name:
        // whether the star may be empty is Qt's business, so such a name is a kind of its own.
        const auto whole = [name] { return QLatin1Char('W') + name.toString(); };
        for (const auto& steps : wholes)
            if (GlobTakes(steps, folded)) return whole();
        qsizetype tail = LongestPlainSuffix(folded);
        if (tail < 0) return whole();
        for (const GlobEndPattern& p : tails) {
            const qsizetype len = qsizetype(p.steps.size());
            if (len <= folded.size() && StepsTake(p.steps, 0, p.steps.size(), QStringView(folded).right(len))) {
                if (len == folded.size()) return whole();
                tail = std::max(tail, len);
            }
        }
        qsizetype head = 0;
        for (const GlobEndPattern& p : heads) {
            const qsizetype len = qsizetype(p.steps.size());
            if (len <= folded.size() && StepsTake(p.steps, 0, p.steps.size(), QStringView(folded).left(len))) {
                if (len == folded.size()) return whole();
                head = std::max(head, len);
            }
        }
        QString key;
        key.reserve(head + tail + 2);
        key.append(QLatin1Char('P')).append(name.left(head)).append(QLatin1Char('/')).append(name.right(tail));
        return key;
    }
};

// The files that decide the database's patterns, in Qt's order of folders.
std::vector<std::pair<QString, int64_t>> MimeTypesStamp() {
    std::vector<std::pair<QString, int64_t>> out;
    const QStringList dirs =
        QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("mime"), QStandardPaths::LocateDirectory);
    for (const QString& dir : dirs) {
        for (const char* leaf : {"/mime.cache", "/globs2", "/packages", "/packages/freedesktop.org.xml"}) {
            const QString path = dir + QLatin1String(leaf);
            struct stat st {};
            const int64_t time = ::stat(QFile::encodeName(path).constData(), &st) == 0
                                     ? int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec
                                     : -1;
            out.emplace_back(path, time);
        }
    }
    return out;
}

// Reads the patterns of every folder Qt reads. Usable only when each folder Qt takes patterns from
// is a mime.cache with its globs2 beside it (Qt reads package files itself otherwise, and falls back
// to its own copy of the database when no folder holds the freedesktop package).
std::shared_ptr<const GlobTable> ReadGlobTable() {
    auto table = std::make_shared<GlobTable>();
    table->stamp = MimeTypesStamp();
    if (!qEnvironmentVariableIsEmpty("QT_NO_MIME_CACHE")) return table;
    bool freedesktop = false;
    bool sound = true;
    for (size_t i = 0; i + 3 < table->stamp.size() && sound; i += 4) {
        const bool cache = table->stamp[i].second >= 0, globs = table->stamp[i + 1].second >= 0;
        const bool packages = table->stamp[i + 2].second >= 0;
        if (table->stamp[i + 3].second >= 0) freedesktop = true;
        if (!cache) {
            if (packages) sound = false;
            continue;
        }
        if (!globs) {
            sound = false;
            continue;
        }
        QFile file(table->stamp[i + 1].first);
        if (!file.open(QIODevice::ReadOnly)) {
            sound = false;
            continue;
        }
        // "weight:type:pattern[:flags]"; a colon inside a pattern is read both ways.
        const QString text = QString::fromUtf8(file.readAll());
        for (qsizetype at = 0; at < text.size();) {
            qsizetype end = text.indexOf(QLatin1Char('\n'), at);
            if (end < 0) end = text.size();
            const QStringView line = QStringView(text).mid(at, end - at);
            at = end + 1;
            if (line.isEmpty() || line.startsWith(u'#')) continue;
            const qsizetype first = line.indexOf(u':');
            const qsizetype second = first < 0 ? -1 : line.indexOf(u':', first + 1);
            if (second < 0) continue;
            const QStringView rest = line.mid(second + 1);
            const qsizetype flags = rest.lastIndexOf(u':');
            table->AddPattern(rest);
            if (flags >= 0) table->AddPattern(rest.left(flags));
        }
    }
    table->Finish();
    table->usable = sound && freedesktop;
    return table;
}

// Handed to Qt's lookup in place of a file: notes whether Qt went on to read the content (the
// name alone did not decide).
class TypeContentProbe : public QIODevice {
public:
    TypeContentProbe() { open(QIODevice::ReadOnly); }
    bool Read() const { return m_read; }

protected:
    qint64 readData(char*, qint64) override {
        m_read = true;
        return 0;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    bool m_read = false;
};

// What Qt does after the pattern pass, for every name of one part.
enum class NameOutcome : uint8_t {
    Unknown,
    Decided,    // the name decided: `byName` is the answer for a file
    Content,    // no pattern matched: the content alone decides
    Both,       // several patterns matched: the content chooses among them (Qt's whole pass)
};

struct KeptAnswer {
    NameOutcome outcome = NameOutcome::Unknown;
    MimeTypeInfo byName;
    std::optional<MimeTypeInfo> byExtension;
};

struct MimeTypesState {
    std::shared_mutex mutex;
    std::shared_ptr<const GlobTable> table;
    QHash<QString, KeptAnswer> kept;
    int64_t nextCheckUs = 0;
    std::atomic<long long> hits{0};
    std::atomic<long long> misses{0};
};

MimeTypesState& TypesState() {
    static MimeTypesState state;
    return state;
}

// The table in force, read again when the database's files changed.
std::shared_ptr<const GlobTable> CurrentGlobTable() {
    MimeTypesState& s = TypesState();
    const int64_t now = Clock::Current().Microseconds();
    std::shared_ptr<const GlobTable> table;
    {
        std::shared_lock lock(s.mutex);
        if (s.table && now < s.nextCheckUs) return s.table;
        table = s.table;
    }
    if (table && MimeTypesStamp() == table->stamp) {
        std::unique_lock lock(s.mutex);
        s.nextCheckUs = now + kMimeTypesRecheckUs;
        return s.table ? s.table : table;
    }
    std::shared_ptr<const GlobTable> fresh = ReadGlobTable();
    std::unique_lock lock(s.mutex);
    if (s.table != table) return s.table ? s.table : fresh;  // another thread read it meanwhile
    s.table = fresh;
    s.kept.clear();
    s.nextCheckUs = now + kMimeTypesRecheckUs;
    return fresh;
}

std::optional<KeptAnswer> KeptTypeAnswer(const QString& key) {
    MimeTypesState& s = TypesState();
    std::shared_lock lock(s.mutex);
    const auto it = s.kept.constFind(key);
    if (it == s.kept.constEnd()) return std::nullopt;
    return *it;
}

void KeepTypeAnswer(const std::shared_ptr<const GlobTable>& table, const QString& key, const KeptAnswer& found) {
    MimeTypesState& s = TypesState();
    std::unique_lock lock(s.mutex);
    if (s.table != table) return;  // the database changed while this was asked
    if (s.kept.size() >= kMimeTypesKeptMax) s.kept.clear();
    KeptAnswer& slot = s.kept[key];
    if (found.outcome != NameOutcome::Unknown) {
        slot.outcome = found.outcome;
        slot.byName = found.byName;
    }
    if (found.byExtension) slot.byExtension = found.byExtension;
}

// The first 16 KiB of the file (all of a smaller one): what Qt peeks at to sniff a type. False when
// the file cannot be opened or read.
bool ReadSniffedHead(const QString& path, QByteArray& head) {
    constexpr qsizetype kSniffedBytes = 16384;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    head.resize(kSniffedBytes);
    qsizetype got = 0;
    bool ok = true;
    while (got < kSniffedBytes) {
        const ssize_t n = ::read(fd, head.data() + got, size_t(kSniffedBytes - got));
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        got += n;
    }
    ::close(fd);
    head.truncate(got);
    return ok;
}

// The type of a folder or special file ("inode/directory"...), kept like the others.
MimeTypeInfo SpecialFileType(const char* name) {
    const QString key = QLatin1Char('S') + QLatin1String(name);
    const std::shared_ptr<const GlobTable> table = CurrentGlobTable();
    if (const std::optional<KeptAnswer> known = KeptTypeAnswer(key); known && known->outcome == NameOutcome::Decided) return known->byName;
    KeptAnswer found;
    found.outcome = NameOutcome::Decided;
    found.byName = MimeTypeInfo::Of(QMimeDatabase().mimeTypeForName(QLatin1String(name)));
    KeepTypeAnswer(table, key, found);
    return found.byName;
}

}  // namespace

namespace MimeTypes {

MimeTypeInfo ForFile(const QString& path) {
    const QMimeDatabase db;
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QStringView name = QStringView(path).mid(slash + 1);
    if (path.isEmpty() || name.isEmpty() || path.startsWith(QLatin1Char(':'))) return MimeTypeInfo::Of(db.mimeTypeForFile(path));
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return SpecialFileType("inode/directory");
        if (S_ISCHR(st.st_mode)) return SpecialFileType("inode/chardevice");
        if (S_ISBLK(st.st_mode)) return SpecialFileType("inode/blockdevice");
        if (S_ISFIFO(st.st_mode)) return SpecialFileType("inode/fifo");
        if (S_ISSOCK(st.st_mode)) return SpecialFileType("inode/socket");
    }
    return ForRegularFile(path);
}

MimeTypeInfo ForRegularFile(const QString& path) {
    const QMimeDatabase db;
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QStringView name = QStringView(path).mid(slash + 1);
    if (path.isEmpty() || name.isEmpty() || path.startsWith(QLatin1Char(':'))) return MimeTypeInfo::Of(db.mimeTypeForFile(path));
    const std::shared_ptr<const GlobTable> table = CurrentGlobTable();
    const std::optional<QString> key = table->KeyOf(name);
    if (!key) return MimeTypeInfo::Of(db.mimeTypeForFile(path));
    MimeTypesState& s = TypesState();
    std::optional<KeptAnswer> known = KeptTypeAnswer(*key);
    if (known && known->outcome != NameOutcome::Unknown) {
        s.hits.fetch_add(1, std::memory_order_relaxed);
    } else {
        s.misses.fetch_add(1, std::memory_order_relaxed);
        KeptAnswer found;
        TypeContentProbe probe;
        const QString fileName = name.toString();
        const QMimeType byName = db.mimeTypeForFileNameAndData(fileName, &probe);
        if (!probe.Read()) {
            found.outcome = NameOutcome::Decided;
            found.byName = MimeTypeInfo::Of(byName);
        } else {
            found.outcome = db.mimeTypesForFileName(fileName).isEmpty() ? NameOutcome::Content : NameOutcome::Both;
        }
        KeepTypeAnswer(table, *key, found);
        known = found;
    }
    switch (known->outcome) {
    case NameOutcome::Decided: return known->byName;
    case NameOutcome::Content: {
        // Qt's own content pass with no name to match (an empty name matches no pattern), over
        // the bytes it would peek at; a file that cannot be read goes through Qt's own reading.
        QByteArray head;
        if (ReadSniffedHead(path, head)) return MimeTypeInfo::Of(db.mimeTypeForFileNameAndData(QString(), head));
        QFile file(path);
        return MimeTypeInfo::Of(db.mimeTypeForFileNameAndData(QString(), &file));
    }
    case NameOutcome::Both:
    case NameOutcome::Unknown: break;
    }
    QFile file(path);
    return MimeTypeInfo::Of(db.mimeTypeForFileNameAndData(path, &file));
}

MimeTypeInfo ForName(const QString& name) {
    const QMimeDatabase db;
    const std::shared_ptr<const GlobTable> table = CurrentGlobTable();
    const std::optional<QString> key = table->KeyOf(name);
    if (!key) return MimeTypeInfo::Of(db.mimeTypeForFile(name, QMimeDatabase::MatchExtension));
    MimeTypesState& s = TypesState();
    if (const std::optional<KeptAnswer> known = KeptTypeAnswer(*key); known && known->byExtension) {
        s.hits.fetch_add(1, std::memory_order_relaxed);
        return *known->byExtension;
    }
    s.misses.fetch_add(1, std::memory_order_relaxed);
    KeptAnswer found;
    found.byExtension = MimeTypeInfo::Of(db.mimeTypeForFile(name, QMimeDatabase::MatchExtension));
    KeepTypeAnswer(table, *key, found);
    return *found.byExtension;
}

void Prepare() {
    (void)CurrentGlobTable();
    (void)SpecialFileType("inode/directory");
}

QString NameKind(const QString& name) {
    const std::optional<QString> key = CurrentGlobTable()->KeyOf(name);
    return key ? *key : QString();
}

void Forget() {
    MimeTypesState& s = TypesState();
    std::unique_lock lock(s.mutex);
    s.table.reset();
    s.kept.clear();
    s.nextCheckUs = 0;
}

Counts CurrentCounts() {
    MimeTypesState& s = TypesState();
    return {s.hits.load(std::memory_order_relaxed), s.misses.load(std::memory_order_relaxed)};
}

}  // namespace MimeTypes
