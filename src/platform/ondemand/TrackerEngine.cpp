// The name search over Tracker 3, in the on-demand part "tracker": the program's start maps neither
// libtracker-sparql nor GIO. See platform/SpotlightTrackerEngine.h for what it answers.
#include "platform/SpotlightTrackerEngine.h"

// GLib's headers name struct members "signals", which Qt defines as a keyword macro.
#pragma push_macro("signals")
#undef signals
#include <libtracker-sparql/tracker-sparql.h>
#pragma pop_macro("signals")

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QTimer>
#include <QUrl>

#include "platform/PlatformLog.h"

#include <memory>
#include <set>

namespace {

const QString kTrackerSender = QStringLiteral("SpotlightTracker");

struct TrackerImpl;

class TrackerEngine final : public SpotlightEngine {
public:
    ~TrackerEngine() override { Stop(); }
    bool Start(const SpotlightRequest& request, Sink sink) override;
    void Stop() override;
    QString Name() const override { return QStringLiteral("tracker"); }

private:
    std::shared_ptr<TrackerImpl> m_impl;
};

struct TrackerImpl {
    TrackerSparqlConnection* connection = nullptr;
    TrackerSparqlStatement* statement = nullptr;
    TrackerNotifier* notifier = nullptr;
    gulong eventsHandler = 0;
    GCancellable* cancellable = nullptr;
    SpotlightEngine::Sink sink;
    bool alive = true;
    bool running = false;     // a statement run is under way
    bool runAgain = false;    // a notice came during it
    bool completedSent = false;
    gint64 started = 0;       // when the search started (GLib's monotonic clock)
    std::set<QByteArray> current;  // paths of the last answer
    QTimer* contextPump = nullptr;

    ~TrackerImpl() {
        delete contextPump;
        if (notifier) {
            if (eventsHandler) g_signal_handler_disconnect(notifier, eventsHandler);
            g_object_unref(notifier);
        }
        if (cancellable) g_object_unref(cancellable);
        if (statement) g_object_unref(statement);
        if (connection) g_object_unref(connection);
    }
};

using TrackerImplPtr = std::shared_ptr<TrackerImpl>;

void TrackerRun(const TrackerImplPtr& impl);

// Rows of the first answer gathered before they are shown: enough to fill the first screen, few
// enough that the store finds them early in its scan.
constexpr size_t kFirstBatchRows = 16;
// A first answer with rarer matches is shown with what it has after this long.
constexpr gint64 kFirstBatchMicroseconds = 50000;

// One answer read row by row from the cursor, so that the main thread never waits for the store
// and the first rows can be shown while the store goes on scanning.
struct TrackerReading {
    TrackerImplPtr impl;
    TrackerSparqlCursor* cursor = nullptr;
    std::set<QByteArray> answer;
    bool early = false;  // the first answer of the search: its first rows go out at once
    gint64 started = 0;
};

void TrackerAddRow(TrackerReading& reading) {
    const gchar* url = tracker_sparql_cursor_get_string(reading.cursor, 0, nullptr);
    if (!url) return;
    const QUrl parsed = QUrl::fromEncoded(QByteArray(url));
    if (!parsed.isLocalFile()) return;
    const FolderItem item(parsed.toLocalFile());
    if (!item.IsNull()) reading.answer.insert(item.NativePathBytes());
}

// The rows read so far that the folder has not seen, as one change; nothing is removed before the
// answer is complete.
void TrackerSendEarly(TrackerReading& reading) {
    const TrackerImplPtr& impl = reading.impl;
    SpotlightItems added;
    for (const QByteArray& path : reading.answer)
        if (impl->current.insert(path).second) added.push_back(SpotlightItem{FolderItem::FromNativeBytes(path)});
    if (!added.empty() && impl->sink.Changed) impl->sink.Changed(std::move(added), {}, {});
}

// The complete answer against the last one: what came and what went, as one change.
void TrackerTake(const TrackerImplPtr& impl, std::set<QByteArray> answer) {
    SpotlightItems added, removed;
    for (const QByteArray& path : answer)
        if (!impl->current.count(path)) added.push_back(SpotlightItem{FolderItem::FromNativeBytes(path)});
    for (const QByteArray& path : impl->current)
        if (!answer.count(path)) removed.push_back(SpotlightItem{FolderItem::FromNativeBytes(path)});
    impl->current = std::move(answer);
    if ((!added.empty() || !removed.empty()) && impl->sink.Changed)
        impl->sink.Changed(std::move(added), {}, std::move(removed));
}

void TrackerAnswered(const TrackerImplPtr& impl) {
    if (!impl->alive) return;
    if (!impl->completedSent) {
        impl->completedSent = true;
        if (impl->sink.Completed) impl->sink.Completed();
    }
    if (impl->alive && impl->runAgain) {
        impl->runAgain = false;
        TrackerRun(impl);
    }
}

void TrackerRowRead(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<TrackerReading> reading(static_cast<TrackerReading*>(data));
    const TrackerImplPtr impl = reading->impl;
    GError* error = nullptr;
    const gboolean row = tracker_sparql_cursor_next_finish(TRACKER_SPARQL_CURSOR(source), result, &error);
    if (row && impl->alive) {
        TrackerAddRow(*reading);
        if (reading->early && (reading->answer.size() >= kFirstBatchRows ||
                               g_get_monotonic_time() - reading->started >= kFirstBatchMicroseconds)) {
            reading->early = false;
            TrackerSendEarly(*reading);
        }
        if (impl->alive) {
            TrackerReading* next = reading.release();
            tracker_sparql_cursor_next_async(next->cursor, impl->cancellable, TrackerRowRead, next);
            return;
        }
    }
    g_object_unref(reading->cursor);
    impl->running = false;
    if (error) {
        if (impl->alive) PlatformLog::LogError(kTrackerSender, QString::fromUtf8(error->message));
        g_error_free(error);
    }
    if (!impl->alive) return;
    TrackerTake(impl, std::move(reading->answer));
    TrackerAnswered(impl);
}

void TrackerExecuted(GObject* source, GAsyncResult* result, gpointer data) {
    auto* holder = static_cast<TrackerImplPtr*>(data);
    const TrackerImplPtr impl = *holder;
    delete holder;
    GError* error = nullptr;
    TrackerSparqlCursor* cursor =
        tracker_sparql_statement_execute_finish(TRACKER_SPARQL_STATEMENT(source), result, &error);
    if (!impl->alive || !cursor) {
        impl->running = false;
        if (cursor) g_object_unref(cursor);
        if (error) {
            if (impl->alive) PlatformLog::LogError(kTrackerSender, QString::fromUtf8(error->message));
            g_error_free(error);
        }
        TrackerAnswered(impl);
        return;
    }
    if (error) g_error_free(error);
    auto* reading = new TrackerReading;
    reading->impl = impl;
    reading->cursor = cursor;
    // Only the first answer goes out early: later answers follow the store's change notices and
    // come as one change each.
    reading->early = !impl->completedSent;
    reading->started = impl->started;
    tracker_sparql_cursor_next_async(cursor, impl->cancellable, TrackerRowRead, reading);
}

void TrackerRun(const TrackerImplPtr& impl) {
    if (impl->running) {
        impl->runAgain = true;
        return;
    }
    impl->running = true;
    tracker_sparql_statement_execute_async(impl->statement, impl->cancellable, TrackerExecuted, new TrackerImplPtr(impl));
}

void TrackerEvents(TrackerNotifier*, const gchar*, const gchar*, GPtrArray*, gpointer data) {
    auto* weak = static_cast<std::weak_ptr<TrackerImpl>*>(data);
    if (const TrackerImplPtr impl = weak->lock())
        if (impl->alive && impl->completedSent) TrackerRun(impl);
}

void TrackerFreeWeak(gpointer data, GClosure*) { delete static_cast<std::weak_ptr<TrackerImpl>*>(data); }

}  // namespace

bool TrackerEngine::Start(const SpotlightRequest& request, Sink sink) {
    Stop();
    auto impl = std::make_shared<TrackerImpl>();
    impl->sink = std::move(sink);
    GError* error = nullptr;
    impl->connection = tracker_sparql_connection_bus_new(SpotlightTrackerEngine::MinerName().toUtf8().constData(), nullptr, nullptr, &error);
    if (!impl->connection) {
        PlatformLog::LogError(kTrackerSender, error ? QString::fromUtf8(error->message) : QStringLiteral("bus_new"));
        if (error) g_error_free(error);
        return false;
    }
    impl->statement = tracker_sparql_connection_query_statement(
        impl->connection, SpotlightTrackerEngine::StatementText(std::max(0, request.MaxResults)).toUtf8().constData(), nullptr, &error);
    if (!impl->statement) {
        PlatformLog::LogError(kTrackerSender, error ? QString::fromUtf8(error->message) : QStringLiteral("statement"));
        if (error) g_error_free(error);
        return false;
    }
    tracker_sparql_statement_bind_string(impl->statement, "kw", request.Keyword.toUtf8().constData());
    impl->cancellable = g_cancellable_new();
    impl->notifier = tracker_sparql_connection_create_notifier(impl->connection);
    if (impl->notifier)
        impl->eventsHandler = g_signal_connect_data(impl->notifier, "events", G_CALLBACK(TrackerEvents),
                                                    new std::weak_ptr<TrackerImpl>(impl), TrackerFreeWeak, GConnectFlags(0));
    // Qt's GLib dispatcher runs the default context; any other dispatcher gets a pump.
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher || !dispatcher->inherits("QEventDispatcherGlib")) {
        impl->contextPump = new QTimer();
        impl->contextPump->setInterval(10);
        QObject::connect(impl->contextPump, &QTimer::timeout, [] {
            while (g_main_context_iteration(nullptr, FALSE)) {
            }
        });
        impl->contextPump->start();
    }
    m_impl = impl;
    impl->started = g_get_monotonic_time();
    TrackerRun(impl);
    return true;
}

void TrackerEngine::Stop() {
    if (!m_impl) return;
    const TrackerImplPtr impl = std::move(m_impl);
    impl->alive = false;
    impl->sink = {};
    if (impl->cancellable) g_cancellable_cancel(impl->cancellable);
    if (impl->notifier && impl->eventsHandler) {
        g_signal_handler_disconnect(impl->notifier, impl->eventsHandler);
        impl->eventsHandler = 0;
    }
    delete impl->contextPump;
    impl->contextPump = nullptr;
}

// The part's entry: a new engine, the caller's to delete.
extern "C" __attribute__((visibility("default"))) SpotlightEngine* TavraTrackerEngineNew() { return new TrackerEngine; }
