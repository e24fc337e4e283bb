#pragma once
// Shared by the benchmarks that list generated folders: a steady clock in milliseconds, a corpus
// folder of `count` files or sub-folders made once (a marker file beside it tells a finished one, so a later
// run reuses it), and the median time of repeated calls.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

inline double BenchNowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// The corpus folder a benchmark was given as its first argument, else (none, or empty to name a
// later argument alone) `defaultName` in the temporary folder.
inline QString BenchCorpusRoot(int argc, char** argv, const QString& defaultName) {
    const QString given = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    return !given.isEmpty() ? given : QDir::tempPath() + QLatin1Char('/') + defaultName;
}

// Makes path with the entries nameOf(1) .. nameOf(count), each made by make(full path bytes, n);
// false when one cannot be made. A marker file beside the folder tells a finished one.
inline bool MakeMarkedFolder(const QString& path, int count, const std::function<QByteArray(int)>& nameOf,
                             const std::function<bool(const QByteArray&, int)>& make) {
    const QString marker = path + QStringLiteral(".complete");
    if (QFile::exists(marker)) return true;
    QDir(path).removeRecursively();
    if (!QDir().mkpath(path)) return false;
    const QByteArray base = QFile::encodeName(path) + '/';
    for (int n = 1; n <= count; ++n) {
        if (!make(base + nameOf(n), n)) return false;
    }
    QFile done(marker);
    return done.open(QIODevice::WriteOnly);
}

// Makes path with the files nameOf(1) .. nameOf(count), each created empty and then handed to
// fill (when given) as an open descriptor; false when a file cannot be made or fill says so.
inline bool MakeCorpusFolder(const QString& path, int count, const std::function<QByteArray(int)>& nameOf,
                             const std::function<bool(int, int)>& fill = {}) {
    return MakeMarkedFolder(path, count, nameOf, [&fill](const QByteArray& file, int n) {
        const int fd = ::open(file.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) return false;
        const bool filled = !fill || fill(n, fd);
        ::close(fd);
        return filled;
    });
}

// Makes path with the empty sub-folders nameOf(1) .. nameOf(count).
inline bool MakeCorpusSubFolders(const QString& path, int count, const std::function<QByteArray(int)>& nameOf) {
    return MakeMarkedFolder(path, count, nameOf,
                            [](const QByteArray& folder, int) { return ::mkdir(folder.constData(), 0755) == 0; });
}

// The median of `rounds` timed calls, in milliseconds.
inline double BenchMedianMs(int rounds, const std::function<void()>& call) {
    std::vector<double> times;
    for (int r = 0; r < rounds; ++r) {
        const double start = BenchNowMs();
        call();
        times.push_back(BenchNowMs() - start);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}
