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

#include <set>

namespace {
const QString kTrackerSender = QStringLiteral("SpotlightTracker");
}  // namespace

struct SpotlightTrackerEngine::Impl {
    TrackerSparqlConnection* connection = nullptr;
    TrackerSparqlStatement* statement = nullptr;
    TrackerNotifier* notifier = nullptr;
    gulong eventsHandler = 0;
    GCancellable* cancellable = nullptr;
    Sink sink;
    bool alive = true;
    bool running = false;     // a statement run is under way
    bool runAgain = false;    // a notice came during it
    bool completedSent = false;
    std::set<QByteArray> current;  // paths of the last answer
    QTimer* contextPump = nullptr;

    ~Impl() {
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

namespace {

using TrackerImplPtr = std::shared_ptr<SpotlightTrackerEngine::Impl>;

void TrackerRun(const TrackerImplPtr& impl);

void TrackerTake(const TrackerImplPtr& impl, TrackerSparqlCursor* cursor) {
    std::set<QByteArray> answer;
    GError* error = nullptr;
    while (tracker_sparql_cursor_next(cursor, nullptr, &error)) {
        const gchar* url = tracker_sparql_cursor_get_string(cursor, 0, nullptr);
        if (!url) continue;
        const QUrl parsed = QUrl::fromEncoded(QByteArray(url));
        if (!parsed.isLocalFile()) continue;
        const FolderItem item(parsed.toLocalFile());
        if (!item.IsNull()) answer.insert(item.NativePathBytes());
    }
    if (error) {
        PlatformLog::LogError(kTrackerSender, QString::fromUtf8(error->message));
        g_error_free(error);
    }
    SpotlightItems added, removed;
    for (const QByteArray& path : answer)
        if (!impl->current.count(path)) added.push_back(SpotlightItem{FolderItem::FromNativeBytes(path)});
    for (const QByteArray& path : impl->current)
        if (!answer.count(path)) removed.push_back(SpotlightItem{FolderItem::FromNativeBytes(path)});
    impl->current = std::move(answer);
    if ((!added.empty() || !removed.empty()) && impl->sink.Changed)
        impl->sink.Changed(std::move(added), {}, std::move(removed));
}

void TrackerExecuted(GObject* source, GAsyncResult* result, gpointer data) {
    auto* holder = static_cast<TrackerImplPtr*>(data);
    const TrackerImplPtr impl = *holder;
    delete holder;
    GError* error = nullptr;
    TrackerSparqlCursor* cursor =
        tracker_sparql_statement_execute_finish(TRACKER_SPARQL_STATEMENT(source), result, &error);
    impl->running = false;
    if (!impl->alive) {
        if (cursor) g_object_unref(cursor);
        if (error) g_error_free(error);
        return;
    }
    if (cursor) {
        TrackerTake(impl, cursor);
        g_object_unref(cursor);
    } else if (error) {
        PlatformLog::LogError(kTrackerSender, QString::fromUtf8(error->message));
    }
    if (error) g_error_free(error);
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

void TrackerRun(const TrackerImplPtr& impl) {
    if (impl->running) {
        impl->runAgain = true;
        return;
    }
    impl->running = true;
    tracker_sparql_statement_execute_async(impl->statement, impl->cancellable, TrackerExecuted, new TrackerImplPtr(impl));
}

void TrackerEvents(TrackerNotifier*, const gchar*, const gchar*, GPtrArray*, gpointer data) {
    auto* weak = static_cast<std::weak_ptr<SpotlightTrackerEngine::Impl>*>(data);
    if (const TrackerImplPtr impl = weak->lock())
        if (impl->alive && impl->completedSent) TrackerRun(impl);
}

void TrackerFreeWeak(gpointer data, GClosure*) { delete static_cast<std::weak_ptr<SpotlightTrackerEngine::Impl>*>(data); }

}  // namespace

SpotlightTrackerEngine::SpotlightTrackerEngine() = default;

SpotlightTrackerEngine::~SpotlightTrackerEngine() { Stop(); }

bool SpotlightTrackerEngine::BuiltIn() { return true; }

QString SpotlightTrackerEngine::MinerName() { return QStringLiteral("org.freedesktop.Tracker3.Miner.Files"); }

QString SpotlightTrackerEngine::StatementText(int limit) {
    return QStringLiteral(
               "SELECT DISTINCT ?url WHERE { "
               "{ ?ie a nfo:Image } UNION { ?ie a nfo:Folder } "
               "?ie nie:isStoredAs ?file . "
               "?file nie:url ?url ; nfo:fileName ?name . "
               "FILTER (CONTAINS(LCASE(?name), LCASE(~kw))) "
               "} LIMIT %1")
        .arg(limit);
}

bool SpotlightTrackerEngine::Start(const SpotlightRequest& request, Sink sink) {
    Stop();
    auto impl = std::make_shared<Impl>();
    impl->sink = std::move(sink);
    GError* error = nullptr;
    impl->connection = tracker_sparql_connection_bus_new(MinerName().toUtf8().constData(), nullptr, nullptr, &error);
    if (!impl->connection) {
        PlatformLog::LogError(kTrackerSender, error ? QString::fromUtf8(error->message) : QStringLiteral("bus_new"));
        if (error) g_error_free(error);
        return false;
    }
    impl->statement = tracker_sparql_connection_query_statement(
        impl->connection, StatementText(std::max(0, request.MaxResults)).toUtf8().constData(), nullptr, &error);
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
                                                    new std::weak_ptr<Impl>(impl), TrackerFreeWeak, GConnectFlags(0));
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
    TrackerRun(impl);
    return true;
}

void SpotlightTrackerEngine::Stop() {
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
