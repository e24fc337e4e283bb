#include "platform/SpotlightQuery.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>

#include "framework/Hook.h"
#include "platform/SpotlightTrackerEngine.h"
#include "platform/SpotlightWalkEngine.h"

namespace {

Hook<SpotlightQuery::EngineFactory>& SpotlightFactory() {
    static Hook<SpotlightQuery::EngineFactory> factory;
    return factory;
}

}  // namespace

SpotlightQuery::SpotlightQuery(QObject* parent) : QObject(parent) {}

// The sink's callbacks hold a bare `this`, so the engine has to be stopped before the members go.
SpotlightQuery::~SpotlightQuery() {
    if (m_engine) m_engine->Stop();
}

SpotlightQuery::EngineFactory SpotlightQuery::SetEngineFactory(EngineFactory factory) {
    return SpotlightFactory().Set(std::move(factory));
}

// Asks the bus daemon and waits for its reply; a failed call gives a default value, false, so the
// walk is chosen.
bool SpotlightQuery::TrackerMinerRunning() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()) return false;
    return bus.interface()->isServiceRegistered(SpotlightTrackerEngine::MinerName()).value();
}

std::unique_ptr<SpotlightEngine> SpotlightQuery::DefaultEngine() {
    if (SpotlightTrackerEngine::BuiltIn() && TrackerMinerRunning())
        if (std::unique_ptr<SpotlightEngine> tracker = SpotlightTrackerEngine::Make()) return tracker;
    return std::make_unique<SpotlightWalkEngine>();
}

bool SpotlightQuery::Run() {
    Stop();
    const EngineFactory factory = SpotlightFactory().Get();
    std::unique_ptr<SpotlightEngine> engine = factory ? factory() : DefaultEngine();
    if (!engine) return false;
    const uint64_t generation = ++m_generation;
    SpotlightEngine::Sink sink;
    // The engine calls on the main thread; the query may have been stopped or replaced since the
    // engine queued the call, hence the generation test.
    sink.Changed = [this, generation](SpotlightItems added, SpotlightItems changed, SpotlightItems removed) {
        if (generation == m_generation) Deliver(std::move(added), std::move(changed), std::move(removed));
    };
    sink.Completed = [this, generation] {
        if (generation == m_generation) DeliverCompleted();
    };
    m_engineName = engine->Name();
    if (!engine->Start(Request, sink)) {
        // The indexer refused (its miner went away, say): our own walk answers instead.
        if (factory || engine->Name() == QStringLiteral("walk")) {
            ++m_generation;
            return false;
        }
        engine = std::make_unique<SpotlightWalkEngine>();
        m_engineName = engine->Name();
        if (!engine->Start(Request, sink)) {
            ++m_generation;
            return false;
        }
    }
    m_engine = std::move(engine);
    return true;
}

// The pause count is left as it is: a query stopped while paused holds the events of its next Run
// too.
void SpotlightQuery::Stop() {
    ++m_generation;
    m_held.clear();
    if (m_engine) {
        std::unique_ptr<SpotlightEngine> engine = std::move(m_engine);
        engine->Stop();
    }
}

void SpotlightQuery::Pause() { ++m_pause; }

void SpotlightQuery::Resume() {
    if (m_pause > 0) --m_pause;
    if (m_pause > 0) return;
    const uint64_t generation = m_generation;
    // A handler may call Pause or Stop, so both are tested again before each held event.
    while (!m_held.empty() && m_pause == 0 && generation == m_generation) {
        // Taken out of the queue before the handler runs, since the handler may change the queue.
        Held held = std::move(m_held.front());
        m_held.erase(m_held.begin());
        if (held.completed)
            Completed();
        else
            Changed(held.added, held.changed, held.removed);
    }
}

void SpotlightQuery::Deliver(SpotlightItems added, SpotlightItems changed, SpotlightItems removed) {
    if (m_pause > 0) {
        m_held.push_back(Held{false, std::move(added), std::move(changed), std::move(removed)});
        return;
    }
    Changed(added, changed, removed);
}

void SpotlightQuery::DeliverCompleted() {
    if (m_pause > 0) {
        m_held.push_back(Held{true, {}, {}, {}});
        return;
    }
    Completed();
}

void SpotlightQuery::Changed(const SpotlightItems&, const SpotlightItems&, const SpotlightItems&) {}
void SpotlightQuery::Completed() {}
