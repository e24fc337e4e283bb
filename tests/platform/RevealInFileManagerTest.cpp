// The reveal in the file manager without a session bus: the folder goes to the URL opener, the
// bus call is not tried; the item URIs keep every byte of the path.
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusServer>
#include <QDBusVirtualObject>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/RevealInFileManager.h"

namespace {

// Drives the reveal with both of its ends replaced: the URL opener by one that records, the
// session bus by a connection that was never made or by a private peer-to-peer server inside the
// test process. The routing tests hand RevealOn a connection, an item path and a folder path, then
// compare the returned route with what landed in the recorded URLs or in the fake service's calls.
// Bus replies arrive through the event loop, so the bus tests must let it run before they look at
// the outcome. The recording opener is installed for the life of the fixture and the previous one
// is put back afterwards.
class RevealInFileManagerTest : public ::testing::Test {
protected:
    RevealInFileManagerTest() {
        // The lambda holds this, so the opener must not stay installed longer than the fixture
        // lives; the returned previous opener is kept for that.
        m_previous = RevealInFileManager::InstallUrlOpener([this](const QUrl& url) {
            opened.push_back(url);
            return true;
        });
    }
    // Runs before the members are destroyed, so no installed opener can still push into a dead
    // vector.
    ~RevealInFileManagerTest() override { RevealInFileManager::InstallUrlOpener(std::move(m_previous)); }

    // A connection by a name never connected: what the program has when no session bus runs.
    static QDBusConnection NoBus() { return QDBusConnection(QStringLiteral("tavra-test-no-bus")); }

    std::vector<QUrl> opened;

private:
    RevealInFileManager::UrlOpener m_previous;
};

TEST_F(RevealInFileManagerTest, WithoutABusTheFolderIsOpenedForAnItemAndForAFolder) {
    ASSERT_FALSE(NoBus().isConnected());
    struct Case {
        const char* item;
        const char* folder;
    };
    // The second case has no item, and the result is the same: without a bus it is the folder that
    // gets opened, not the item.
    for (const Case& c : {Case{"/home/u/写真/a b.jpg", "/home/u/写真"}, Case{"", "/home/u"}}) {
        opened.clear();
        EXPECT_EQ(RevealInFileManager::RevealOn(NoBus(), QString::fromUtf8(c.item), QString::fromUtf8(c.folder)),
                  RevealInFileManager::Route::OpenFolder)
            << c.item;
        // Must stop the test on a wrong count, because the next line indexes the first element.
        ASSERT_EQ(opened.size(), 1u) << c.item;
        EXPECT_EQ(opened[0], QUrl::fromLocalFile(QString::fromUtf8(c.folder))) << c.item;
    }
}

// Answers every call on its path and keeps the member and the arguments.
class FakeFileManager : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return QString(); }
    // Returning true tells Qt the message was dealt with; with false Qt would answer with an error
    // itself. The empty reply counts as success, which is what keeps the folder from being opened
    // as well.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        calls.push_back({message.member(), message.arguments()});
        connection.send(message.createReply());
        return true;
    }
    struct Call {
        QString member;
        QList<QVariant> arguments;
    };
    std::vector<Call> calls;
};

TEST_F(RevealInFileManagerTest, AFileManagerOnTheBusIsAskedToShowTheItemOrTheFolder) {
    QDBusServer server;
    ASSERT_TRUE(server.isConnected());
    FakeFileManager fileManager;
    std::vector<QDBusConnection> accepted;
    // Takes the connection by value because registering an object changes it; the copy kept in the
    // vector is what lets the object be unregistered at the end.
    QObject::connect(&server, &QDBusServer::newConnection, [&](QDBusConnection connection) {
        connection.registerVirtualObject(QStringLiteral("/org/freedesktop/FileManager1"), &fileManager);
        accepted.push_back(connection);
    });
    const QString name = QStringLiteral("tavra-test-file-manager");
    {
        // Lives in an inner scope so that this handle is gone before disconnectFromPeer gives up
        // the name.
        const QDBusConnection peer = QDBusConnection::connectToPeer(server.address(), name);
        ASSERT_TRUE(peer.isConnected());
        // One call at a time: two calls in flight may reach the service in either order.
        EXPECT_EQ(RevealInFileManager::RevealOn(peer, QStringLiteral("/srv/a b.jpg"), QStringLiteral("/srv")),
                  RevealInFileManager::Route::FileManager);
        // Spins the event loop, on which the server accepts the peer and the call gets through; it
        // gives up after five seconds.
        EXPECT_TRUE(QTest::qWaitFor([&] { return fileManager.calls.size() == 1; }, 5000));
        ASSERT_EQ(fileManager.calls.size(), 1u);
        EXPECT_EQ(fileManager.calls[0].member, QStringLiteral("ShowItems"));
        // ShowItems takes a list of URIs and a startup id, here empty. The space in the path must
        // travel as %20.
        EXPECT_EQ(fileManager.calls[0].arguments,
                  (QList<QVariant>{QStringList{QStringLiteral("file:///srv/a%20b.jpg")}, QString()}));
        // An empty item switches the call from ShowItems to ShowFolders, with the folder as the
        // URI.
        EXPECT_EQ(RevealInFileManager::RevealOn(peer, QString(), QStringLiteral("/srv")),
                  RevealInFileManager::Route::FileManager);
        EXPECT_TRUE(QTest::qWaitFor([&] { return fileManager.calls.size() == 2; }, 5000));
        ASSERT_EQ(fileManager.calls.size(), 2u);
        EXPECT_EQ(fileManager.calls[1].member, QStringLiteral("ShowFolders"));
        EXPECT_EQ(fileManager.calls[1].arguments.value(0).toStringList(), QStringList{QStringLiteral("file:///srv")});
        // Leaves time for the replies to come back: a reply mistaken for an error would open the
        // folder only then.
        QTest::qWait(50);
        EXPECT_TRUE(opened.empty()) << "answered calls open nothing else";
    }
    // The fake service is a local object, so the connections must let go of it before the test
    // returns.
    for (QDBusConnection& c : accepted) c.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
    QDBusConnection::disconnectFromPeer(name);
}

// A bus on which no file manager answers: the call is sent, and its error reply opens the folder.
TEST_F(RevealInFileManagerTest, AnErrorReplyFromTheBusOpensTheFolder) {
    QDBusServer server;
    ASSERT_TRUE(server.isConnected()) << server.lastError().message().toStdString();
    std::vector<QDBusConnection> accepted;
    // Accepts the peer but registers no object, so a call meets an error reply instead of a
    // service.
    QObject::connect(&server, &QDBusServer::newConnection,
                     [&](const QDBusConnection& connection) { accepted.push_back(connection); });
    const QString name = QStringLiteral("tavra-test-peer");
    {
        const QDBusConnection peer = QDBusConnection::connectToPeer(server.address(), name);
        ASSERT_TRUE(peer.isConnected()) << peer.lastError().message().toStdString();
        EXPECT_EQ(RevealInFileManager::RevealOn(peer, QStringLiteral("/srv/a.jpg"), QStringLiteral("/srv")),
                  RevealInFileManager::Route::FileManager);
        // The returned route says only that the bus was asked; the folder follows once the event
        // loop has brought the error reply.
        EXPECT_TRUE(opened.empty()) << "the bus is asked first";
        EXPECT_TRUE(QTest::qWaitFor([&] { return !opened.empty(); }, 5000));
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0], QUrl::fromLocalFile(QStringLiteral("/srv")));
    }
    QDBusConnection::disconnectFromPeer(name);
}

TEST_F(RevealInFileManagerTest, NoFolderRevealsNothing) {
    // An empty folder decides the result even though an item is given.
    EXPECT_EQ(RevealInFileManager::RevealOn(NoBus(), QStringLiteral("/a/b"), QString()),
              RevealInFileManager::Route::Nothing);
    EXPECT_TRUE(opened.empty());
}

TEST_F(RevealInFileManagerTest, TheInstalledRevealerTakesBothTexts) {
    std::vector<std::pair<QString, QString>> seen;
    RevealInFileManager::InstallRevealer([&](const QString& item, const QString& folder) { seen.emplace_back(item, folder); });
    RevealInFileManager::ScrShowinFinder(QString(), QStringLiteral("/home"));
    // An empty function uninstalls the revealer; left in place, it would write into a vector that
    // no longer exists.
    RevealInFileManager::InstallRevealer({});
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], std::make_pair(QString(), QStringLiteral("/home")));
    EXPECT_TRUE(opened.empty());
}

TEST_F(RevealInFileManagerTest, FileUrisEscapeEverythingButSlashes) {
    // 写 is the three UTF-8 bytes E5 86 99, each escaped on its own. A bare % would read as the
    // start of an escape and a bare # as the start of a fragment, hence %25 and %23.
    EXPECT_EQ(RevealInFileManager::FileUri(QStringLiteral("/a b/写%#.jpg")),
              QStringLiteral("file:///a%20b/%E5%86%99%25%23.jpg"));
    EXPECT_EQ(QUrl(RevealInFileManager::FileUri(QStringLiteral("/a b/写%#.jpg"))).toLocalFile(),
              QStringLiteral("/a b/写%#.jpg"));
}

}  // namespace
