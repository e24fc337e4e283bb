// The name search and the Go window's completion, each against its goal:
//
// 1. Completion: a history of 10,000 existing local folders (as a file from another build may hold
//    before the window cuts it); per keystroke of several typed names, HistorySearch::Search and
//    the Go window's list filled (WinHisSearch, the rows of the model): median <= 5 ms, the 95th
//    percentile printed. Existence checks included.
// 2. The walk over a generated tree of 200,000 files, warm, against `find ROOT -iname '*KW*'` in
//    the same run: <= 1.5x its time; the first result <= 100 ms after the keyword; a new keyword
//    stops the old walk within 20 ms.
// 3. Tracker 3: a store of 100,000 file resources published as the file miner on the session bus
//    (run the program under dbus-run-session): the first batch <= 100 ms after the keyword.
//
// The tree and the folders are made once and kept in $TMPDIR/tavra-bench-search-v1.
// Usage: dbus-run-session -- bench_search [folder for the corpus]
#include "support/TrackerStore.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "BenchEventLoop.h"
#include "model/FileTypeMng.h"
#include "platform/SpotlightQuery.h"
#include "platform/SpotlightWalkEngine.h"
#include "search/HistorySearch.h"
#include "search/WinHisSearch.h"

namespace {

constexpr int kSearchHistory = 10000;
constexpr int kSearchFiles = 200000;
constexpr int kSearchFolders = 2000;

const char* const kSearchWords[] = {"Photos", "Holiday", "Screenshots", "Scans", "Wallpapers",
                                    "Family",  "Work",    "Projects",    "Camera", "Downloads"};

bool makeMarked(const QString& path, const std::function<bool()>& make) {
    const QString marker = path + QStringLiteral(".complete");
    if (QFile::exists(marker)) return true;
    QDir(path).removeRecursively();
    if (!QDir().mkpath(path) || !make()) return false;
    QFile done(marker);
    return done.open(QIODevice::WriteOnly);
}

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

bool isPicture(const QString& name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 && FileTypeMng::GetRvExList()->HasKey(Variant(name.mid(dot + 1)));
}

class TimedQuery : public SpotlightQuery {
public:
    QElapsedTimer clock;
    double firstMs = -1;
    double completedMs = -1;
    int firstFound = 0;
    int found = 0;
    bool completed = false;

protected:
    void Changed(const SpotlightItems& added, const SpotlightItems&, const SpotlightItems&) override {
        if (firstMs < 0) {
            firstMs = double(clock.nsecsElapsed()) / 1e6;
            firstFound = int(added.size());
        }
        found += int(added.size());
    }
    void Completed() override {
        completed = true;
        completedMs = double(clock.nsecsElapsed()) / 1e6;
    }
};

bool completion(const QString& corpus) {
    const QString root = corpus + QStringLiteral("/history");
    if (!makeMarked(root, [&] {
            for (int i = 0; i < kSearchHistory; ++i)
                if (!QDir().mkpath(root + QStringLiteral("/%1/%2 %3").arg(i % 100).arg(QString::fromLatin1(kSearchWords[i % 10])).arg(i)))
                    return false;
            return true;
        }))
        return false;
    for (int i = kSearchHistory - 1; i >= 0; --i)
        HistorySearch::Add(FolderItem(root + QStringLiteral("/%1/%2 %3").arg(i % 100).arg(QString::fromLatin1(kSearchWords[i % 10])).arg(i)));
    std::printf("history: %d entries\n", HistorySearch::Count());
    WinHisSearch window;
    std::vector<double> times;
    size_t rows = 0;
    for (const char* word : {"Photos 12", "Holiday 7", "Scans 99", "Work 4242", "zebra", "Camera 1"}) {
        const QString typed = QString::fromLatin1(word);
        for (int n = 1; n <= typed.size(); ++n) {
            QElapsedTimer t;
            t.start();
            window.EditField1()->setText(typed.left(n));
            times.push_back(double(t.nsecsElapsed()) / 1e6);
            rows = std::max(rows, size_t(window.ListCount()));
        }
    }
    const double median = percentile(times, 0.5);
    std::printf("completion per keystroke: median %.2f ms, 95th percentile %.2f ms, most rows %zu (goal: median <= 5 ms) %s\n",
                median, percentile(times, 0.95), rows, median <= 5.0 ? "PASS" : "FAIL");
    return true;
}

bool walk(const QString& corpus) {
    const QString root = corpus + QStringLiteral("/tree");
    if (!makeMarked(root, [&] {
            for (int f = 0; f < kSearchFolders; ++f) {
                const QString folder = root + QStringLiteral("/d%1/e%2").arg(f % 50).arg(f);
                if (!QDir().mkpath(folder)) return false;
                for (int i = 0; i < kSearchFiles / kSearchFolders; ++i) {
                    // One file in 400 carries the keyword.
                    const int n = f * (kSearchFiles / kSearchFolders) + i;
                    const QString name = (n % 400 == 7) ? QStringLiteral("Zebra%1.jpg").arg(n) : QStringLiteral("IMG_%1.jpg").arg(n);
                    QFile file(folder + QLatin1Char('/') + name);
                    if (!file.open(QIODevice::WriteOnly)) return false;
                }
            }
            return true;
        }))
        return false;
    FileTypeMng::Init();
    auto runFind = [&] {
        QProcess find;
        find.start(QStringLiteral("find"), {root, QStringLiteral("-iname"), QStringLiteral("*zebra*")});
        find.waitForFinished(-1);
        return int(find.readAllStandardOutput().count('\n'));
    };
    runFind();  // warm
    auto runWalk = [&](TimedQuery& q) {
        q.Request.Keyword = QStringLiteral("zebra");
        q.Request.IsPicture = isPicture;
        q.Request.WalkRoot = FolderItem(root);
        q.clock.start();
        q.Run();
        bench::RunEventsUntil([&] { return q.completed; }, 60000);
        return double(q.clock.nsecsElapsed()) / 1e6;
    };
    {
        TimedQuery warm;
        runWalk(warm);
    }
    std::vector<double> findMs, walkMs, firstMs;
    int findCount = 0, walkCount = 0;
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer t;
        t.start();
        findCount = runFind();
        findMs.push_back(double(t.nsecsElapsed()) / 1e6);
        TimedQuery q;
        walkMs.push_back(runWalk(q));
        firstMs.push_back(q.firstMs);
        walkCount = q.found;
    }
    const double f = percentile(findMs, 0.5), w = percentile(walkMs, 0.5), first = percentile(firstMs, 0.5);
    std::printf("walk of %d files (%d threads): %.1f ms, %d found; find -iname: %.1f ms, %d found; ratio %.2f (goal <= 1.5) %s\n",
                kSearchFiles, SpotlightWalkEngine::ThreadCount(), w, walkCount, f, findCount, w / f, w <= 1.5 * f ? "PASS" : "FAIL");
    std::printf("walk first result: %.1f ms (goal <= 100 ms) %s\n", first, first <= 100 ? "PASS" : "FAIL");
    std::vector<double> stopMs;
    for (int round = 0; round < 5; ++round) {
        TimedQuery q;
        q.Request.Keyword = QStringLiteral("img");  // many matches: a busy walk
        q.Request.WalkRoot = FolderItem(root);
        q.Request.MaxResults = 1 << 30;
        q.Run();
        bench::RunEventsUntil([&] { return q.found > 2000; }, 10000);
        QElapsedTimer t;
        t.start();
        q.Request.Keyword = QStringLiteral("zebra");
        q.Run();  // the new keyword: the old walk is stopped first
        stopMs.push_back(double(t.nsecsElapsed()) / 1e6);
        q.Stop();
    }
    const double stop = percentile(stopMs, 1.0);
    std::printf("a new keyword stops the old walk in %.2f ms at most (goal <= 20 ms) %s\n", stop, stop <= 20 ? "PASS" : "FAIL");
    return true;
}

bool tracker(const QString& corpus) {
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        std::printf("tracker: no session bus (run under dbus-run-session); skipped\n");
        return true;
    }
    QTemporaryDir storeDir(corpus + QStringLiteral("/store-XXXXXX"));
    TrackerStore store(storeDir.path());
    QString why;
    if (!store.Open(QStringLiteral("INSERT DATA { <urn:x> a nfo:FileDataObject }"), why)) {
        std::printf("tracker: %s\n", qPrintable(why));
        return false;
    }
    QElapsedTimer fill;
    fill.start();
    for (int chunk = 0; chunk < 100; ++chunk) {
        QString insert = QStringLiteral("INSERT DATA { ");
        for (int i = 0; i < 1000; ++i) {
            const int n = chunk * 1000 + i;
            const QString name = (n % 400 == 7) ? QStringLiteral("Zebra%1.jpg").arg(n) : QStringLiteral("IMG_%1.jpg").arg(n);
            insert += TrackerFileResource(QStringLiteral("/bench/d%1/%2").arg(n / 100).arg(name), "nfo:Image");
        }
        insert += QStringLiteral("}");
        if (!store.Update(insert)) {
            std::printf("tracker: %s\n", qPrintable(store.LastError()));
            return false;
        }
    }
    std::printf("tracker store of 100,000 resources made in %.1f s\n", double(fill.elapsed()) / 1000);
    // A keyword one name in 400 holds, and one no name holds (the whole store scanned for nothing).
    for (const char* keyword : {"zebra", "quagga"}) {
        std::vector<double> firstMs, completeMs;
        int found = 0, firstFound = 0;
        for (int round = 0; round < 5; ++round) {
            TimedQuery q;
            q.Request.Keyword = QString::fromLatin1(keyword);
            q.clock.start();
            q.Run();
            bench::RunEventsUntil([&] { return q.completed; }, 30000);
            firstMs.push_back(q.firstMs);
            completeMs.push_back(q.completedMs);
            found = q.found;
            firstFound = q.firstFound;
            if (q.EngineName() != QStringLiteral("tracker")) std::printf("tracker: engine %s answered\n", qPrintable(q.EngineName()));
        }
        const double first = percentile(firstMs, 0.5);
        if (found > 0)
            std::printf("tracker \"%s\": first batch %.1f ms (%d items), complete %.1f ms, %d found (goal: first batch <= 100 ms) %s\n",
                        keyword, first, firstFound, percentile(completeMs, 0.5), found, first <= 100 ? "PASS" : "FAIL");
        else
            std::printf("tracker \"%s\": nothing found, complete %.1f ms\n", keyword, percentile(completeMs, 0.5));
    }
    store.Close();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString corpus = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath() + QStringLiteral("/tavra-bench-search-v1");
    QDir().mkpath(corpus);
    // The history's own file goes to a folder of the run's, never the user's.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    bool ok = completion(corpus);
    ok = walk(corpus) && ok;
    ok = tracker(corpus) && ok;
    return ok ? 0 : 1;
}
