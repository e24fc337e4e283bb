#pragma once
// A live name search over the user's files: the pictures and folders whose name contains a
// keyword, letter case ignored. The results come as changes (added, changed, removed items) and
// one completion after the first gathering; later changes of the disk may follow (the desktop
// indexer reports them).
//
// Two engines answer it:
// - the desktop indexer, Tracker 3, when its file miner is on the session bus: one prepared
//   statement with the keyword bound as a value (SpotlightTrackerEngine);
// - otherwise our own walk of the home folder on worker threads (SpotlightWalkEngine).
// Tests put their own engine in with SetEngineFactory.
//
// `Query` is only a text for the logs: nothing parses it. The keyword is matched literally by both
// engines, quotes, backslashes and wildcards included.
//
// Ownership: the query owns its engine; dropping the query stops it and no event of it runs after.
// Threads: main thread only. The engines deliver on the main thread, between event-loop turns.
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

#include "framework/FolderItem.h"

struct SpotlightItem {
    FolderItem File;
};
using SpotlightItems = std::vector<SpotlightItem>;

// What an engine is asked for.
struct SpotlightRequest {
    QString Keyword;
    // Whether a file (not a folder) of this name is a picture; every file counts when unset.
    std::function<bool(const QString& name)> IsPicture;
    // Where the walk starts; the home folder when null.
    FolderItem WalkRoot;
    // The most items one search reports.
    int MaxResults = 1000;
};

// One running search. Events go to the sink, on the main thread, until Stop.
class SpotlightEngine {
public:
    struct Sink {
        std::function<void(SpotlightItems added, SpotlightItems changed, SpotlightItems removed)> Changed;
        std::function<void()> Completed;
    };
    virtual ~SpotlightEngine() = default;
    // Starts the search; answers at once. False when it cannot run (nothing will be reported).
    virtual bool Start(const SpotlightRequest& request, Sink sink) = 0;
    // No event after this; idempotent.
    virtual void Stop() = 0;
    // "tracker", "walk", or a test's own name: for the logs.
    virtual QString Name() const = 0;
};

class SpotlightQuery : public QObject {
    Q_OBJECT
public:
    using EngineFactory = std::function<std::unique_ptr<SpotlightEngine>()>;

    explicit SpotlightQuery(QObject* parent = nullptr);
    ~SpotlightQuery() override;

    // The text of the query, for the logs.
    QString Query;
    // Read by nothing: Run always answers at once and reports later.
    bool Synchronous = false;
    // What the engine is asked.
    SpotlightRequest Request;

    // Starts the engine (a running one is stopped first). False when no engine could start.
    bool Run();
    virtual void Stop();
    // Holds the change reports back until Resume; nested calls count.
    void Pause();
    void Resume();
    bool IsRunning() const { return m_engine != nullptr; }
    // The engine of the last Run ("" before any).
    QString EngineName() const { return m_engineName; }

    // The engine every new query uses (null: the default choice, Tracker 3 or the walk).
    static EngineFactory SetEngineFactory(EngineFactory factory);
    // The default choice: Tracker 3 when its file miner is on the session bus and the engine is
    // built in, else the walk.
    static std::unique_ptr<SpotlightEngine> DefaultEngine();
    // Whether the file miner's name is owned on the session bus.
    static bool TrackerMinerRunning();

protected:
    // The events; the base does nothing.
    virtual void Changed(const SpotlightItems& added, const SpotlightItems& changed, const SpotlightItems& removed);
    virtual void Completed();

private:
    void Deliver(SpotlightItems added, SpotlightItems changed, SpotlightItems removed);
    void DeliverCompleted();

    std::unique_ptr<SpotlightEngine> m_engine;
    QString m_engineName;
    int m_pause = 0;
    struct Held {
        bool completed = false;
        SpotlightItems added, changed, removed;
    };
    std::vector<Held> m_held;
    // Grows with each Run and Stop: events of an earlier engine are dropped.
    uint64_t m_generation = 0;
};
