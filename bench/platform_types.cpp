// File type lookups: QMimeDatabase asked directly against MimeTypes (fresh: its kept answers and
// patterns dropped first, so the patterns are read again; kept: asked a second time), over folders
// of 1,000 files made once in $TMPDIR/tavra-bench-types-v1: empty "item 000001.dat" files (no
// pattern matches them: the content decides), "IMG_0001.JPG" photos (the name decides) and a mix
// of names (man pages, double extensions, literals, dot-files, no extension, unknown ones).
// Usage: bench_platform_types [corpus folder]. Run it pinned (taskset -c 2-7). Prints medians of
// 7 rounds per folder and mode, all in the same minute, and exits with 2 when an answer differs
// from QMimeDatabase's.
#include <QCoreApplication>
#include <QDir>
#include <QMimeDatabase>
#include <QMimeType>

#include <unistd.h>

#include <cstdio>
#include <vector>

#include "BenchTargets.h"
#include "CorpusFolder.h"
#include "platform/MimeTypes.h"

namespace {

constexpr int kFiles = 1000;
constexpr int kRounds = 7;

// The number is padded with zeros, so n = 7 gives "item 000007.dat" and name order matches number
// order.
QByteArray DatName(int n) { return QByteArray("item ") + QByteArray::number(n).rightJustified(6, '0') + ".dat"; }
QByteArray PhotoName(int n) { return QByteArray("IMG_") + QByteArray::number(n).rightJustified(4, '0') + ".JPG"; }
// The last digit of n picks the shape and n itself replaces %1: 13 gives "tool13.1" and 24 gives
// "notes24". As n is part of each name, no two files of the folder share one. n must not be
// negative, since it indexes the table.
QByteArray MixedName(int n) {
    static const char* const kShapes[] = {"photo%1.jpg", "Shot%1.PNG", "backup%1.tar.gz", "tool%1.1",  "notes%1",
                                          "Makefile.%1", ".config%1",  "data%1.xyz",      "doc%1.pdf", "src%1.c"};
    return QByteArray(kShapes[n % 10]).replace("%1", QByteArray::number(n));
}

// The length is given explicitly because the bytes contain zeros; without it the array would end
// at the first one.
const QByteArray kJpegHead("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 20);

// Returns full paths, sorted by name. QDir::Hidden is needed for the mixed folder's ".config"
// names, which the listing would otherwise leave out.
std::vector<QString> NamesIn(const QString& folder) {
    std::vector<QString> paths;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name))
        paths.push_back(folder + QLatin1Char('/') + name);
    return paths;
}

// Each path is checked twice, by file and by bare name, so one file can add 2 to the count.
void Compare(const char* label, const std::vector<QString>& paths) {
    const QMimeDatabase db;
    int wrong = 0;
    for (const QString& path : paths) {
        if (!(MimeTypes::ForFile(path) == MimeTypeInfo::Of(db.mimeTypeForFile(path)))) ++wrong;
        const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
        // MatchExtension keeps Qt to the name alone, the fair counterpart of ForName, which gets
        // no folder to find the file in.
        if (!(MimeTypes::ForName(name) == MimeTypeInfo::Of(db.mimeTypeForFile(name, QMimeDatabase::MatchExtension)))) ++wrong;
    }
    if (wrong > 0) bench::NoteMissed();
    std::printf("  %-8s answers differing from QMimeDatabase: %d %s\n", label, wrong, wrong ? "MISSED" : "");
}

// The order of the measurements matters: each kept run relies on the answers left by the last
// round of the fresh run before it, so no Forget may come between them.
void BenchFolder(const char* label, const std::vector<QString>& paths) {
    const QMimeDatabase db;
    std::vector<QString> names;
    for (const QString& path : paths) names.push_back(path.mid(path.lastIndexOf(QLatin1Char('/')) + 1));
    const double qtFile = BenchMedianMs(kRounds, [&] {
        for (const QString& path : paths) (void)db.mimeTypeForFile(path).iconName();
    });
    // Forget is inside the timed round, so every round pays for reading the patterns again, not
    // just the first.
    const double fresh = BenchMedianMs(kRounds, [&] {
        MimeTypes::Forget();
        for (const QString& path : paths) (void)MimeTypes::ForFile(path);
    });
    const double kept = BenchMedianMs(kRounds, [&] {
        for (const QString& path : paths) (void)MimeTypes::ForFile(path);
    });
    const double qtName = BenchMedianMs(kRounds, [&] {
        for (const QString& name : names) (void)db.mimeTypeForFile(name, QMimeDatabase::MatchExtension).iconName();
    });
    const double nameFresh = BenchMedianMs(kRounds, [&] {
        MimeTypes::Forget();
        for (const QString& name : names) (void)MimeTypes::ForName(name);
    });
    const double nameKept = BenchMedianMs(kRounds, [&] {
        for (const QString& name : names) (void)MimeTypes::ForName(name);
    });
    // Milliseconds per folder times 1000 over the file count gives microseconds per file: 5 ms for
    // 1,000 files is 5.0 us each.
    const double n = double(paths.size());
    std::printf("  %-8s %5zu files  by file: Qt %7.2f ms (%5.1f us each), fresh %7.2f ms, kept %7.2f ms (%5.1f us each)\n",
                label, paths.size(), qtFile, 1000 * qtFile / n, fresh, kept, 1000 * kept / n);
    std::printf("  %-8s             by name: Qt %7.2f ms (%5.1f us each), fresh %7.2f ms, kept %7.2f ms (%5.1f us each)\n",
                label, qtName, 1000 * qtName / n, nameFresh, nameKept, 1000 * nameKept / n);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString root = BenchCorpusRoot(argc, argv, QStringLiteral("tavra-bench-types-v1"));
    QDir().mkpath(root);
    // The chain stops at the first folder that fails. In the mixed folder only numbers divisible
    // by 3 get text: "tool3.1" holds 5 bytes, "notes4" stays empty. As 3 and 10 share no factor,
    // each name shape occurs both with and without content.
    const bool made =
        MakeCorpusFolder(root + QStringLiteral("/dat"), kFiles, DatName) &&
        MakeCorpusFolder(root + QStringLiteral("/photos"), kFiles, PhotoName,
                         [](int, int fd) { return ::write(fd, kJpegHead.constData(), size_t(kJpegHead.size())) == kJpegHead.size(); }) &&
        MakeCorpusFolder(root + QStringLiteral("/mixed"), kFiles, MixedName,
                         [](int n, int fd) { return n % 3 != 0 || ::write(fd, "text\n", 5) == 5; });
    if (!made) {
        std::fprintf(stderr, "cannot make the corpus in %s\n", qPrintable(root));
        return 1;
    }
    // A single name lookup follows Forget, so the time is mostly that of reading the patterns.
    const double table = BenchMedianMs(kRounds, [] {
        MimeTypes::Forget();
        (void)MimeTypes::NameKind(QStringLiteral("x.jpg"));
    });
    std::printf("File types (medians of %d rounds); reading the patterns: %.2f ms\n", kRounds, table);
    for (const char* folder : {"dat", "photos", "mixed"}) {
        const std::vector<QString> paths = NamesIn(root + QLatin1Char('/') + QLatin1String(folder));
        BenchFolder(folder, paths);
        // Compared after the timing, so these extra lookups don't count in the folder's figures.
        Compare(folder, paths);
    }
    std::fflush(stdout);
    // Mismatches noted by Compare reach the exit code here; a corpus that can't be made has
    // already returned 1.
    return bench::TargetsExitCode();
}
