#pragma once
// A Tracker 3 store in a folder of the caller's, published on the session bus under the file
// miner's name by a thread of its own (with its own GLib context), as the miner publishes its
// store; for the tests and the benchmark of the name search. Include it before any Qt header: GLib's
// headers name struct members "signals".
#pragma push_macro("signals")
#undef signals
#include <libtracker-sparql/tracker-sparql.h>
#pragma pop_macro("signals")

#include <QFileInfo>
#include <QString>
#include <QUrl>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/SpotlightTrackerEngine.h"

// A Tracker store in a temporary folder, published on the session bus under the file miner's name
// by a thread of its own (its own GLib context), as the miner would publish its store.
class TrackerStore {
public:
    explicit TrackerStore(const QString& folder) : m_folder(folder) {}
    ~TrackerStore() { Close(); }

    // Makes the store with the given files and publishes it; false with the reason in `error`.
    bool Open(const QString& insert, QString& error) {
        m_thread = std::thread([this, insert] { Serve(insert); });
        std::unique_lock<std::mutex> lock(m_mutex);
        m_ready.wait(lock, [&] { return m_state != 0; });
        error = m_error;
        return m_state == 1;
    }
    // Runs an update on the store (the connection may be used from any thread).
    bool Update(const QString& sparql) {
        GError* error = nullptr;
        tracker_sparql_connection_update(m_connection, sparql.toUtf8().constData(), nullptr, &error);
        if (!error) return true;
        m_lastError = QString::fromUtf8(error->message);
        g_error_free(error);
        return false;
    }
    QString LastError() const { return m_lastError; }
    void Close() {
        if (!m_thread.joinable()) return;
        if (m_loop) g_main_loop_quit(m_loop);
        m_thread.join();
        if (m_loop) g_main_loop_unref(m_loop);
        m_loop = nullptr;
        m_connection = nullptr;
    }

private:
    void Fail(const QString& message) {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_error = message;
        m_state = 2;
        m_ready.notify_all();
    }
    void Serve(const QString& insert) {
        GMainContext* context = g_main_context_new();
        g_main_context_push_thread_default(context);
        GError* error = nullptr;
        GFile* store = g_file_new_for_path(m_folder.toUtf8().constData());
        GFile* ontology = tracker_sparql_get_ontology_nepomuk();
        m_connection = tracker_sparql_connection_new(TRACKER_SPARQL_CONNECTION_FLAGS_NONE, store, ontology, nullptr, &error);
        g_object_unref(store);
        g_object_unref(ontology);
        GDBusConnection* bus = nullptr;
        TrackerEndpointDBus* endpoint = nullptr;
        if (!m_connection) {
            Fail(QStringLiteral("store: ") + QString::fromUtf8(error->message));
        } else if (tracker_sparql_connection_update(m_connection, insert.toUtf8().constData(), nullptr, &error), error) {
            Fail(QStringLiteral("insert: ") + QString::fromUtf8(error->message));
        } else {
            gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
            if (address)
                bus = g_dbus_connection_new_for_address_sync(
                    address, GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                    nullptr, nullptr, &error);
            g_free(address);
            if (bus) endpoint = tracker_endpoint_dbus_new(m_connection, bus, nullptr, nullptr, &error);
            GVariant* reply = nullptr;
            if (endpoint)
                reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                                    "RequestName",
                                                    g_variant_new("(su)", SpotlightTrackerEngine::MinerName().toUtf8().constData(), 4u),
                                                    G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
            if (!reply) {
                Fail(QStringLiteral("bus: ") + (error ? QString::fromUtf8(error->message) : QString()));
            } else {
                g_variant_unref(reply);
                m_loop = g_main_loop_new(context, FALSE);
                {
                    const std::lock_guard<std::mutex> lock(m_mutex);
                    m_state = 1;
                    m_ready.notify_all();
                }
                // The loop is released by Close once this thread has ended.
                g_main_loop_run(m_loop);
            }
        }
        if (error) g_error_free(error);
        if (endpoint) g_object_unref(endpoint);
        if (bus) {
            g_dbus_connection_close_sync(bus, nullptr, nullptr);
            g_object_unref(bus);
        }
        // The connection goes with this thread, but the member is cleared by Close once the thread
        // is joined: the main thread may have read it in Update, ordered after this only by
        // GLib's own locks, which the thread sanitizer cannot see.
        if (TrackerSparqlConnection* connection = m_connection) {
            tracker_sparql_connection_close(connection);
            g_object_unref(connection);
        }
        g_main_context_pop_thread_default(context);
        g_main_context_unref(context);
    }

    QString m_folder;
    QString m_lastError;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_ready;
    int m_state = 0;  // 1 serving, 2 failed
    QString m_error;
    TrackerSparqlConnection* m_connection = nullptr;
    GMainLoop* m_loop = nullptr;
};

// The SPARQL of a file resource and its content (nfo:Image, nfo:Folder, or a text document).
inline QString TrackerFileResource(const QString& path, const char* kind) {
    const QString url = QString::fromUtf8(QUrl::fromLocalFile(path).toEncoded());
    const QString name = QFileInfo(path).fileName().replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QStringLiteral("<%1> a nfo:FileDataObject ; nie:url \"%1\" ; nfo:fileName \"%2\" . "
                          "<%1#content> a %3 ; nie:isStoredAs <%1> . ")
        .arg(url, name, QString::fromLatin1(kind));
}
