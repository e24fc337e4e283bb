// The two engines of the name search: our walk over a sandbox home folder, and Tracker 3 over a
// real store the test makes and publishes under the file miner's name on the private session bus
// ctest gives this suite (dbus-run-session).
#include "support/TrackerStore.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QThreadPool>
#include <QUrl>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "model/FileTypeMng.h"
#include "platform/SpotlightQuery.h"
#include "platform/SpotlightTrackerEngine.h"
#include "platform/SpotlightWalkEngine.h"
#include "support/ForkedCheck.h"
#include "support/Sandbox.h"
#include "framework/Hook.h"
#include "support/Sanitizers.h"

namespace {

// A query that keeps what its engine reported.
class RecordingQuery : public SpotlightQuery {
public:
    std::set<QString> items;  // paths present after the changes so far
    int completions = 0;
    int changes = 0;
    std::vector<size_t> addedSizes;    // items added by each change
    std::vector<size_t> removedSizes;  // items removed by each change
    // How many completions had been counted when each change arrived: 0 marks a change that came
    // before the search ended.
    std::vector<int> completionsAtChange;

    // Runs the event loop until the search completed (or the time is up).
    bool WaitCompleted(int milliseconds = 10000) {
        // The engine's events are delivered by the event loop, so it has to turn here while the
        // test waits. The completion count is not reset, so a query that already completed returns
        // true at once; a new search needs a fresh query.
        const QDeadlineTimer deadline(milliseconds);
        while (completions == 0 && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return completions > 0;
    }
    bool WaitFor(const QString& path, bool present, int milliseconds = 10000) {
        const QDeadlineTimer deadline(milliseconds);
        // A set counts a path as 0 or 1, so comparing with size_t(present) asks for "there" or
        // "gone" with the same loop: waiting for a removal runs while the count is still 1 and the
        // wanted value is 0.
        while (items.count(path) != size_t(present) && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return items.count(path) == size_t(present);
    }

protected:
    // Additions are applied before removals, so a path that stands in both lists of one change
    // ends up absent from items. The sizes are kept beside the set because the Tracker tests check
    // how an answer was split into changes, which the merged set no longer shows.
    void Changed(const SpotlightItems& added, const SpotlightItems&, const SpotlightItems& removed) override {
        ++changes;
        addedSizes.push_back(added.size());
        removedSizes.push_back(removed.size());
        completionsAtChange.push_back(completions);
        // The insert gives false for a path already held, so an engine that reports a path again
        // without removing it first fails the test here.
        for (const SpotlightItem& i : added) EXPECT_TRUE(items.insert(i.File.AbsolutePath()).second) << "reported twice";
        for (const SpotlightItem& i : removed) items.erase(i.File.AbsolutePath());
    }
    void Completed() override { ++completions; }
};

bool EnginePictureName(const QString& name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A dot at position 0 does not count as an extension: ".jpg" is no picture, and neither is a
    // name without a dot, for which lastIndexOf gives -1. "a.b.jpg" is looked up as "jpg". The
    // case is passed on as it stands, and BIGCAT.PNG is still expected to be found.
    return dot > 0 && FileTypeMng::GetRvExList()->HasKey(Variant(name.mid(dot + 1)));
}

class SpotlightWalkTest : public ::testing::Test, public Sandbox {
protected:
    void SetUp() override { FileTypeMng::Init(); }
    std::set<QString> Walk(const QString& keyword, RecordingQuery& query,
                           std::function<bool(const QString&)> isPicture = EnginePictureName) {
        query.Request.Keyword = keyword;
        query.Request.IsPicture = std::move(isPicture);
        query.Request.WalkRoot = Root();
        {
            ScopedHook<&SpotlightQuery::SetEngineFactory> walk([] { return std::make_unique<SpotlightWalkEngine>(); });
            EXPECT_TRUE(query.Run());
        }
        EXPECT_TRUE(query.WaitCompleted());
        return query.items;
    }
};

TEST_F(SpotlightWalkTest, TheWalkFindsFoldersAndPicturesByNameOnly) {
    MakeFile("cat.jpg");
    MakeFolder("Cats");
    MakeFile("cat.txt");
    MakeFile(".hidden/cat.jpg");
    MakeFile("deep/er/and/deeper/BIGCAT.PNG");
    MakeFile("it's.jpg");
    MakeFile("its.jpg");
    MakeFile("quote\"back\\slash*star.jpg");
    MakeFile("Ärger.png");
    MakeFile("dog.jpg");
    MakeLink("deep/loop", Path(""));        // a link to a folder above: never entered
    MakeLink("deep/catlink", Path("Cats"));  // a link to a folder: not entered
    MakeFile("outside/cat-outside.jpg");
    struct Case {
        const char* keyword;
        QStringList found;
    };
    // For "cat", four things are left out though their names match: cat.txt is no picture,
    // .hidden/cat.jpg lies under a hidden folder, deep/catlink is a link, and what deep/loop leads
    // to would be met twice. The other keywords hold characters with a meaning in query languages
    // or patterns. They must match as plain text, so "*" finds the one name with a star in it and
    // "cat' || true" finds nothing.
    const Case cases[] = {
        {"cat", {"cat.jpg", "Cats", "deep/er/and/deeper/BIGCAT.PNG", "outside/cat-outside.jpg"}},
        {"it's", {"it's.jpg"}},
        {"\"back\\slash*", {"quote\"back\\slash*star.jpg"}},
        {"*", {"quote\"back\\slash*star.jpg"}},
        {"äRG", {"Ärger.png"}},
        {"cat' || true", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyword);
        RecordingQuery query;
        std::set<QString> expected;
        for (const QString& f : c.found) expected.insert(Path(f));
        EXPECT_EQ(Walk(QString::fromUtf8(c.keyword), query), expected);
        EXPECT_EQ(query.completions, 1);
        EXPECT_EQ(query.EngineName(), QStringLiteral("walk"));
    }
}

TEST_F(SpotlightWalkTest, UnreadableFoldersAndOtherFileSystemsAreNotEntered) {
    // In a child: a tmpfs mounted inside the home folder (a mount namespace of its own), and the
    // walk run as an unprivileged user, for whom "locked" cannot be read.
#if TAVRA_TEST_TSAN
    GTEST_SKIP() << "the thread sanitizer cannot follow the walk's threads in a forked child";
#endif
    MakeFile("open/cat.jpg");
    MakeFile("locked/cat2.jpg");
    MakeFolder("mnt");
    ASSERT_EQ(::chmod(PathBytes("").constData(), 0755), 0);
    ASSERT_EQ(::chmod(PathBytes("locked").constData(), 0), 0);
    // The walk's jobs run on the program's pool, and a forked child has none of the parent's
    // threads: the pool lets its threads go first (walks before may have started them), so the
    // child's pool starts threads of its own instead of handing jobs to threads it only remembers.
    QThreadPool::globalInstance()->waitForDone();
    const ForkedReport report = RunForked(
        [&] {
            ::alarm(20);  // a walk that never ends kills the child rather than the run
            std::string reason = PrivateMounts();
            if (reason.empty()) reason = MountInChild(std::string(), PathBytes("mnt").toStdString());
            if (reason.empty()) {
                QFile f(Path("mnt/cat-elsewhere.jpg"));
                if (!f.open(QIODevice::WriteOnly)) reason = "cannot write into the tmpfs";
            }
            if (reason.empty()) reason = DropToUnprivileged();
            return reason;
        },
        [&](ChildChecks& check) {
            std::set<QString> found;
            bool done = false;
            SpotlightRequest request;
            request.Keyword = QStringLiteral("cat");
            request.IsPicture = EnginePictureName;
            request.WalkRoot = Root();
            SpotlightEngine::Sink sink;
            sink.Changed = [&](SpotlightItems added, SpotlightItems, SpotlightItems) {
                for (const SpotlightItem& i : added) found.insert(i.File.AbsolutePath());
            };
            sink.Completed = [&] { done = true; };
            SpotlightWalkEngine engine;
            check.Expect(engine.Start(request, sink), "the walk starts");
            const QDeadlineTimer deadline(10000);
            while (!done && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            check.Expect(done, "the walk completes");
            QStringList names;
            for (const QString& f : found) names << f;
            check.Expect(found == std::set<QString>{Path("open/cat.jpg")},
                         "found only open/cat.jpg, not: " + names.join(QLatin1Char(' ')).toStdString());
        });
    ::chmod(PathBytes("locked").constData(), 0755);
    if (report.skipped) GTEST_SKIP() << report.text;
    EXPECT_TRUE(report.text.empty()) << report.text;
    // Readable and without the mount, the same walk finds the locked folder's picture.
    RecordingQuery query;
    EXPECT_EQ(Walk(QStringLiteral("cat"), query), (std::set<QString>{Path("open/cat.jpg"), Path("locked/cat2.jpg")}));
}

TEST_F(SpotlightWalkTest, TheWalkStopsAtItsCap) {
    // Spreads 1100 matching pictures over 20 folders, 55 in each: i = 41 makes many/1/cat41.jpg.
    // No folder name contains "cat", so the count is one of pictures alone.
    for (int i = 0; i < 1100; ++i) MakeFile(QStringLiteral("many/%1/cat%2.jpg").arg(i % 20).arg(i));
    RecordingQuery query;
    // The request's MaxResults is left as it is, so 1000 is the cap that applies when a caller
    // sets none. Reaching it still counts as a completed search, as the next check shows.
    EXPECT_EQ(Walk(QStringLiteral("cat"), query).size(), 1000u);
    EXPECT_EQ(query.completions, 1);
}

// The folders are listed by jobs on the program's pool: the walk starts no thread of its own.
TEST_F(SpotlightWalkTest, TheFoldersAreListedOnThePool) {
    for (int i = 0; i < 40; ++i) MakeFile(QStringLiteral("many/%1/deeper/cat%1.jpg").arg(i));
    std::atomic<int> asked{0};
    std::atomic<int> offThePool{0};
    RecordingQuery query;
    const std::set<QString> found = Walk(QStringLiteral("cat"), query, [&](const QString& name) {
        ++asked;
        if (!QThreadPool::globalInstance()->contains(QThread::currentThread())) ++offThePool;
        return EnginePictureName(name);
    });
    EXPECT_EQ(found.size(), 40u);
    EXPECT_EQ(asked.load(), 40);
    EXPECT_EQ(offThePool.load(), 0);
    EXPECT_EQ(query.completions, 1);
}

TEST_F(SpotlightWalkTest, StopEndsTheWalkAndItsEvents) {
    for (int i = 0; i < 2000; ++i) MakeFile(QStringLiteral("many/%1/cat%2.jpg").arg(i % 200).arg(i));
    RecordingQuery query;
    query.Request.Keyword = QStringLiteral("cat");
    query.Request.WalkRoot = Root();
    {
        ScopedHook<&SpotlightQuery::SetEngineFactory> walk([] { return std::make_unique<SpotlightWalkEngine>(); });
        ASSERT_TRUE(query.Run());
    }
    query.Stop();
    const int changes = query.changes;
    const QDeadlineTimer settle(200);
    while (!settle.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(query.changes, changes);
    EXPECT_EQ(query.completions, 0);
}

// ---- Tracker 3 ---------------------------------------------------------------------------------

class SpotlightTrackerTest : public ::testing::Test, public Sandbox {
protected:
    // A skip in SetUp also keeps the test body from running, so the tests below can rely on a
    // session bus being there.
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            GTEST_SKIP() << "no session bus: this suite runs under dbus-run-session (ctest starts it so); "
                            "install dbus to run the Tracker 3 tests";
    }
};

TEST_F(SpotlightTrackerTest, AStorePublishedAsTheMinerAnswersTheBoundKeyword) {
    // The default engine follows from whether the miner's name is on the bus: the walk without it,
    // Tracker once the store is published. Each test here closes its store at the end, because one
    // left published would break this precondition.
    ASSERT_FALSE(SpotlightQuery::TrackerMinerRunning()) << "the private bus starts without a miner";
    EXPECT_EQ(SpotlightQuery::DefaultEngine()->Name(), QStringLiteral("walk"));

    QString insert = QStringLiteral("INSERT DATA { ");
    insert += TrackerFileResource(Path("cat.jpg"), "nfo:Image");
    insert += TrackerFileResource(Path("Cats"), "nfo:Folder");
    // Matches "cat" by name but is neither a picture nor a folder, so it must not be in the
    // answer.
    insert += TrackerFileResource(Path("cat.txt"), "nfo:PlainTextDocument");
    insert += TrackerFileResource(Path("BIGCAT.PNG"), "nfo:Image");
    insert += TrackerFileResource(Path("it's.jpg"), "nfo:Image");
    insert += TrackerFileResource(Path("quote\"x\\y*.jpg"), "nfo:Image");
    insert += TrackerFileResource(Path("dog.jpg"), "nfo:Image");
    insert += QStringLiteral("}");
    TrackerStore store(Path("store"));
    QString why;
    ASSERT_TRUE(store.Open(insert, why)) << why.toStdString();
    ASSERT_TRUE(SpotlightQuery::TrackerMinerRunning());
    EXPECT_EQ(SpotlightQuery::DefaultEngine()->Name(), QStringLiteral("tracker"));

    struct Case {
        const char* keyword;
        QStringList found;
    };
    // The last two keywords would close the filter or the query if they were pasted into its text.
    // Bound as a value they are compared with the names, and no name contains them.
    const Case cases[] = {
        {"cat", {"cat.jpg", "Cats", "BIGCAT.PNG"}},
        {"it's", {"it's.jpg"}},
        {"\"x\\y*", {"quote\"x\\y*.jpg"}},
        {"cat\")) || true || ((\"", {}},
        {"} LIMIT 1 #", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyword);
        RecordingQuery query;
        query.Request.Keyword = QString::fromUtf8(c.keyword);
        ASSERT_TRUE(query.Run());
        EXPECT_EQ(query.EngineName(), QStringLiteral("tracker"));
        ASSERT_TRUE(query.WaitCompleted());
        std::set<QString> expected;
        for (const QString& f : c.found) expected.insert(Path(f));
        EXPECT_EQ(query.items, expected);
    }

    // Later changes of the store come as changes of the running query.
    RecordingQuery live;
    live.Request.Keyword = QStringLiteral("cat");
    ASSERT_TRUE(live.Run());
    ASSERT_TRUE(live.WaitCompleted());
    ASSERT_TRUE(store.Update(QStringLiteral("INSERT DATA { ") + TrackerFileResource(Path("newcat.jpg"), "nfo:Image") + QStringLiteral("}"))) << store.LastError().toStdString();
    EXPECT_TRUE(live.WaitFor(Path("newcat.jpg"), true));
    const QString url = QString::fromUtf8(QUrl::fromLocalFile(Path("cat.jpg")).toEncoded());
    // Takes away just the statement that the resource is an image. That is enough for cat.jpg to
    // leave the running query's answer, since the keyword matches only among pictures and folders.
    ASSERT_TRUE(store.Update(QStringLiteral("DELETE DATA { <%1#content> a nfo:Image }").arg(url))) << store.LastError().toStdString();
    EXPECT_TRUE(live.WaitFor(Path("cat.jpg"), false));
    live.Stop();
    store.Close();
}

TEST_F(SpotlightTrackerTest, TheFirstRowsComeBeforeTheAnswerIsCompleteAndTheRestAfter) {
    // 40 matches among 400 names: the first answer goes out in two changes, the early rows and
    // then the rest, before the completion; nothing is reported twice or removed on the way.
    QString insert = QStringLiteral("INSERT DATA { ");
    std::set<QString> expected;
    for (int i = 0; i < 400; ++i) {
        // The numbers 3, 13, 23 and so on up to 393 become cats, which makes 40 of the 400. The
        // keyword below is in capitals, so the matching has to ignore case as well.
        const QString name = i % 10 == 3 ? QStringLiteral("cat%1.jpg").arg(i) : QStringLiteral("dog%1.jpg").arg(i);
        insert += TrackerFileResource(Path(name), "nfo:Image");
        if (i % 10 == 3) expected.insert(Path(name));
    }
    insert += QStringLiteral("}");
    TrackerStore store(Path("store"));
    QString why;
    ASSERT_TRUE(store.Open(insert, why)) << why.toStdString();

    RecordingQuery query;
    query.Request.Keyword = QStringLiteral("CAT");
    ASSERT_TRUE(query.Run());
    ASSERT_TRUE(query.WaitCompleted());
    EXPECT_EQ(query.items, expected);
    // An ASSERT, because the checks below read addedSizes[0] and [1]. The first change may hold 1
    // to 16 rows and the second holds the rest: with 16 early rows, 24 follow.
    ASSERT_EQ(query.changes, 2);
    EXPECT_GE(query.addedSizes[0], 1u);
    EXPECT_LE(query.addedSizes[0], 16u);
    EXPECT_EQ(query.addedSizes[0] + query.addedSizes[1], expected.size());
    EXPECT_EQ(query.removedSizes, (std::vector<size_t>{0, 0}));
    // Both changes saw a completion count of 0, so the completion came after the second one.
    EXPECT_EQ(query.completionsAtChange, (std::vector<int>{0, 0}));

    // A change of the store afterwards still comes as one change.
    ASSERT_TRUE(store.Update(QStringLiteral("INSERT DATA { ") + TrackerFileResource(Path("cat-new.jpg"), "nfo:Image") +
                             TrackerFileResource(Path("cat-new2.jpg"), "nfo:Image") + QStringLiteral("}")))
        << store.LastError().toStdString();
    EXPECT_TRUE(query.WaitFor(Path("cat-new2.jpg"), true));
    EXPECT_TRUE(query.items.count(Path("cat-new.jpg")));
    // Two changes for the first answer and one for the update, although the update added two
    // files.
    EXPECT_EQ(query.changes, 3);
    query.Stop();
    store.Close();
}

}  // namespace
