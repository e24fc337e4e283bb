// The search folder over a scripted engine behind SpotlightQuery: the merge of its changes, the
// cap, its name, icon and archive, and late events.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "framework/Fonts.h"
#include "framework/Graphics.h"
#include "framework/Picture.h"
#include "model/ModelRegistry.h"
#include "model/TavraFileView.h"
#include "model/TavraFolder.h"
#include "platform/SpotlightQuery.h"
#include "search/SearchScreens.h"
#include "search/HistorySearchServices.h"
#include "search/SearchTestSupport.h"
#include "search/TavraSpotlightFolder.h"
#include "search/TavraSpotlightQuery.h"
#include "style/TavraStyleGraphics.h"
#include "settings/ArchiveService.h"
#include "settings/SpFolders.h"
#include "support/LogRows.h"
#include "support/ScopedEnv.h"
#include "viewers/ViewerStatus.h"
#include "viewers/ViewerWindowStatus.h"
#include "framework/Hook.h"

namespace {

using SearchTest::SearchSandbox;

// An engine whose events the test hands over; it keeps the request and whether it was stopped.
struct ScriptedEngine : SpotlightEngine {
    // What the test knows about one engine. It is held by shared pointer on both sides, so the
    // request and the stopped flag can still be read after the query has destroyed the engine
    // itself.
    struct Record {
        SpotlightRequest request;
        Sink sink;
        bool stopped = false;
    };
    explicit ScriptedEngine(std::shared_ptr<Record> r) : record(std::move(r)) {}
    // Starting reports nothing: it only files the request and the sink and claims success, so a
    // search stays running, with no items, until the test sends an event.
    bool Start(const SpotlightRequest& request, Sink sink) override {
        record->request = request;
        record->sink = std::move(sink);
        return true;
    }
    // Emptying the sink makes a stop visible to the tests: a stopped engine has neither a Changed
    // nor a Completed to call, which Event() and the cap test look at.
    void Stop() override {
        record->stopped = true;
        record->sink = {};
    }
    QString Name() const override { return QStringLiteral("scripted"); }
    std::shared_ptr<Record> record;
};

// Each search the folder starts asks the hooked factory for an engine, and that adds a record. A
// test then plays the engine through Event() and Complete(), which go to the newest record, and
// reads the folder's reaction directly after the call.
class SpotlightFolderTest : public SearchSandbox {
protected:
    // Hands an event of the last engine to its query.
    void Event(const QStringList& added, const QStringList& removed = {}) {
        // A failed assertion here leaves only this helper, not the calling test, which runs on
        // with the failure recorded.
        ASSERT_FALSE(records.empty());
        ASSERT_TRUE(records.back()->sink.Changed) << "the engine was stopped";
        records.back()->sink.Changed(Items(added), {}, Items(removed));
    }
    // Needs an engine that still has its sink. A test in which the folder may have stopped the
    // search checks sink.Completed before calling this.
    void Complete() { records.back()->sink.Completed(); }
    // Builds items from paths below the sandbox's "files/" without making any file, so the merge
    // is tested on paths alone.
    SpotlightItems Items(const QStringList& names) const {
        SpotlightItems items;
        for (const QString& n : names) items.push_back(SpotlightItem{FolderItem(Path(QStringLiteral("files/") + n))});
        return items;
    }
    // Hides the Names() of the sandbox, which lists the history. Contents are numbered from 1, so
    // the loop runs up to and including Count().
    static QStringList Names(TavraSpotlightFolder& folder) {
        QStringList names;
        for (int32_t i = 1; i <= folder.Count(); ++i) names << folder.GetContentsAtNum(i)->GetFolderItem().Name();
        return names;
    }
    // Declared before the hook because the factory writes into it: members are built in order and
    // destroyed in reverse, so the vector exists for as long as the hook does.
    std::vector<std::shared_ptr<ScriptedEngine::Record>> records;
    // Each query's engine scripted by the test (one that wants the real walk takes it out).
    ScopedHook<&SpotlightQuery::SetEngineFactory> engines{[this] {
        // The record is stored before the engine is made, so records.back() belongs to the engine
        // of the search started last.
        records.push_back(std::make_shared<ScriptedEngine::Record>());
        return std::make_unique<ScriptedEngine>(records.back());
    }};
};

// Neither creating the folder without a keyword nor giving it an empty one may ask the factory for
// an engine, hence the empty records and the null query.
TEST_F(SpotlightFolderTest, AFolderWithoutKeywordHasNoQuery) {
    const auto folder = TavraSpotlightFolder::New();
    EXPECT_EQ(folder->DisplayName(), QStringLiteral("検索"));
    EXPECT_EQ(folder->Keyword(), QString());
    EXPECT_EQ(folder->Query(), nullptr);
    EXPECT_TRUE(records.empty());
    EXPECT_FALSE(folder->Update());
    folder->SetKeyword(QString());
    EXPECT_EQ(folder->Query(), nullptr);
    EXPECT_TRUE(folder->Exists());
    EXPECT_EQ(folder->GetFolderItem().AbsolutePath(), QStringLiteral("/Volumes/Spotlight"));
    EXPECT_EQ(folder->MoveFInto({Folder("a")}), 6);
    EXPECT_TRUE(Folder("a").Exists()) << "nothing moves";
}

TEST_F(SpotlightFolderTest, TheKeywordReachesTheEngineAsAValueAndRestartsTheSearch) {
    LogRows log;
    // Quotes, a backslash, a star, query operators and a line break in one keyword: text that
    // would change its meaning if it were pasted into a query language must reach the request
    // unchanged.
    const QString keyword = QStringLiteral("it's \"x\" \\ * || kMDItemFSName=='*'\nend");
    const auto folder = TavraSpotlightFolder::New(keyword);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]->request.Keyword, keyword) << "matched literally, never spliced";
    EXPECT_EQ(records[0]->request.MaxResults, 1001) << "one more than the folder holds, to tell there were more";
    ASSERT_TRUE(records[0]->request.IsPicture);
    // The picture test works on the file name and ignores the case of the extension.
    EXPECT_TRUE(records[0]->request.IsPicture(QStringLiteral("Cat.JPG")));
    EXPECT_FALSE(records[0]->request.IsPicture(QStringLiteral("cat.txt")));
    EXPECT_TRUE(log.Rows(QStringLiteral("TavraSpotlightFolder")).contains(QStringLiteral("UpdateQ:") + keyword));
    EXPECT_TRUE(folder->Query()->Query.contains(keyword)) << "the text of the logs";
    EXPECT_EQ(folder->DisplayName(), keyword + QStringLiteral("(0項目...)"));

    // One item is put in first, so that the next lines can tell "nothing happened" (still 1 item,
    // still 1 engine) from a restart, which empties the folder.
    Event({"a.jpg"});
    ASSERT_EQ(folder->Count(), 1);
    folder->SetKeyword(QString());
    EXPECT_EQ(records.size(), 1u) << "the empty text changes nothing";
    EXPECT_EQ(folder->Count(), 1);
    folder->SetKeyword(keyword);
    ASSERT_EQ(records.size(), 2u) << "the same keyword again starts over";
    EXPECT_TRUE(records[0]->stopped);
    EXPECT_EQ(folder->Count(), 0);
    EXPECT_FALSE(folder->IsSearchComplete());
    // The row was logged for the first search while the text is read from the folder's present
    // query. They match because both searches have the same keyword.
    EXPECT_TRUE(log.Rows(QStringLiteral("TavraSpotlightQuery")).contains(QStringLiteral("Stop:") + folder->Query()->Query));
}

TEST_F(SpotlightFolderTest, ChangesMergeByPath) {
    // Each case sends its events in order to a fresh folder with the given cap. The item list is
    // compared in order, not as a set.
    struct Case {
        const char* what;
        int cap;
        std::vector<std::pair<QStringList, QStringList>> events;  // added, removed
        QStringList items;
        bool stopped;
        bool lastUpdateChanged;  // by the last event
    };
    // Removals are applied before additions. With cap 2 and a, b held, the event "add c, remove a"
    // first leaves b, then has room for c: the result is b, c and the search goes on. Adding c and
    // d without a removal finds 2 of 2 places taken, so the search is stopped at c and the folder
    // keeps a, b with its update time unchanged. Reaching the cap exactly, as 1 + 2 = 3 does,
    // stops nothing.
    const Case cases[] = {
        {"the same path twice is one item", 1000, {{{"a.jpg", "b.jpg"}, {}}, {{"a.jpg"}, {}}}, {"a.jpg", "b.jpg"}, false, false},
        {"an unknown removal changes nothing", 1000, {{{"a.jpg"}, {}}, {{}, {"x.jpg"}}}, {"a.jpg"}, false, false},
        {"a removal takes the item out", 1000, {{{"a.jpg", "b.jpg"}, {}}, {{}, {"a.jpg"}}}, {"b.jpg"}, false, true},
        {"removed then added comes back at the end", 1000, {{{"a.jpg", "b.jpg"}, {}}, {{"a.jpg"}, {"a.jpg"}}},
         {"b.jpg", "a.jpg"}, false, true},
        {"room for exactly the added items", 3, {{{"a.jpg"}, {}}, {{"b.jpg", "c.jpg"}, {}}}, {"a.jpg", "b.jpg", "c.jpg"}, false, true},
        {"a full folder stops at the first added item", 2, {{{"a.jpg", "b.jpg"}, {}}, {{"c.jpg", "d.jpg"}, {}}},
         {"a.jpg", "b.jpg"}, true, false},
        {"a full folder still takes the removals of the stopping event", 2, {{{"a.jpg", "b.jpg"}, {}}, {{"c.jpg"}, {"a.jpg"}}},
         {"b.jpg", "c.jpg"}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Forgets the engines of the case before, so that the stopped flag read below is this
        // case's own.
        records.clear();
        const auto folder = TavraSpotlightFolder::New();
        // The folder is made without a keyword so that the cap can be set before the search
        // starts: the request's MaxResults is derived from the cap at that moment.
        folder->MaxResultCount = c.cap;
        folder->SetKeyword(QStringLiteral("x"));
        double before = 0;
        for (const auto& [added, removed] : c.events) {
            // Taken anew before each event, so after the loop it holds the time just before the
            // last one and the comparison below concerns that event alone.
            before = folder->GetLastUpdateTime();
            Event(added, removed);
        }
        EXPECT_EQ(Names(*folder), c.items);
        EXPECT_EQ(records.back()->stopped, c.stopped);
        EXPECT_EQ(folder->GetLastUpdateTime() != before, c.lastUpdateChanged);
        // Calling Update() without a new event must report no change and leave the time alone,
        // even in the case whose last event names a.jpg as both added and removed.
        const double settled = folder->GetLastUpdateTime();
        EXPECT_FALSE(folder->Update()) << "the same arrays again change nothing";
        EXPECT_EQ(folder->GetLastUpdateTime(), settled);
    }
}

TEST_F(SpotlightFolderTest, TheNameCountsTheItemsAndTellsTheSearchEnded) {
    // A real file in the search folder's own location. It is listed although no engine reported
    // it, so the count is 1 before the first event and 1 + 11 = 12 after it.
    QFile kept(SpFolders::Search().Child(QStringLiteral("kept.jpg")).AbsolutePath());
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.close();
    const auto folder = TavraSpotlightFolder::New(QStringLiteral("cat"));
    EXPECT_EQ(folder->DisplayName(), QStringLiteral("cat(1項目...)")) << "its own location lists first";
    QStringList found;
    for (int i = 0; i < 11; ++i) found << QStringLiteral("cat%1.jpg").arg(i);
    Event(found);
    EXPECT_EQ(folder->DisplayName(), QStringLiteral("cat(12項目...)"));
    EXPECT_EQ(folder->GetContentsAtNum(1)->GetFolderItem().Name(), QStringLiteral("kept.jpg"));
    const double before = folder->GetLastUpdateTime();
    // Completion adds no item. It only takes the dots off the name, so the update time has to move
    // for the new name to be noticed.
    Complete();
    EXPECT_EQ(folder->DisplayName(), QStringLiteral("cat(12項目)"));
    EXPECT_GT(folder->GetLastUpdateTime(), before) << "completion counts as a change for the updater";
    // Number 1 is kept.jpg, so number 2 is the first item that came from the search.
    const TavraFilePtr item = folder->GetContentsAtNum(2);
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->FileView()->ShouldUseMask);
    EXPECT_TRUE(item->FileView()->ShouldDrawAsPickup);
}

// A search stopped at the cap is not named like a finished one, and says that more were found;
// one that found exactly as many as the folder holds is finished.
TEST_F(SpotlightFolderTest, ASearchStoppedAtTheCapSaysThereWereMore) {
    LogRows log;
    const auto full = TavraSpotlightFolder::New();
    // With a cap of 2 the request asks for 3 results, so the event below carries a, b and c. The
    // third has no room, which is how the folder learns that there were more.
    full->MaxResultCount = 2;
    full->SetKeyword(QStringLiteral("e"));
    // As the engines do: at most the request's MaxResults, then completion unless stopped.
    const QStringList found{"a.jpg", "b.jpg", "c.jpg", "d.jpg"};
    Event(found.mid(0, records.back()->request.MaxResults));
    // The stop has already emptied the sink, so no completion is delivered here and the name keeps
    // its dots.
    if (records.back()->sink.Completed) Complete();
    EXPECT_TRUE(records.back()->stopped);
    EXPECT_EQ(full->Count(), 2);
    EXPECT_TRUE(full->FoundMoreThanHeld());
    EXPECT_EQ(full->DisplayName(), QStringLiteral("e(2項目...)"));
    EXPECT_EQ(log.Rows(QStringLiteral("TavraSpotlightFolder")).count(QStringLiteral("2項目を超えて見つかったので検索を打ち切りました：e")), 1);

    const auto exact = TavraSpotlightFolder::New();
    exact->MaxResultCount = 2;
    exact->SetKeyword(QStringLiteral("f"));
    // Three entries but two paths: the repeated a.jpg meets a full folder and must count neither
    // as a further find nor as a reason to stop.
    Event({"a.jpg", "b.jpg", "a.jpg"});
    Complete();
    EXPECT_FALSE(exact->FoundMoreThanHeld()) << "a path met twice is no more";
    EXPECT_EQ(exact->DisplayName(), QStringLiteral("f(2項目)"));
}

TEST_F(SpotlightFolderTest, AnEmptyChangeIsLoggedAndDropped) {
    const auto folder = TavraSpotlightFolder::New(QStringLiteral("cat"));
    Event({"a.jpg"});
    // Opened after the first event, so that the rows compared below are those of the empty change
    // alone.
    LogRows log;
    const double before = folder->GetLastUpdateTime();
    Event({}, {});
    EXPECT_EQ(log.Rows(QStringLiteral("TavraSpotlightQuery")),
              (QStringList{QStringLiteral("Changed:") + folder->Query()->Query, QStringLiteral("Add:0 ,Removed:0")}));
    EXPECT_EQ(folder->Query()->ItemLastAdd().size(), 1u) << "the arrays of the last passed change stay";
    EXPECT_EQ(folder->GetLastUpdateTime(), before);
}

TEST_F(SpotlightFolderTest, PlotIconDrawsTheSearchPicture) {
    const auto folder = TavraSpotlightFolder::New();
    const PicturePtr icon = folder->Icon();
    ASSERT_TRUE(icon);
    struct Case {
        int size;
        QSize drawn;
    };
    // A positive size is the side of the drawn square. Zero and a negative size both draw the
    // picture at its own width and height.
    for (const Case c : {Case{16, QSize(16, 16)}, Case{0, QSize(icon->Width(), icon->Height())}, Case{-3, QSize(icon->Width(), icon->Height())}}) {
        SCOPED_TRACE(c.size);
        // The canvas is 20 pixels larger than the picture each way. Drawn at 5, 5 in its own size,
        // the picture leaves 5 pixels free on the left and top and 15 on the right and bottom,
        // where drawing too far would show.
        const PicturePtr canvas = Picture::New(icon->Width() + 20, icon->Height() + 20, 32);
        ASSERT_TRUE(canvas);
        canvas->Image().fill(Qt::white);
        Graphics g(*canvas);
        EXPECT_TRUE(folder->PlotIcon(g, 5, 5, c.size));
        // Something is drawn inside the square, nothing beyond it.
        bool inside = false, outside = false;
        for (int y = 0; y < canvas->Height(); ++y)
            for (int x = 0; x < canvas->Width(); ++x) {
                // Any pixel that is no longer pure white counts as drawn. The far edges are
                // exclusive: for size 16 the square covers 5 to 20 in both directions.
                const bool drawn = canvas->Image().pixel(x, y) != qRgb(255, 255, 255);
                const bool within = x >= 5 && y >= 5 && x < 5 + c.drawn.width() && y < 5 + c.drawn.height();
                (within ? inside : outside) |= drawn;
            }
        EXPECT_TRUE(inside);
        EXPECT_FALSE(outside);
    }
}

TEST_F(SpotlightFolderTest, TheArchiveKeepsItsNameAndTheOldOneStillReads) {
    TavraSpotlightFolder::RegisterArchiveClass();
    const auto folder = TavraSpotlightFolder::New();
    EXPECT_EQ(folder->ClassName(), QStringLiteral("TavraSpotlightFolderMng.TavraSpotlightFolder"));
    const QByteArray text = ArchiveService::ArchiveObj(folder);
    EXPECT_TRUE(text.startsWith("TavraSpotlightFolderMng.TavraSpotlightFolder:")) << text.toStdString();
    // The second archive is the same body under the shorter class name: everything after the first
    // colon is kept and only the name in front is exchanged. Both must read back as a search
    // folder.
    for (const QByteArray& archived : {text, QByteArray("TavraSpotlightFolder:") + text.mid(text.indexOf(':') + 1)}) {
        SCOPED_TRACE(archived.toStdString());
        const auto read = std::dynamic_pointer_cast<TavraSpotlightFolder>(ArchiveService::ObjByArchive(archived));
        ASSERT_TRUE(read);
        EXPECT_EQ(read->DisplayName(), QStringLiteral("検索"));
    }
}

TEST_F(SpotlightFolderTest, AFolderWindowSavedOnASearchComesBackSearchingForItsKeyword) {
    ModelRegistry::RegisterArchiveClasses();
    const HistorySearchService::Scoped services(std::make_shared<HistorySearchServices>());
    struct Case {
        QString keyword;  // null: a plain folder
    };
    // The last two differ only in being null. An empty but non-null keyword makes a search folder
    // without a search, while a null one makes a plain folder, so the code below asks isNull()
    // before it asks isEmpty().
    const Case cases[] = {{QStringLiteral("cat")}, {QStringLiteral("it's \"a\" \\ *")}, {QStringLiteral("")}, {QString()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyword.toStdString());
        records.clear();
        ViewerWindowStatus window;
        window.StatusTable()->InsertNewStack(true, -1);
        const TavraFolderPtr shown =
            c.keyword.isNull() ? TavraFolder::New(Folder(QStringLiteral("plain"))) : TavraSpotlightFolder::New(c.keyword);
        window.StatusTable()->CrStatus()->Folder = shown;
        const QByteArray saved = window.Archive();

        // Restored into a window status of its own from the archived bytes alone, so whatever the
        // page shows must have come through the archive.
        ViewerWindowStatus restored;
        restored.InitWithArchive(saved);
        const ViewerStatusPtr page = restored.GetStatus();
        ASSERT_TRUE(page && page->Folder);
        const auto search = std::dynamic_pointer_cast<TavraSpotlightFolder>(page->Folder);
        if (c.keyword.isNull()) {
            EXPECT_FALSE(search);
            EXPECT_EQ(page->Folder->GetFolderItem().NativePathBytes(), shown->GetFolderItem().NativePathBytes());
            continue;
        }
        ASSERT_TRUE(search) << "came back as " << page->Folder->DisplayName().toStdString();
        // The restored folder must be a new object, not the one that was saved, and its name ends
        // in (0項目...) because its own search has only just begun.
        EXPECT_NE(search, shown);
        EXPECT_EQ(search->Keyword(), c.keyword);
        EXPECT_EQ(search->DisplayName(), c.keyword.isEmpty() ? QStringLiteral("検索") : c.keyword + QStringLiteral("(0項目...)"));
        // The restored folder searches again: the keyword reaches a new engine as a value.
        if (c.keyword.isEmpty()) {
            EXPECT_EQ(search->Query(), nullptr);
        } else {
            ASSERT_FALSE(records.empty());
            EXPECT_EQ(records.back()->request.Keyword, c.keyword);
            EXPECT_FALSE(records.back()->stopped);
        }
    }
}

TEST_F(SpotlightFolderTest, LateEventsOfADroppedFolderRunNothing) {
    // The real walk this time, over many folders, dropped while it runs.
    SpotlightQuery::SetEngineFactory(nullptr);
    // Both places of %1 take the same number, giving d0/cat0 to d199/cat199: 200 folders to list,
    // each with a match inside.
    for (int i = 0; i < 200; ++i) Folder(QStringLiteral("home-walk/d%1/cat%1").arg(i));
    ScopedEnv home;
    home.Set("HOME", Path("files/home-walk"));
    std::weak_ptr<TavraSpotlightFolder> weak;
    {
        const auto folder = TavraSpotlightFolder::New(QStringLiteral("cat"));
        // Only a weak reference outlives the block. If the query or a waiting event kept the
        // folder alive, expired() would be false.
        weak = folder;
        EXPECT_EQ(folder->Query()->EngineName(), QStringLiteral("walk"));
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(weak.expired());
    // Events still queued by the walk get 200 ms to arrive after the folder is gone. There is
    // nothing to compare: the test passes if running them touches nothing that was destroyed.
    const QDeadlineTimer settle(200);
    while (!settle.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

}  // namespace

namespace {

// The search folder as a folder window's page shows it: its icon and name, then its items' cells.
class SearchFolderPage : public QWidget {
public:
    explicit SearchFolderPage(std::shared_ptr<TavraSpotlightFolder> folder) : m_folder(std::move(folder)) {
        // Room for 4 columns of 120 and 3 rows of 130 plus margins, 500 by 440 pixels, which fits
        // the 12 items of the screenshot.
        resize(4 * 120 + 20, 3 * 130 + 50);
        setWindowTitle(m_folder->DisplayName());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        // PlotIcon draws through a Graphics on a Picture, not through a QPainter, so the icon is
        // drawn on a small white picture first and then copied to the page.
        const PicturePtr icon = Picture::New(16, 16, 32);
        icon->Image().fill(Qt::white);
        Graphics g(*icon);
        m_folder->PlotIcon(g, 0, 0, 16);
        p.drawImage(10, 10, icon->Image());
        p.setFont(FrameworkFont(QStringLiteral("Osaka"), 12));
        p.drawText(32, 23, m_folder->DisplayName());
        // Numbers start at 1 while the grid counts from 0, hence i - 1 below: item 6 goes to
        // column 1, row 1, at x 130 and y 170. Without a picture its cell stays blank.
        for (int32_t i = 1; i <= m_folder->Count(); ++i) {
            const TavraFilePtr item = m_folder->GetContentsAtNum(i);
            const std::shared_ptr<TavraFileView> cell = item->FileView();
            // An image of 96 leaves space around it in the cell of 116 by 126 asked for below.
            cell->ImgSize = 96;
            item->Preview(false);
            if (const PicturePtr shot = cell->GetImgView(*item, 116, 126))
                p.drawImage(10 + ((i - 1) % 4) * 120, 40 + ((i - 1) / 4) * 130, shot->Image());
        }
    }

private:
    std::shared_ptr<TavraSpotlightFolder> m_folder;
};

TEST_F(SpotlightFolderTest, ScreenshotOfASearchFolderFilledByTheWalk) {
    // The cells drawn as the folder windows draw them.
    TavraStyleGraphics::InstallAsCellDrawers();
    // Takes the scripted engine out, so the folder searches the HOME set below with the real walk.
    SpotlightQuery::SetEngineFactory(nullptr);
    ScopedEnv home;
    home.Set("HOME", Path("files/home"));
    // Numbers divisible by 3 (0, 3, 6, 9) go to Desktop/old and the other 8 to Pictures, so the
    // walk has to gather from two folders at different depths. The hue runs from 0 to 330, which
    // gives each picture its own colour.
    for (int i = 0; i < 12; ++i) {
        QImage photo(160, 120, QImage::Format_RGB32);
        photo.fill(QColor::fromHsv(i * 30, 160, 220));
        QPainter p(&photo);
        p.setPen(Qt::black);
        p.drawEllipse(40, 20, 80, 80);
        p.end();
        const QString folder = Path(QStringLiteral("files/home/%1").arg(i % 3 ? "Pictures" : "Desktop/old"));
        QDir().mkpath(folder);
        ASSERT_TRUE(photo.save(folder + QStringLiteral("/cat%1.png").arg(i)));
    }
    // Made only after all the pictures are written, because giving a keyword starts the walk at
    // once.
    const auto folder = TavraSpotlightFolder::New(QStringLiteral("cat"));
    EXPECT_EQ(folder->Query()->EngineName(), QStringLiteral("walk"));
    const QDeadlineTimer deadline(10000);
    while (!folder->IsSearchComplete() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // The loop above also ends when its time is up. The name without dots shows that the walk
    // really completed, with all 12 pictures found.
    EXPECT_EQ(folder->DisplayName(), QStringLiteral("cat(12項目)"));
    SearchFolderPage page(folder);
    page.show();
    SaveSearchScreen(page, "search-folder.png");
}

}  // namespace
