// One running program per user: the message format, the socket's place, two launches in one
// process (the second on a thread of its own, as a second process would block), a socket file
// left behind, messages that must be dropped without stopping the server, launches that stall or
// leave early while others are served, and the hand-over a launch tries before it has a Qt
// application.
#include <QSignalSpy>
#include <QTest>
#include <QtEndian>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <memory>
#include <mutex>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/PlatformLog.h"
#include "platform/SingleInstance.h"
#include "platform/SingleInstanceMessage.h"
#include "support/Sandbox.h"
#include "support/ScopedEnv.h"
#include "support/Sanitizers.h"

namespace {

using Paths = QList<QByteArray>;
namespace Msg = SingleInstanceMessage;

// The platform's error rows while it lives. Rows may come from the launch's thread.
class CapturedRows {
public:
    // The logger captures the shared rows rather than this object, so a call still running on the
    // launch's thread keeps a live mutex and list even after this object has gone.
    CapturedRows() {
        // SetErrorLogger answers the logger it replaces. The destructor puts that one back, so
        // nested captures must end in the reverse order of their making.
        m_previous = PlatformLog::SetErrorLogger([rows = m_rows](const QString& sender, const QString& message) {
            std::lock_guard<std::mutex> lock(rows->mutex);
            rows->messages << sender + QStringLiteral(": ") + message;
        });
    }
    ~CapturedRows() { PlatformLog::SetErrorLogger(m_previous); }
    // Answers a copy made under the lock, so callers can walk the rows while the launch's thread
    // adds more.
    QStringList Messages() const {
        std::lock_guard<std::mutex> lock(m_rows->mutex);
        return m_rows->messages;
    }
    bool Has(const QString& part) const {
        for (const QString& row : Messages())
            if (row.contains(part)) return true;
        return false;
    }

private:
    struct Rows {
        std::mutex mutex;
        QStringList messages;
    };
    std::shared_ptr<Rows> m_rows = std::make_shared<Rows>();
    PlatformLog::ErrorLogger m_previous;
};

// A message as the bytes go: fields given one by one, so tests can make them wrong.
QByteArray RawMessage(const Paths& paths, uint32_t count, uint16_t version = Msg::Version,
                      qint64 bodyDelta = 0) {
    // The layout is the four magic bytes, a four-byte body length, then the body: version (2
    // bytes), a 16-bit zero, the count (4), and each path as a four-byte length and its bytes, all
    // numbers big-endian. For {"/a"} the body is 8 + 4 + 2 = 14 bytes and the whole message 22.
    QByteArray body;
    char b4[4];
    char b2[2];
    qToBigEndian(version, b2);
    body.append(b2, 2);
    qToBigEndian(uint16_t(0), b2);
    body.append(b2, 2);
    // The count is the caller's, not paths.size(), so a test can announce two paths and carry one.
    qToBigEndian(count, b4);
    body.append(b4, 4);
    for (const QByteArray& path : paths) {
        qToBigEndian(uint32_t(path.size()), b4);
        body.append(b4, 4);
        body.append(path);
    }
    QByteArray out("TVRA");
    // bodyDelta changes only the announced length, never the bytes that follow: with -1, the
    // 14-byte body of {"/a"} is announced as 13.
    qToBigEndian(uint32_t(body.size() + bodyDelta), b4);
    out.append(b4, 4);
    return out + body;
}

TEST(SingleInstanceMessageTest, PathsComeBackAsTheyWentEveryByteAndInOrder) {
    // The paths are out of alphabetical order, so sorting would show, and one holds bytes that are
    // not valid UTF-8, so a detour through QString would show too.
    const Paths paths {"/home/u/b.jpg", "/home/u/a.jpg", QByteArray("/tmp/\xff\xfe name.png"), "/"};
    const std::optional<QByteArray> message = Msg::Encode(paths);
    ASSERT_TRUE(message);
    // Compared with bytes built by hand: a mistake made alike in Encode and Decode would pass the
    // round trip below, but not this.
    EXPECT_EQ(*message, RawMessage(paths, 4));
    EXPECT_EQ(Msg::Decode(*message), paths);
    // An empty list is a message of its own. Decode must answer an optional holding an empty list
    // here, which differs from the empty optional that means a refusal.
    EXPECT_EQ(Msg::Decode(*Msg::Encode({})), Paths()) << "the activation message";
}

TEST(SingleInstanceMessageTest, RefusesWhatBreaksTheBounds) {
    // The slash and MaxPathBytes - 1 letters make exactly MaxPathBytes, so adding one byte crosses
    // the limit and nothing else.
    const QByteArray longest = '/' + QByteArray(Msg::MaxPathBytes - 1, 'a');
    // The length is given because a QByteArray made from the bare literal would end at the NUL and
    // be the valid path "/a".
    const QByteArray nul("/a\0b", 4);
    struct Case {
        const char* name;
        QByteArray message;
    };
    // Each message is meant to break one rule. With a count of 2 and one path the reader runs out
    // of bytes; with a count of 1 and two paths bytes are left over; in the last case the
    // announced length is the real body plus MaxMessageBytes, so it is over the limit whatever the
    // body's size.
    const Case cases[] = {
        {"too short", QByteArray("TVRA")},
        {"wrong magic", QByteArray("XVRA") + RawMessage({"/a"}, 1).mid(4)},
        {"wrong version", RawMessage({"/a"}, 1, 2)},
        {"count above the paths", RawMessage({"/a"}, 2)},
        {"count below the paths", RawMessage({"/a", "/b"}, 1)},
        {"count above the limit", RawMessage({}, Msg::MaxPaths + 1)},
        {"relative path", RawMessage({"a/b"}, 1)},
        {"empty path", RawMessage({""}, 1)},
        {"path with NUL", RawMessage({nul}, 1)},
        {"path over the limit", RawMessage({longest + 'b'}, 1)},
        {"body longer than announced", RawMessage({"/a"}, 1, Msg::Version, -1)},
        {"body shorter than announced", RawMessage({"/a"}, 1, Msg::Version, 1)},
        {"announced over the limit", RawMessage({"/a"}, 1, Msg::Version, Msg::MaxMessageBytes)},
    };
    for (const Case& c : cases) EXPECT_FALSE(Msg::Decode(c.message)) << c.name;
    // The same path that is refused with one byte more is accepted here, which pins the limit as
    // inclusive.
    EXPECT_EQ(Msg::Decode(RawMessage({longest}, 1)), Paths{longest}) << "a path at the limit";

    EXPECT_FALSE(Msg::Encode({"relative"}));
    EXPECT_FALSE(Msg::Encode({nul}));
    EXPECT_FALSE(Msg::Encode({longest + 'b'}));
    // These paths are two bytes long, so what is refused here is their number; in the next check
    // each path is allowed by itself and their sum is refused.
    EXPECT_FALSE(Msg::Encode(Paths(Msg::MaxPaths + 1, "/a")));
    EXPECT_FALSE(Msg::Encode(Paths(17, longest))) << "more than a message holds";
}

TEST(SingleInstanceMessageTest, SplitKeepsOrderAndEveryGroupFitsOneMessage) {
    const QByteArray big = '/' + QByteArray(Msg::MaxPathBytes - 1, 'x');
    struct Case {
        const char* name;
        Paths paths;
        int groups;
        int dropped;
    };
    Paths many;
    // Two full groups and five paths over: MaxPaths + MaxPaths + 5, hence three groups.
    for (int i = 0; i < 2 * Msg::MaxPaths + 5; ++i) many.append("/p/" + QByteArray::number(i));
    Paths bigOnes;
    // The last four bytes are replaced by a number from 1000 to 1039, so every path keeps the full
    // MaxPathBytes length and is still distinct, and a changed order would be seen. Few paths of
    // this length fit one message, so the byte limit splits them long before the count limit
    // could.
    for (int i = 0; i < 40; ++i) bigOnes.append(big.left(big.size() - 4) + QByteArray::number(1000 + i));
    const Case cases[] = {
        {"none", {}, 0, 0},
        {"a few", {"/a", "/b"}, 1, 0},
        {"above the count limit", many, 3, 0},
        {"above the byte limit", bigOnes, 3, 0},
        {"unsendable left out", {"/a", "rel", "/b", ""}, 1, 2},
    };
    for (const Case& c : cases) {
        // Starts at -1 so that the expected 0 proves Split writes the number even when it drops
        // nothing.
        int dropped = -1;
        const QList<Paths> groups = Msg::Split(c.paths, &dropped);
        EXPECT_EQ(groups.size(), c.groups) << c.name;
        EXPECT_EQ(dropped, c.dropped) << c.name;
        Paths joined;
        for (const Paths& group : groups) {
            // Split's promise to its caller: whatever group it makes, Encode accepts, so a sender
            // need not handle a refusal between groups.
            EXPECT_TRUE(Msg::Encode(group)) << c.name;
            joined += group;
        }
        Paths sendable;
        // A leading slash is the whole test here because no path in these cases holds a NUL or is
        // too long.
        for (const QByteArray& p : c.paths)
            if (p.startsWith('/')) sendable.append(p);
        // Joining the groups again shows that nothing is lost, repeated or moved, also across the
        // borders between groups.
        EXPECT_EQ(joined, sendable) << c.name;
    }
}

// Each test works in a sandbox with its own runtime and cache folders, where the socket and lock
// are made. The test's thread plays the running program, so its event loop must turn whenever
// another launch waits for an answer.
class SingleInstanceTest : public ::testing::Test, public Sandbox {
protected:
    void SetUp() override {
        MakeFolder(QStringLiteral("run"));
        // A runtime folder open to others is passed over for the cache folder, and the tests
        // expect their socket under "run", so the mode must not depend on the umask.
        ASSERT_EQ(::chmod(PathBytes(QStringLiteral("run")).constData(), 0700), 0);
        env.Set("XDG_RUNTIME_DIR", Path(QStringLiteral("run")));
        env.Set("XDG_CACHE_HOME", Path(QStringLiteral("cache")));
    }

    // A second launch, on a thread of its own: its claim blocks until the first answers, and the
    // first answers from this thread's event loop.
    struct Launch {
        std::thread thread;
        // -1 means not finished yet. It is shared with the thread's function, which holds its own
        // reference to the value it stores into.
        std::shared_ptr<std::atomic<int>> result = std::make_shared<std::atomic<int>>(-1);
        // Wait for this with QTest::qWaitFor, which turns the event loop, before asking for
        // Result().
        bool Done() const { return result->load() >= 0; }
        // Joins first, so calling it before Done() would stop the event loop the other launch is
        // waiting for. A stored 1000 is cast as it is and so fails a comparison with the expected
        // result.
        SingleInstance::ClaimResult Result() {
            if (thread.joinable()) thread.join();
            return SingleInstance::ClaimResult(result->load());
        }
        // Joins also when an ASSERT leaves the test early, since destroying a std::thread that is
        // still joinable ends the process.
        ~Launch() {
            if (thread.joinable()) thread.join();
        }
    };
    // `early`: the hand-over tried before the Qt application (1000 stands for "nobody answered").
    static std::unique_ptr<Launch> LaunchWith(Paths documents, bool early = false) {
        auto launch = std::make_unique<Launch>();
        // Documents and result are captured by value: the thread uses nothing of the caller's
        // stack or of the Launch object.
        launch->thread = std::thread([documents, early, result = launch->result] {
            // Made inside the thread, so that this QObject belongs to the thread that uses it and
            // not to the one running the first program's event loop.
            SingleInstance second;
            if (!early) {
                result->store(int(second.Claim(documents)));
                return;
            }
            // An empty optional becomes 1000, a value that Done() counts as finished; leaving -1
            // would make the test wait until its time runs out.
            const std::optional<SingleInstance::ClaimResult> handed = second.HandOverIfRunning(documents);
            result->store(handed ? int(*handed) : 1000);
        });
        return launch;
    }

    // A socket that takes connections into its queue and never reads or answers.
    int DeafListener(const QString& socketPath) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        EXPECT_GE(fd, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(socketPath);
        // The terminating NUL is not copied; it comes from the zeroed address. The path must
        // therefore be shorter than sun_path, which is 108 bytes on Linux.
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        // The kernel completes a connect as soon as there is room in this queue, without any
        // accept, so a launch believes it is connected and then waits for an answer. The caller
        // closes the returned descriptor.
        EXPECT_EQ(::listen(fd, 4), 0);
        return fd;
    }

    // A client on a plain socket that writes raw bytes from this thread (small ones: the write
    // must not wait for the server, which answers from this thread's event loop) and then reads
    // whatever comes back without waiting.
    class RawClient {
    public:
        RawClient(const QString& socketPath, const QByteArray& bytes) {
            m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            EXPECT_GE(m_fd, 0);
            sockaddr_un address {};
            address.sun_family = AF_UNIX;
            const QByteArray path = QFile::encodeName(socketPath);
            std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
            // This succeeds before the server has accepted anything, because the connection waits
            // in the listener's queue. That is why one thread can play both client and server.
            EXPECT_EQ(::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0)
                << std::strerror(errno);
            // send may take only part of the bytes, so the rest is sent from where it stopped.
            // MSG_NOSIGNAL turns writing to a closed connection into an error instead of a SIGPIPE
            // that would end the test program.
            for (qsizetype sent = 0; sent < bytes.size();) {
                const ssize_t n = ::send(m_fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
                if (n < 0 && errno == EINTR) continue;
                EXPECT_GT(n, 0) << std::strerror(errno);
                // EXPECT_GT only records the failure; without this break, a lasting error would
                // keep the loop going for ever.
                if (n <= 0) break;
                sent += n;
            }
            ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) | O_NONBLOCK);
        }
        ~RawClient() { Close(); }
        // A copy would hold the same descriptor number and close it a second time, perhaps after
        // another socket had been given that number.
        RawClient(const RawClient&) = delete;
        RawClient& operator=(const RawClient&) = delete;

        // The client says it has sent all it will (the server reads the end of the stream).
        void Leave() { ::shutdown(m_fd, SHUT_WR); }
        // The client goes altogether, reading nothing.
        void Close() {
            if (m_fd >= 0) ::close(m_fd);
            m_fd = -1;
        }
        // Whether the server has closed the connection; what it sent before is in Received().
        bool Ended() {
            // Reads everything that has come so far and then tells an open connection from an
            // ended one. The socket does not block, so EAGAIN means open but quiet; 0 is the
            // server's orderly end, and any other error, such as a reset, counts as ended too. It
            // can be polled from qWaitFor, since bytes read on the way are kept.
            char bytes[64];
            for (;;) {
                const ssize_t n = ::recv(m_fd, bytes, sizeof bytes, 0);
                if (n > 0) {
                    m_received.append(bytes, n);
                    continue;
                }
                if (n < 0 && errno == EINTR) continue;
                return n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
            }
        }
        QByteArray Received() {
            // Called for its side effect: it moves what has arrived since the last look into
            // m_received.
            Ended();
            return m_received;
        }

    private:
        int m_fd = -1;
        QByteArray m_received;
    };

    ScopedEnv env;
};

TEST_F(SingleInstanceTest, SecondLaunchHandsItsPathsOverInOrder) {
    SingleInstance first;
    ASSERT_EQ(first.Claim({"/ignored/own-document"}), SingleInstance::ClaimResult::Primary);
    first.StartDelivering();
    QSignalSpy documents(&first, &SingleInstance::DocumentsArrived);
    QSignalSpy activations(&first, &SingleInstance::ActivationAsked);

    Paths many;
    // MaxPaths + 10 paths need two messages, one with MaxPaths paths and one with ten, and so two
    // signals.
    for (int i = 0; i < Msg::MaxPaths + 10; ++i) many.append("/pictures/" + QByteArray::number(i) + ".jpg");
    // Nearly a megabyte in one message: the server reads it over many turns of its event loop.
    Paths long15;
    // The 3 leaves room for the slash and up to two digits: paths 0 to 9 are MaxPathBytes - 1 long
    // and paths 10 to 14 exactly MaxPathBytes, so none is over the limit.
    for (int i = 0; i < 15; ++i) long15.append('/' + QByteArray::number(i) + QByteArray(Msg::MaxPathBytes - 3, 'p'));
    struct Case {
        const char* name;
        Paths paths;
        int messages;
    };
    const Case cases[] = {
        {"three, one not UTF-8", {"/b/2.jpg", QByteArray("/a/\xff\xfe.png"), "/a/1.jpg"}, 1},
        {"more than one message holds", many, 2},
        {"one message near the byte limit", long15, 1},
    };
    // Both ways a launch hands over: its claim, and the try before it has a Qt application.
    for (const bool early : {false, true}) {
        const std::string way = early ? " (before the application)" : " (claim)";
        for (const Case& c : cases) {
            // The spy gathers signals over the whole test, so it is emptied for each case to make
            // the count below this case's own.
            documents.clear();
            auto launch = LaunchWith(c.paths, early);
            ASSERT_TRUE(QTest::qWaitFor([&] { return launch->Done(); }, 10000)) << c.name << way;
            EXPECT_EQ(launch->Result(), SingleInstance::ClaimResult::HandedOver) << c.name << way;
            // Done() only tells that the launch has its answer. The signals are waited for
            // separately, so the test does not depend on which comes first.
            ASSERT_TRUE(QTest::qWaitFor([&] { return documents.count() == c.messages; }))
                << c.name << way << ": " << documents.count();
            Paths arrived;
            // One signal comes for each message, so the paths of a split launch are joined again
            // before they are compared.
            for (const QList<QVariant>& signal : documents) arrived += signal.at(0).value<Paths>();
            EXPECT_EQ(arrived, c.paths) << c.name << way;
        }
        // Launches that bring documents raise no activation of their own; only the launch without
        // paths below does.
        EXPECT_EQ(activations.count(), 0) << way;

        activations.clear();
        auto bare = LaunchWith({}, early);
        ASSERT_TRUE(QTest::qWaitFor([&] { return bare->Done(); }, 10000)) << way;
        EXPECT_EQ(bare->Result(), SingleInstance::ClaimResult::HandedOver) << way;
        ASSERT_TRUE(QTest::qWaitFor([&] { return activations.count() == 1; })) << way << ": " << activations.count();
        activations.clear();
    }
}

TEST_F(SingleInstanceTest, EarlyHandOverDecidesNothingWhenNobodyAnswers) {
    // Nobody there, or only a file left behind: the launch goes on the usual way, and nothing was
    // made, replaced or locked on the way.
    const std::optional<SingleInstance::Location> location = SingleInstance::DefaultLocation();
    ASSERT_TRUE(location);
    SingleInstance launch;
    // The empty optional means nothing was decided and the launch should go on to Claim. It is not
    // NoAnswer, which is a result and ends the attempt.
    EXPECT_EQ(launch.HandOverIfRunning({"/a"}), std::nullopt);
    EXPECT_FALSE(QFile::exists(location->socketPath));
    EXPECT_FALSE(launch.IsListening());

    MakeSocket(QStringLiteral("run/tavra4-%1.socket").arg(::geteuid()));
    SingleInstance again;
    EXPECT_EQ(again.HandOverIfRunning({"/a"}), std::nullopt);
    struct stat st {};
    // lstat looks at the file itself, so a link put in the socket's place would not pass as the
    // socket.
    ASSERT_EQ(::lstat(QFile::encodeName(location->socketPath).constData(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode)) << "the left file is the claim's to replace";
    EXPECT_FALSE(QFile::exists(location->lockPath));

    // The usual way after it still becomes the running program.
    SingleInstance first;
    // The left socket file is still there at this point, so this claim has to get past it to
    // become Primary.
    EXPECT_EQ(first.Claim({}), SingleInstance::ClaimResult::Primary);
}

TEST_F(SingleInstanceTest, LaunchThatIsNotAnsweredEndsWithNoAnswer) {
    // A program that takes the connection but never answers, and one that is not this user's:
    // both ways of handing over give up within their times and say why.
    const std::optional<SingleInstance::Location> location = SingleInstance::DefaultLocation();
    ASSERT_TRUE(location);
    const int listener = DeafListener(location->socketPath);
    struct Case {
        const char* name;
        bool otherUser;
        const char* row;
    };
    const Case cases[] = {
        {"silent program", false, "応答しません"},
        {"another user's program", true, "確認できません"},
    };
    for (const bool early : {false, true}) {
        for (const Case& c : cases) {
            CapturedRows rows;
            SingleInstance launch;
            // Short times, so that a launch nobody answers gives up quickly. Both launches run on
            // the test's own thread here, which works because neither needs this thread's event
            // loop for an answer.
            launch.SetTimeouts(1000, 100, 1000, 1000);
            // The reader names a user id one above the real one, so the refusal can be tested
            // without a second account.
            if (c.otherUser) launch.SetPeerUidReader([](qintptr) { return std::optional<uid_t>(::geteuid() + 1); });
            // Claim always decides, so its result is wrapped in an optional to be compared like
            // the early one. Expecting NoAnswer also rules out the empty optional: somebody is
            // there, so the early try must not pass the launch on.
            const std::optional<SingleInstance::ClaimResult> result =
                early ? launch.HandOverIfRunning({"/a"}) : std::optional(launch.Claim({"/a"}));
            EXPECT_EQ(result, SingleInstance::ClaimResult::NoAnswer) << c.name << (early ? " (early)" : "");
            EXPECT_TRUE(rows.Has(QString::fromUtf8(c.row))) << c.name << ": " << rows.Messages().join('\n').toStdString();
            EXPECT_FALSE(launch.IsListening()) << c.name;
            // Take the queued connection so the next case finds room.
            const int taken = ::accept(listener, nullptr, nullptr);
            if (taken >= 0) ::close(taken);
        }
    }
    ::close(listener);
}

TEST(SingleInstanceArgumentsTest, OnlyACommandLineQtLeavesAloneIsReadBeforeTheApplication) {
    struct Case {
        // The whole command line, the program's own name first.
        QList<QByteArray> arguments;
        bool readable;
    };
    // Qt takes its own options and their values out of the command line when the application is
    // made. Read before that, the "offscreen" after -platform would look like a document. Qt
    // accepts its options with one dash or two, hence both spellings. The first argument is not
    // examined, so a program name beginning with a dash does no harm.
    const Case cases[] = {
        {{"tavra"}, true},
        {{"tavra", "a.jpg", "/b/c.png", "file:///d.jpg"}, true},
        {{"tavra", "--startup-options", "a.jpg"}, true},
        {{"tavra", "-platform", "offscreen", "a.jpg"}, false},
        {{"tavra", "--platform", "offscreen"}, false},
        {{"tavra", "-style=fusion"}, false},
        {{"tavra", "a.jpg", "-display", ":1"}, false},
        {{"tavra", "--", "-odd-name.jpg"}, false},
        {{"-tavra-as-its-name", "a.jpg"}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SingleInstance::ArgumentsReadableBeforeApplication(c.arguments), c.readable)
            << QByteArrayList(c.arguments).join(' ').toStdString();
}

TEST_F(SingleInstanceTest, MessagesWaitUntilStartUpHasFinished) {
    SingleInstance first;
    ASSERT_EQ(first.Claim({}), SingleInstance::ClaimResult::Primary);
    QSignalSpy documents(&first, &SingleInstance::DocumentsArrived);
    QSignalSpy activations(&first, &SingleInstance::ActivationAsked);
    for (const Paths& paths : {Paths{"/one"}, Paths{}, Paths{"/two", "/three"}}) {
        auto launch = LaunchWith(paths);
        ASSERT_TRUE(QTest::qWaitFor([&] { return launch->Done(); }, 10000));
        // The launch is answered although nothing is delivered yet, so it can end without waiting
        // for the first program's start-up.
        EXPECT_EQ(launch->Result(), SingleInstance::ClaimResult::HandedOver);
    }
    // Gives queued signals their chance, so that the count of zero below means held back and not
    // merely late.
    QCoreApplication::processEvents();
    EXPECT_EQ(documents.count() + activations.count(), 0) << "nothing before start-up has finished";

    first.StartDelivering();
    // Two signals for the two launches with documents: waiting messages are delivered one by one,
    // not merged into a single list.
    ASSERT_TRUE(QTest::qWaitFor([&] { return documents.count() == 2; })) << documents.count();
    // The launch without paths came between the other two, so with the order kept its activation
    // is already out when the second documents signal arrives.
    EXPECT_EQ(activations.count(), 1);
    EXPECT_EQ(documents.at(0).at(0).value<Paths>(), Paths{"/one"});
    EXPECT_EQ(documents.at(1).at(0).value<Paths>(), (Paths{"/two", "/three"}));
}

TEST_F(SingleInstanceTest, SocketFileLeftBehindIsReplaced) {
    CapturedRows rows;
    const std::optional<SingleInstance::Location> location = SingleInstance::DefaultLocation();
    ASSERT_TRUE(location);
    EXPECT_EQ(location->socketPath, Path(QStringLiteral("run/tavra4-%1.socket").arg(::geteuid())));
    // A socket bound and closed: the file stays and nobody listens on it.
    MakeSocket(QStringLiteral("run/tavra4-%1.socket").arg(::geteuid()));

    SingleInstance first;
    ASSERT_EQ(first.Claim({}), SingleInstance::ClaimResult::Primary) << rows.Messages().join('\n').toStdString();
    EXPECT_TRUE(first.IsListening());
    EXPECT_TRUE(rows.Has(QStringLiteral("残っていたソケットを置き換えます")));
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(first.SocketPath()).constData(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    // Masks the bits of group and others, which must all be clear; the owner's bits are left open.
    EXPECT_EQ(st.st_mode & 077, 0u) << "the socket is for this user only";

    first.StartDelivering();
    QSignalSpy documents(&first, &SingleInstance::DocumentsArrived);
    auto launch = LaunchWith({"/x"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return launch->Done(); }, 10000));
    EXPECT_EQ(launch->Result(), SingleInstance::ClaimResult::HandedOver);
    ASSERT_TRUE(QTest::qWaitFor([&] { return documents.count() == 1; })) << documents.count();

    // Quitting: the socket goes, and the next launch is the running program.
    first.StopListening();
    EXPECT_FALSE(first.IsListening());
    // SocketPath() still names the place after listening has stopped, which is what lets the
    // missing file be checked.
    EXPECT_FALSE(QFile::exists(first.SocketPath()));
    SingleInstance next;
    EXPECT_EQ(next.Claim({}), SingleInstance::ClaimResult::Primary);
}

TEST_F(SingleInstanceTest, LaunchWaitsWhileAnotherDecides) {
    // Another launch holds the lock (it is connecting or starting to listen): this one neither
    // listens nor replaces anything while it waits, and runs alone when the wait ends.
    const std::optional<SingleInstance::Location> location = SingleInstance::DefaultLocation();
    ASSERT_TRUE(location);
    const int fd = ::open(QFile::encodeName(location->lockPath).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    // flock belongs to the open file description, not to the process, so the launch below, opening
    // the same file by itself, is kept out although it runs in this very process.
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    CapturedRows rows;
    SingleInstance launch;
    // The last time is the wait for the lock, 50 here, so this claim gives up soon although the
    // lock is never freed during it.
    launch.SetTimeouts(3000, 10000, 10000, 50);
    EXPECT_EQ(launch.Claim({"/a"}), SingleInstance::ClaimResult::Standalone);
    EXPECT_FALSE(launch.IsListening());
    EXPECT_FALSE(QFile::exists(location->socketPath));
    EXPECT_TRUE(rows.Has(QStringLiteral("ロックを取得できません")));
    ::close(fd);

    SingleInstance after;
    // Closing the descriptor released the lock. It is the lock that counts and not the file, so a
    // lock file lying there does not hold up this claim.
    EXPECT_EQ(after.Claim({}), SingleInstance::ClaimResult::Primary) << "the lock went with its holder";
}

TEST_F(SingleInstanceTest, BadMessagesAreDroppedAndTheServerGoesOn) {
    CapturedRows rows;
    SingleInstance first;
    ASSERT_EQ(first.Claim({}), SingleInstance::ClaimResult::Primary);
    // The third time is how long a connection may stay idle. It is short so that the silent client
    // is dropped soon.
    first.SetTimeouts(3000, 10000, 100);
    first.StartDelivering();
    QSignalSpy documents(&first, &SingleInstance::DocumentsArrived);
    QSignalSpy activations(&first, &SingleInstance::ActivationAsked);
    // A body of 8 + 6 + 6 = 20 bytes and a message of 28, from which the cut and lengthened cases
    // below are made.
    const QByteArray valid = RawMessage({"/a", "/b"}, 2);

    struct Case {
        const char* name;
        QByteArray bytes;
        bool clientLeaves;  // the client ends the connection itself
        const char* row;
    };
    // The three expected rows with 途中で切断 need the client to end its side, for until then the
    // server can only wait for the rest. The silent client sends five bytes, the magic and one
    // byte of the length, and stays, so only the idle time can end it.
    const Case cases[] = {
        {"garbage", QByteArray("GET / HTTP/1.0\r\n\r\n"), false, "形式の正しくない"},
        {"oversized", RawMessage({}, 0, Msg::Version, Msg::MaxMessageBytes), false, "形式の正しくない"},
        {"relative path", RawMessage({"a"}, 1), false, "形式の正しくない"},
        {"more bytes than announced", valid + "extra", false, "長さの合わない"},
        {"truncated", valid.left(valid.size() - 1), true, "途中で切断"},
        {"leaves before sending anything", QByteArray(), true, "途中で切断"},
        {"leaves within the header", valid.left(4), true, "途中で切断"},
        {"silent", valid.left(5), false, "応答がない"},
    };
    for (const Case& c : cases) {
        // Rows gather over all cases. Counting them first lets the test wait for a new one, so
        // that constLast() below is not the row of the case before.
        const qsizetype before = rows.Messages().size();
        RawClient client(first.SocketPath(), c.bytes);
        // Only the sending side is shut, so the client can still read and notice that the server
        // closes the connection.
        if (c.clientLeaves) client.Leave();
        ASSERT_TRUE(QTest::qWaitFor([&] { return client.Ended(); }, 5000)) << c.name;
        ASSERT_TRUE(QTest::qWaitFor([&] { return rows.Messages().size() > before; })) << c.name;
        EXPECT_TRUE(rows.Messages().constLast().contains(QString::fromUtf8(c.row)))
            << c.name << ": " << rows.Messages().constLast().toStdString();
        // A launch takes the acknowledgement as its message being accepted, so a dropped message
        // must get none.
        EXPECT_TRUE(client.Received().isEmpty()) << c.name << ": no acknowledgement";
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(documents.count() + activations.count(), 0);

    RawClient good(first.SocketPath(), valid);
    ASSERT_TRUE(QTest::qWaitFor([&] { return documents.count() == 1; })) << documents.count();
    EXPECT_EQ(documents.at(0).at(0).value<Paths>(), (Paths{"/a", "/b"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return good.Ended(); }));
    // The whole answer is a single byte, after which the server closes the connection.
    EXPECT_EQ(good.Received(), QByteArray(1, Msg::Accepted));
}

TEST_F(SingleInstanceTest, StalledOrHastyLaunchesHoldOnlyThemselves) {
    // Launches that stall part way hold only their own connection while another hands over; one
    // that leaves without reading its answer still has its message taken (the answer finds nobody,
    // and the program goes on); quitting drops the stalled ones unanswered.
    CapturedRows rows;
    SingleInstance first;
    ASSERT_EQ(first.Claim({}), SingleInstance::ClaimResult::Primary);
    // An idle time far beyond the test: the stalled connections stay until the quit.
    first.SetTimeouts(3000, 10000, 600000);
    first.StartDelivering();
    QSignalSpy documents(&first, &SingleInstance::DocumentsArrived);
    const QByteArray valid = RawMessage({"/a", "/b"}, 2);
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // The four bytes are the magic without the length; the last case sends 25 of 28 bytes, so the
    // length is known and the body incomplete.
    const Case stalls[] = {
        {"connected, nothing sent", QByteArray()},
        {"half a header", valid.left(4)},
        {"header and part of the body", valid.left(valid.size() - 3)},
    };
    // Held by pointer because a RawClient can be neither copied nor moved. The index matches that
    // of stalls, which the loops below use for the names.
    std::vector<std::unique_ptr<RawClient>> stalled;
    for (const Case& c : stalls) stalled.push_back(std::make_unique<RawClient>(first.SocketPath(), c.bytes));

    auto launch = LaunchWith({"/served/meanwhile"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return launch->Done(); }, 10000));
    EXPECT_EQ(launch->Result(), SingleInstance::ClaimResult::HandedOver);
    ASSERT_TRUE(QTest::qWaitFor([&] { return documents.count() == 1; })) << documents.count();
    EXPECT_EQ(documents.at(0).at(0).value<Paths>(), Paths{"/served/meanwhile"});

    // The bytes sent before the close stay in the socket's buffer, so the server can still read
    // the whole message afterwards, while its answer has nobody to go to.
    RawClient(first.SocketPath(), RawMessage({"/hasty"}, 1)).Close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return documents.count() == 2; })) << documents.count();
    EXPECT_EQ(documents.at(1).at(0).value<Paths>(), Paths{"/hasty"});

    // Checked before the quit, so that the ends seen after it can only come from StopListening().
    for (size_t i = 0; i < stalled.size(); ++i)
        EXPECT_FALSE(stalled[i]->Ended()) << stalls[i].name << ": the server still waits for the rest";
    first.StopListening();
    EXPECT_FALSE(first.IsListening());
    EXPECT_FALSE(QFile::exists(first.SocketPath()));
    for (size_t i = 0; i < stalled.size(); ++i) {
        // Checked without turning the event loop: StopListening() itself must close the
        // connections, not leave that to a later event.
        EXPECT_TRUE(stalled[i]->Ended()) << stalls[i].name << ": dropped at the quit";
        EXPECT_TRUE(stalled[i]->Received().isEmpty()) << stalls[i].name << ": unanswered";
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(documents.count(), 2) << rows.Messages().join('\n').toStdString();
}

TEST_F(SingleInstanceTest, ListenerRestsWhileNoDescriptorIsLeftAndThenServes) {
    // The system refuses to accept (no descriptor left for the connection): the launch stays
    // queued, the refusal is logged, the program keeps listening, and the launch is served once
    // descriptors are free again.
#if TAVRA_TEST_ASAN
    // The undefined-behaviour checks of the address build read memory through a pipe of their own,
    // which a process without a free descriptor cannot make: they would report every call.
    GTEST_SKIP() << "needs a build without the address sanitizer's checks";
#endif
    CapturedRows rows;
    SingleInstance first;
    ASSERT_EQ(first.Claim({}), SingleInstance::ClaimResult::Primary);
    first.StartDelivering();
    QSignalSpy documents(&first, &SingleInstance::DocumentsArrived);

    // Puts the limit back on every way out, also when an ASSERT leaves the test early; otherwise
    // the tests after this one would run short of descriptors. `tight` keeps it from setting
    // anything before the limit was lowered.
    struct Limit {
        rlimit saved {};
        bool tight = false;
        ~Limit() { Restore(); }
        void Restore() {
            if (tight) ::setrlimit(RLIMIT_NOFILE, &saved);
            tight = false;
        }
    } limit;
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit.saved), 0);
    // open gives the lowest free number, so every number below it is in use. Opening and closing a
    // file thus finds where the free ones begin.
    const int lowestFree = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(lowestFree, 0);
    ::close(lowestFree);
    rlimit tight = limit.saved;
    // The limit is one above the highest number allowed. If the lowest free one is 12, the limit
    // becomes 13 and 12 is the only descriptor still to be had; those already open stay usable.
    tight.rlim_cur = rlim_t(lowestFree) + 1;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    limit.tight = true;
    // The client's socket takes the last descriptor the process may have.
    RawClient client(first.SocketPath(), RawMessage({"/queued"}, 1));
    // The client's socket now holds that last descriptor, so accept has none for the server's end.
    // The connection is not lost by this; it stays in the listener's queue.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows.Has(QStringLiteral("接続を受け付けられません")); }));
    EXPECT_TRUE(first.IsListening());
    EXPECT_EQ(documents.count(), 0);
    // The client stays open, so only the restored limit can give the server the descriptor it
    // needs.
    limit.Restore();

    ASSERT_TRUE(QTest::qWaitFor([&] { return documents.count() == 1; })) << documents.count();
    EXPECT_EQ(documents.at(0).at(0).value<Paths>(), Paths{"/queued"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return client.Ended(); }));
    EXPECT_EQ(client.Received(), QByteArray(1, Msg::Accepted));
}

TEST_F(SingleInstanceTest, PeersOfAnotherUserAreRefused) {
    CapturedRows rows;
    SingleInstance first;
    ASSERT_EQ(first.Claim({}), SingleInstance::ClaimResult::Primary);
    first.StartDelivering();
    QSignalSpy documents(&first, &SingleInstance::DocumentsArrived);
    // Two kinds of peer: one known to be another user, and one the system cannot name. Both must
    // be turned away.
    for (const std::optional<uid_t> peer : {std::optional<uid_t>(::geteuid() + 1), std::optional<uid_t>()}) {
        first.SetPeerUidReader([peer](qintptr) { return peer; });
        RawClient client(first.SocketPath(), RawMessage({"/a"}, 1));
        ASSERT_TRUE(QTest::qWaitFor([&] { return client.Ended(); }));
        EXPECT_TRUE(rows.Has(QStringLiteral("他のユーザー")));
        EXPECT_TRUE(client.Received().isEmpty());
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(documents.count(), 0);

    // Null brings back the system's own reader. The client is this same process, so its user
    // matches and the message goes through.
    first.SetPeerUidReader(nullptr);
    RawClient client(first.SocketPath(), RawMessage({"/a"}, 1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return documents.count() == 1; })) << documents.count();
}

TEST(SingleInstancePeerTest, UidsCompareAndTheSystemNamesThePeer) {
    EXPECT_TRUE(SingleInstance::PeerUidMatches(uid_t(1000), 1000));
    EXPECT_FALSE(SingleInstance::PeerUidMatches(uid_t(0), 1000)) << "not even root";
    EXPECT_FALSE(SingleInstance::PeerUidMatches(uid_t(1001), 1000));
    EXPECT_FALSE(SingleInstance::PeerUidMatches(std::nullopt, 1000)) << "unknown peers are refused";

    int fds[2];
    // Both ends are made by this process, so the peer of either is the current user, whose id is
    // known without a server.
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    EXPECT_EQ(SingleInstance::ReadPeerUid(fds[0]), std::optional<uid_t>(::geteuid()));
    ::close(fds[0]);
    ::close(fds[1]);
    // A descriptor that cannot be asked gives no user id, and PeerUidMatches refuses exactly that,
    // so a failed look-up ends in a refusal.
    EXPECT_EQ(SingleInstance::ReadPeerUid(-1), std::nullopt);
}

TEST_F(SingleInstanceTest, PlaceIsAPrivateFolderOfThisUser) {
    const QString own = QStringLiteral("tavra4-%1").arg(::geteuid());
    struct Case {
        const char* name;
        // "relative" is a mark for the loop below, which then sets the bare name "run"; other
        // names are taken as folders of the sandbox.
        const char* runtime;  // nullptr: unset
        mode_t mode;
        bool runtimeUsed;
    };
    const Case cases[] = {
        {"runtime folder", "run", 0700, true},
        {"runtime folder open to others", "run", 0755, false},
        {"relative runtime folder", "relative", 0700, false},
        {"no runtime folder", nullptr, 0700, false},
    };
    for (const Case& c : cases) {
        // The mode is set in every case, since the case before may have opened the folder to
        // others.
        ASSERT_EQ(::chmod(PathBytes(QStringLiteral("run")).constData(), c.mode), 0);
        if (!c.runtime)
            qunsetenv("XDG_RUNTIME_DIR");
        else if (QByteArray(c.runtime) == "relative")
            qputenv("XDG_RUNTIME_DIR", "run");
        else
            env.Set("XDG_RUNTIME_DIR", Path(QString::fromUtf8(c.runtime)));
        QString why;
        const std::optional<SingleInstance::Location> location = SingleInstance::DefaultLocation(&why);
        ASSERT_TRUE(location) << c.name << ": " << why.toStdString();
        if (c.runtimeUsed) {
            EXPECT_EQ(location->socketPath, Path(QStringLiteral("run/") + own + QStringLiteral(".socket"))) << c.name;
            EXPECT_EQ(location->lockPath, Path(QStringLiteral("run/") + own + QStringLiteral(".lock"))) << c.name;
            continue;
        }
        // With no usable runtime folder the place moves below the cache folder. The location is
        // still found, so the program need not run alone.
        EXPECT_EQ(location->folder, Path(QStringLiteral("cache/tavra/run"))) << c.name;
        EXPECT_TRUE(location->socketPath.startsWith(location->folder + QLatin1Char('/') + own + QLatin1Char('-')))
            << c.name << ": the host's name follows the user's id: " << location->socketPath.toStdString();
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(location->folder).constData(), &st), 0);
        // All nine permission bits are compared, so the folder must be exactly 0700: closed to
        // others and fully usable by its owner.
        EXPECT_EQ(st.st_mode & 0777, 0700u) << c.name;
    }

    // A folder whose socket path would not fit a local socket's address: the program runs alone.
    env.Set("XDG_RUNTIME_DIR", Path(QStringLiteral("run")));
    // Open to others again, so the runtime folder is passed over and the long cache folder below
    // is the one tried.
    ASSERT_EQ(::chmod(PathBytes(QStringLiteral("run")).constData(), 0755), 0);
    // One folder name of 120 letters is by itself longer than the 108 bytes of a socket address on
    // Linux, so the path cannot fit however short the sandbox's own path is.
    env.Set("XDG_CACHE_HOME", Path(QString(120, QLatin1Char('c'))));
    EXPECT_FALSE(SingleInstance::DefaultLocation());
    CapturedRows rows;
    SingleInstance alone;
    // With no place for a socket there is nobody to hand over to and nothing to listen on; the
    // launch still may run, and the logged row tells why it is alone.
    EXPECT_EQ(alone.Claim({"/a"}), SingleInstance::ClaimResult::Standalone);
    EXPECT_FALSE(alone.IsListening());
    EXPECT_TRUE(rows.Has(QStringLiteral("too long")));
}

}  // namespace
