#include "platform/SingleInstance.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QMetaObject>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <limits>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/PlatformLog.h"
#include "platform/SingleInstanceMessage.h"

namespace {

const QString kSender = QStringLiteral("SingleInstance");
// Connections served at once; more are refused until one ends. Also the listening queue's length
// and the most connections taken in one turn of the event loop.
constexpr int kMaxConnections = 16;
// Messages kept before start-up has finished.
constexpr int kMaxPending = 64;
constexpr qsizetype kReadChunk = 64 * 1024;
// How long the listener rests after the system refused to accept (no descriptors or memory left):
// the connection stays queued, and a ready listener that cannot be emptied would keep the event
// loop spinning.
constexpr int kInstanceAcceptPauseMs = 200;

void logError(const QString& message) { PlatformLog::LogError(kSender, message); }

QString errnoText(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

// A folder only this user can enter: a real folder (not a link), ours, no access for others.
bool privateFolder(const QByteArray& path, QString* why) {
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0) {
        if (why) *why = QStringLiteral("%1: %2").arg(QFile::decodeName(path), errnoText(errno));
        return false;
    }
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0) {
        if (why) *why = QStringLiteral("%1: not a private folder of this user").arg(QFile::decodeName(path));
        return false;
    }
    return true;
}

// Makes the folder and its missing parents (mode 0700), and closes an existing last folder of
// ours to others.
bool makePrivateFolder(const QByteArray& path, QString* why) {
    QByteArray sofar;
    for (const QByteArray& part : path.split('/')) {
        if (part.isEmpty()) continue;
        sofar += '/' + part;
        if (::mkdir(sofar.constData(), 0700) != 0 && errno != EEXIST) {
            if (why) *why = QStringLiteral("%1: %2").arg(QFile::decodeName(sofar), errnoText(errno));
            return false;
        }
    }
    struct stat st {};
    if (::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
        (st.st_mode & 077) != 0)
        ::chmod(path.constData(), 0700);
    return privateFolder(path, why);
}

QByteArray absoluteEnv(const char* name) {
    const QByteArray value = qgetenv(name);
    return value.startsWith('/') ? value : QByteArray();
}

// Letters, digits, '-' and '.', at most 32 of them.
QByteArray hostPart() {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0) return QByteArrayLiteral("host");
    QByteArray out;
    for (const char* c = name; *c && out.size() < 32; ++c)
        if ((*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9') || *c == '-' ||
            *c == '.')
            out += *c;
    return out.isEmpty() ? QByteArrayLiteral("host") : out;
}

// Our flock on the lock file, released when it goes.
class ClaimLock {
public:
    ClaimLock(const QString& path, int waitMs) {
        const QByteArray bytes = QFile::encodeName(path);
        m_fd = ::open(bytes.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (m_fd < 0) {
            logError(QStringLiteral("ロックファイルを開けません: %1 (%2)").arg(path, errnoText(errno)));
            return;
        }
        // Another launch holds it only while it connects or starts listening.
        const QDeadlineTimer deadline(waitMs);
        while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            if ((errno != EWOULDBLOCK && errno != EINTR) || deadline.hasExpired()) {
                logError(QStringLiteral("ロックを取得できません: %1 (%2)").arg(path, errnoText(errno)));
                ::close(m_fd);
                m_fd = -1;
                return;
            }
            const timespec pause {0, 10 * 1000 * 1000};
            ::nanosleep(&pause, nullptr);
        }
        m_locked = true;
    }
    ~ClaimLock() { Release(); }
    ClaimLock(const ClaimLock&) = delete;
    ClaimLock& operator=(const ClaimLock&) = delete;

    bool Locked() const { return m_locked; }
    void Release() {
        if (m_fd < 0) return;
        if (m_locked) ::flock(m_fd, LOCK_UN);
        ::close(m_fd);
        m_fd = -1;
        m_locked = false;
    }

private:
    int m_fd = -1;
    bool m_locked = false;
};

}  // namespace

// A launch's connection to the running program: plain blocking calls with deadlines, so a launch
// can hand over on any thread and before any Qt application or event loop exists.
class SingleInstance::LaunchConnection {
public:
    LaunchConnection() = default;
    ~LaunchConnection() { Close(); }
    LaunchConnection(const LaunchConnection&) = delete;
    LaunchConnection& operator=(const LaunchConnection&) = delete;

    // 0 when connected; otherwise the reason (ENOENT: no socket file, ECONNREFUSED: nobody
    // listens on it, ETIMEDOUT: the program did not take the connection in time, ...).
    int Connect(const QByteArray& path, int waitMs) {
        Close();
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        if (path.size() >= qsizetype(sizeof address.sun_path)) return ENAMETOOLONG;
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        const QDeadlineTimer deadline(waitMs);
        for (;;) {
            m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            if (m_fd < 0) return errno;
            if (::connect(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return 0;
            const int error = errno;
            if (error == EINPROGRESS || error == EINTR) {
                if (!waitFor(POLLOUT, deadline)) return failed(ETIMEDOUT);
                int soError = 0;
                socklen_t size = sizeof soError;
                if (::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &soError, &size) != 0) soError = errno;
                return soError == 0 ? 0 : failed(soError);
            }
            if (error != EAGAIN) return failed(error);
            // The program's queue of new connections is full: try again until the time is up.
            Close();
            if (deadline.hasExpired()) return ETIMEDOUT;
            const timespec pause {0, 10 * 1000 * 1000};
            ::nanosleep(&pause, nullptr);
        }
    }

    int Descriptor() const { return m_fd; }

    bool SendAll(const QByteArray& bytes, const QDeadlineTimer& deadline) {
        qsizetype sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = ::send(m_fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
            if (n > 0) {
                sent += n;
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else if (n < 0 && errno == EAGAIN) {
                if (!waitFor(POLLOUT, deadline)) return false;
            } else {
                return false;
            }
        }
        return true;
    }

    // One byte of answer; false when the program closed the connection or the time is up.
    bool ReadByte(char* byte, const QDeadlineTimer& deadline) {
        for (;;) {
            const ssize_t n = ::recv(m_fd, byte, 1, 0);
            if (n == 1) return true;
            if (n == 0) return false;
            if (errno == EINTR) continue;
            if (errno != EAGAIN || !waitFor(POLLIN, deadline)) return false;
        }
    }

    void Close() {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = -1;
    }

private:
    int failed(int error) {
        Close();
        return error;
    }

    // True when the socket is ready (or has an error the next call reports); false at the deadline.
    bool waitFor(short events, const QDeadlineTimer& deadline) {
        for (;;) {
            pollfd entry {m_fd, events, 0};
            const qint64 left = deadline.remainingTime();
            const int ms = left < 0 ? -1 : int(std::min<qint64>(left, std::numeric_limits<int>::max()));
            const int ready = ::poll(&entry, 1, ms);
            if (ready > 0) return true;
            if (ready == 0 || errno != EINTR) return false;
        }
    }

    int m_fd = -1;
};

// One accepted connection (non-blocking): reads one message within the idle time, answers, and
// goes. Each read takes what has arrived and returns to the event loop, so a launch that sends
// slowly or not at all holds only its own connection.
class SingleInstance::Connection : public QObject {
public:
    Connection(SingleInstance* owner, int fd)
        : QObject(owner), m_owner(owner), m_fd(fd), m_notifier(fd, QSocketNotifier::Read) {
        ++m_owner->m_connections;
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { drop(QStringLiteral("応答がないため切断しました")); });
        QObject::connect(&m_notifier, &QSocketNotifier::activated, this, [this] { read(); });
        m_timer.start(m_owner->m_idleMs);
    }
    ~Connection() override {
        closeSocket();
        --m_owner->m_connections;
    }

private:
    void read() {
        while (!m_done) {
            const qsizetype had = m_buffer.size();
            m_buffer.resize(had + kReadChunk);
            const ssize_t n = ::recv(m_fd, m_buffer.data() + had, size_t(kReadChunk), 0);
            const int error = errno;
            m_buffer.resize(had + std::max<ssize_t>(n, 0));
            if (n < 0 && error == EINTR) continue;
            if (n < 0 && (error == EAGAIN || error == EWOULDBLOCK)) return;
            // The launch closed its end (or the system reset it) before its message was whole.
            if (n <= 0) return drop(QStringLiteral("途中で切断されたメッセージを破棄しました"));
            if (m_total < 0 && m_buffer.size() >= SingleInstanceMessage::HeaderBytes) {
                const std::optional<int> body = SingleInstanceMessage::BodyLength(m_buffer);
                if (!body) return drop(QStringLiteral("形式の正しくないメッセージを破棄しました"));
                m_total = SingleInstanceMessage::HeaderBytes + *body;
                m_buffer.reserve(m_total + kReadChunk);
            }
            // The header bounds what is kept: at most one chunk past a message of the format's size.
            if (m_total >= 0 && m_buffer.size() > m_total)
                return drop(QStringLiteral("長さの合わないメッセージを破棄しました"));
            if (m_total >= 0 && m_buffer.size() == m_total) {
                const std::optional<QList<QByteArray>> paths = SingleInstanceMessage::Decode(m_buffer);
                if (!paths) return drop(QStringLiteral("形式の正しくないメッセージを破棄しました"));
                return finish(*paths);
            }
        }
    }

    void finish(const QList<QByteArray>& paths) {
        m_done = true;
        m_timer.stop();
        m_buffer.clear();
        // One byte on a socket that has sent nothing yet always fits its send buffer, and a local
        // socket hands it to the peer's queue at once: closing right after loses nothing. A launch
        // that has already gone gets nothing (EPIPE, no signal) and its documents are taken all the
        // same, as they arrived whole.
        const char answer = SingleInstanceMessage::Accepted;
        while (::send(m_fd, &answer, 1, MSG_NOSIGNAL | MSG_DONTWAIT) < 0 && errno == EINTR) {
        }
        closeSocket();
        deleteLater();
        m_owner->accepted(paths);
    }

    void drop(const QString& why) {
        if (m_done) return;
        m_done = true;
        m_timer.stop();
        m_buffer.clear();
        logError(why);
        closeSocket();
        deleteLater();
    }

    // The notifier is turned off before its descriptor goes, so the event loop never watches a
    // closed (or reused) descriptor.
    void closeSocket() {
        if (m_fd < 0) return;
        m_notifier.setEnabled(false);
        ::close(m_fd);
        m_fd = -1;
    }

    SingleInstance* m_owner;
    int m_fd;
    QSocketNotifier m_notifier;
    QTimer m_timer;
    QByteArray m_buffer;
    qsizetype m_total = -1;
    bool m_done = false;
};

std::optional<SingleInstance::Location> SingleInstance::DefaultLocation(QString* why) {
    const QByteArray uid = QByteArray::number(qulonglong(::geteuid()));
    QByteArray folder = absoluteEnv("XDG_RUNTIME_DIR");
    QByteArray base = "tavra4-" + uid;
    QString runtimeWhy;
    if (folder.isEmpty() || !privateFolder(folder, &runtimeWhy)) {
        QByteArray cache = absoluteEnv("XDG_CACHE_HOME");
        if (cache.isEmpty()) {
            const QByteArray home = absoluteEnv("HOME");
            if (home.isEmpty()) {
                if (why) *why = QStringLiteral("no runtime, cache or home folder");
                return std::nullopt;
            }
            cache = home + "/.cache";
        }
        folder = cache + "/tavra/run";
        if (!makePrivateFolder(folder, why)) return std::nullopt;
        base += '-' + hostPart();
    }
    while (folder.size() > 1 && folder.endsWith('/')) folder.chop(1);
    const QByteArray socket = folder + '/' + base + ".socket";
    if (qsizetype(sizeof(sockaddr_un::sun_path)) <= socket.size()) {
        if (why) *why = QStringLiteral("socket path too long: %1").arg(QFile::decodeName(socket));
        return std::nullopt;
    }
    Location location {QFile::decodeName(folder), QFile::decodeName(socket),
                       QFile::decodeName(folder + '/' + base + ".lock")};
    if (QFile::encodeName(location.socketPath) != socket) {
        if (why) *why = QStringLiteral("the folder's name cannot be used for a socket");
        return std::nullopt;
    }
    return location;
}

SingleInstance::SingleInstance(QObject* parent) : QObject(parent) {}

SingleInstance::~SingleInstance() { StopListening(); }

void SingleInstance::StopListening() {
    // Connections first (they count themselves down on the owner): closed unanswered.
    for (Connection* c : findChildren<Connection*>(Qt::FindDirectChildrenOnly)) delete c;
    if (m_listenFd < 0) return;
    // The file goes before the socket closes: a launch that finds no file meanwhile listens on a
    // file of its own, which a removal after the close could take away from it. Connections still
    // queued on the socket are dropped with it.
    const QByteArray path = QFile::encodeName(m_location.socketPath);
    if (::unlink(path.constData()) != 0 && errno != ENOENT)
        logError(QStringLiteral("ソケットを削除できません: %1 (%2)").arg(m_location.socketPath, errnoText(errno)));
    m_listenNotifier.reset();
    ::close(m_listenFd);
    m_listenFd = -1;
}

SingleInstance::ClaimResult SingleInstance::Claim(const QList<QByteArray>& documents) {
    QString why;
    const std::optional<Location> location = DefaultLocation(&why);
    if (!location) {
        logError(QStringLiteral("単一起動の準備ができません: ") + why);
        return ClaimResult::Standalone;
    }
    m_location = *location;
    ClaimLock lock(m_location.lockPath, m_lockMs);
    if (!lock.Locked()) return ClaimResult::Standalone;

    LaunchConnection connection;
    const int error = connection.Connect(QFile::encodeName(m_location.socketPath), m_connectMs);
    if (error == 0) {
        lock.Release();
        return handOver(connection, documents);
    }
    if (error != ENOENT && error != ECONNREFUSED) {
        logError(QStringLiteral("起動中のタヴラに接続できません: %1").arg(errnoText(error)));
        return ClaimResult::Standalone;
    }
    return listenReplacingStale() ? ClaimResult::Primary : ClaimResult::Standalone;
}

std::optional<SingleInstance::ClaimResult> SingleInstance::HandOverIfRunning(const QList<QByteArray>& documents) {
    // Whatever stands in the way here, Claim meets again and reports.
    const std::optional<Location> location = DefaultLocation();
    if (!location) return std::nullopt;
    m_location = *location;
    // No lock: only a listening program accepts, and nothing is decided when nobody does.
    LaunchConnection connection;
    if (connection.Connect(QFile::encodeName(m_location.socketPath), m_connectMs) != 0) return std::nullopt;
    return handOver(connection, documents);
}

bool SingleInstance::ArgumentsReadableBeforeApplication(const QList<QByteArray>& arguments) {
    for (qsizetype i = 1; i < arguments.size(); ++i)
        if (arguments[i].startsWith('-') && arguments[i] != "--startup-options") return false;
    return true;
}

bool SingleInstance::listenReplacingStale() {
    // Under the lock, a socket file nobody answers on was left by a program that has ended.
    const QByteArray path = QFile::encodeName(m_location.socketPath);
    if (::unlink(path.constData()) == 0)
        logError(QStringLiteral("残っていたソケットを置き換えます: ") + m_location.socketPath);
    else if (errno != ENOENT)
        logError(QStringLiteral("残っていたソケットを削除できません: %1 (%2)").arg(m_location.socketPath, errnoText(errno)));
    // Bound in place and closed to others before it listens: the folder is this user's alone
    // already, and no launch connects meanwhile (they wait for the lock). No temporary folder is
    // made and removed on the way (a removal makes the disk discard its block on the main thread).
    // Non-blocking, so that taking connections never waits.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    const bool ready = bound && ::chmod(path.constData(), 0600) == 0 && ::listen(fd, kMaxConnections) == 0;
    const int error = errno;
    if (!ready) {
        logError(QStringLiteral("ソケットを開けません: %1 (%2)").arg(m_location.socketPath, errnoText(error)));
        if (fd >= 0) ::close(fd);
        if (bound) ::unlink(path.constData());
        return false;
    }
    m_listenFd = fd;
    m_listenNotifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    connect(m_listenNotifier.get(), &QSocketNotifier::activated, this, &SingleInstance::acceptConnections);
    return true;
}

SingleInstance::ClaimResult SingleInstance::handOver(LaunchConnection& connection, const QList<QByteArray>& documents) {
    if (!peerIsThisUser(connection.Descriptor())) {
        logError(QStringLiteral("起動中のタヴラを確認できません: ") + m_location.socketPath);
        return ClaimResult::NoAnswer;
    }
    int dropped = 0;
    QList<QList<QByteArray>> groups = SingleInstanceMessage::Split(documents, &dropped);
    if (dropped > 0) logError(QStringLiteral("送れない書類を %1 件除きました").arg(dropped));
    // No documents (or none that can be sent): the running program comes to the front.
    if (groups.isEmpty()) groups.append(QList<QByteArray>());
    for (qsizetype i = 0; i < groups.size(); ++i) {
        if (i > 0) {
            const int error = connection.Connect(QFile::encodeName(m_location.socketPath), m_connectMs);
            if (error != 0 || !peerIsThisUser(connection.Descriptor())) {
                logError(QStringLiteral("起動中のタヴラに接続できません: %1")
                             .arg(error != 0 ? errnoText(error) : m_location.socketPath));
                return ClaimResult::NoAnswer;
            }
        }
        if (!sendOne(connection, groups[i])) {
            logError(QStringLiteral("起動中のタヴラが応答しません: %1").arg(m_location.socketPath));
            return ClaimResult::NoAnswer;
        }
    }
    return ClaimResult::HandedOver;
}

bool SingleInstance::sendOne(LaunchConnection& connection, const QList<QByteArray>& paths) {
    const std::optional<QByteArray> message = SingleInstanceMessage::Encode(paths);
    if (!message) return false;
    const QDeadlineTimer deadline(m_answerMs);
    char answer = 0;
    const bool accepted = connection.SendAll(*message, deadline) && connection.ReadByte(&answer, deadline) &&
                          answer == SingleInstanceMessage::Accepted;
    connection.Close();
    return accepted;
}

bool SingleInstance::IsListening() const { return m_listenFd >= 0; }

void SingleInstance::acceptConnections() {
    // A bounded number per turn: a flood of launches cannot keep the event loop here; the
    // notifier fires again for the rest.
    for (int taken = 0; taken < kMaxConnections && m_listenFd >= 0; ++taken) {
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            const int error = errno;
            // A launch that gave up while queued, or a signal: the next one may be there.
            if (error == EINTR || error == ECONNABORTED) continue;
            if (error == EAGAIN || error == EWOULDBLOCK) return;
            // Logged once while it lasts, not at every retry.
            if (!m_acceptRefused) logError(QStringLiteral("接続を受け付けられません: %1").arg(errnoText(error)));
            m_acceptRefused = true;
            m_listenNotifier->setEnabled(false);
            QSocketNotifier* notifier = m_listenNotifier.get();
            QTimer::singleShot(kInstanceAcceptPauseMs, notifier, [notifier] { notifier->setEnabled(true); });
            return;
        }
        m_acceptRefused = false;
        if (m_connections >= kMaxConnections) {
            logError(QStringLiteral("接続が多すぎるため切断しました"));
            ::close(fd);
            continue;
        }
        if (!peerIsThisUser(fd)) {
            logError(QStringLiteral("他のユーザーからの接続を拒否しました"));
            ::close(fd);
            continue;
        }
        new Connection(this, fd);
    }
}

void SingleInstance::accepted(const QList<QByteArray>& paths) {
    if (m_delivering) {
        // From the event loop: a receiver may open windows or ask questions.
        QMetaObject::invokeMethod(this, [this, paths] { deliver(paths); }, Qt::QueuedConnection);
        return;
    }
    if (m_pending.size() >= kMaxPending) {
        logError(QStringLiteral("起動処理中に届いたメッセージが多すぎるため破棄しました"));
        return;
    }
    m_pending.append(paths);
}

void SingleInstance::StartDelivering() {
    if (m_delivering) return;
    m_delivering = true;
    const QList<QList<QByteArray>> pending = std::move(m_pending);
    m_pending.clear();
    for (const QList<QByteArray>& paths : pending)
        QMetaObject::invokeMethod(this, [this, paths] { deliver(paths); }, Qt::QueuedConnection);
}

void SingleInstance::deliver(const QList<QByteArray>& paths) {
    if (paths.isEmpty())
        emit ActivationAsked();
    else
        emit DocumentsArrived(paths);
}

std::optional<uid_t> SingleInstance::ReadPeerUid(qintptr socketDescriptor) {
    if (socketDescriptor < 0) return std::nullopt;
    ucred credentials {};
    socklen_t size = sizeof credentials;
    if (::getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 ||
        size != sizeof credentials)
        return std::nullopt;
    return credentials.uid;
}

bool SingleInstance::PeerUidMatches(std::optional<uid_t> peer, uid_t self) { return peer && *peer == self; }

bool SingleInstance::peerIsThisUser(qintptr socketDescriptor) const {
    const std::optional<uid_t> peer = m_peerUidReader ? m_peerUidReader(socketDescriptor) : ReadPeerUid(socketDescriptor);
    return PeerUidMatches(peer, ::geteuid());
}

void SingleInstance::SetPeerUidReader(PeerUidReader reader) { m_peerUidReader = std::move(reader); }

void SingleInstance::SetTimeouts(int connectMs, int answerMs, int idleMs, int lockMs) {
    m_connectMs = connectMs;
    m_lockMs = lockMs;
    m_answerMs = answerMs;
    m_idleMs = idleMs;
}
