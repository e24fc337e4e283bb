#pragma once
// One running program per user. The first launch listens on a user-only local socket; a later
// launch hands its documents (absolute paths, the file system's bytes) to it and ends, and a later
// launch without documents asks it to come to the front.
//
// Where: "tavra4-<uid>.socket" in $XDG_RUNTIME_DIR when that is an absolute folder of this user
// with mode 0700; otherwise in "tavra/run" of the user's cache folder ($XDG_CACHE_HOME, else
// ~/.cache), made with mode 0700, with the host name in the socket's name (a home folder may be
// shared between machines). Never a fixed name in /tmp. A lock file beside the socket
// ("...lock", flock) lets one launch at a time decide, so two launches at once never both listen.
//
// Claim: connect; when a program answers, send the documents (split into messages of
// SingleInstanceMessage's bounds) and wait for each message's acknowledgement: HandedOver. When
// nobody is there (no socket file, or a file left by a program that ended without removing it),
// remove the file and listen: Primary. Messages from a peer of another user (SO_PEERCRED) and
// garbage, truncated or oversized messages are dropped and logged; the server goes on serving.
//
// Arrived messages are kept until StartDelivering (the program calls it once start-up has
// finished), then each one is signalled from the event loop, in arrival order: DocumentsArrived
// with the paths in their order, ActivationAsked for an empty message.
//
// A launch may try the hand-over before it makes its Qt application (HandOverIfRunning): plain
// blocking socket calls, no event loop and no application object; when nobody answers it goes on
// the ordinary way, making the application and then calling Claim, which decides under the lock.
//
// The socket is a plain AF_UNIX stream socket; the primary serves it from the event loop through
// socket notifiers, every accepted connection non-blocking with an idle time of its own, so a
// slow or silent launch never holds the main thread or the other launches.
//
// Main thread for a primary. Claim blocks (bounded by the timeouts) and may run on any thread for
// a launch that hands over; the object must then live on that thread.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <sys/types.h>

#include <functional>
#include <memory>
#include <optional>

class QSocketNotifier;

class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class ClaimResult {
        Primary,     // listening: start normally
        HandedOver,  // a running program took the documents: end with exit status 0
        NoAnswer,    // a running program was reached but did not take them: end with an error
        Standalone,  // no socket could be used: start normally, alone
    };

    struct Location {
        QString folder;
        QString socketPath;
        QString lockPath;
    };
    // The place for this user, making the fallback folder when needed; nullopt (with the reason)
    // when no safe folder can be had or the socket's path is too long for a local socket.
    static std::optional<Location> DefaultLocation(QString* why = nullptr);

    explicit SingleInstance(QObject* parent = nullptr);
    ~SingleInstance() override;

    // Called once. `documents`: absolute paths; none asks the running program for activation.
    ClaimResult Claim(const QList<QByteArray>& documents);
    // Before the Qt application exists: when a running program answers on the socket, hands the
    // documents over exactly as Claim does (HandedOver, or NoAnswer when it does not take them or
    // is not this user's); nullopt when nobody answered or the socket could not be reached, and
    // the launch goes on with Claim. Takes no lock and never listens. Blocks within the timeouts.
    std::optional<ClaimResult> HandOverIfRunning(const QList<QByteArray>& documents);
    // Whether the arguments (the program's name first) may be read before the Qt application has
    // taken its own options out of them: false when any could be one of the toolkit's options
    // (it starts with '-' and is not "--startup-options"; "--" too, to stay on the safe side).
    static bool ArgumentsReadableBeforeApplication(const QList<QByteArray>& arguments);
    bool IsListening() const;
    // Stops taking messages (the program is quitting): the socket file goes and connections still
    // open are dropped unanswered, so their launches report that nobody took their documents.
    void StopListening();
    QString SocketPath() const { return m_location.socketPath; }

    // Delivers the messages kept so far and, from now on, every message as it arrives.
    void StartDelivering();

    // Who is on the other end of a connected local socket; nullopt when the system cannot tell.
    using PeerUidReader = std::function<std::optional<uid_t>(qintptr socketDescriptor)>;
    static std::optional<uid_t> ReadPeerUid(qintptr socketDescriptor);
    static bool PeerUidMatches(std::optional<uid_t> peer, uid_t self);
    // Tests: a reader in place of SO_PEERCRED (nullptr restores it), and shorter waits.
    void SetPeerUidReader(PeerUidReader reader);
    // `lockMs`: how long a launch waits while another launch is deciding.
    void SetTimeouts(int connectMs, int answerMs, int idleMs, int lockMs = 5000);

signals:
    void DocumentsArrived(const QList<QByteArray>& paths);
    void ActivationAsked();

private:
    class Connection;
    friend class Connection;
    class LaunchConnection;

    ClaimResult handOver(LaunchConnection& connection, const QList<QByteArray>& documents);
    bool sendOne(LaunchConnection& connection, const QList<QByteArray>& paths);
    bool listenReplacingStale();
    void acceptConnections();
    void accepted(const QList<QByteArray>& paths);
    void deliver(const QList<QByteArray>& paths);
    bool peerIsThisUser(qintptr socketDescriptor) const;

    Location m_location;
    // The listening socket (non-blocking, close-on-exec; -1 when not listening) and its notifier.
    int m_listenFd = -1;
    std::unique_ptr<QSocketNotifier> m_listenNotifier;
    bool m_acceptRefused = false;  // the system refuses to accept (logged once)
    PeerUidReader m_peerUidReader;
    int m_connectMs = 3000;
    int m_answerMs = 10000;
    int m_idleMs = 10000;
    int m_lockMs = 5000;
    int m_connections = 0;
    bool m_delivering = false;
    QList<QList<QByteArray>> m_pending;
};
