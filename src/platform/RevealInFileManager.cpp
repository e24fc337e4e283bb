/*
 * Turns a reveal request into one asynchronous D-Bus call and opens the plain folder when that
 * route fails. ScrShowinFinder gives the request to an installed revealer, else to RevealOn with
 * the session bus. RevealOn chooses at once between doing nothing, opening the folder and sending
 * the call; an error reply comes later through the event loop and ends in the same folder opening.
 */
#include "platform/RevealInFileManager.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QFile>
#include <QStringList>
#include <QUrl>

#include "framework/Hook.h"
#include "platform/PlatformLog.h"

namespace {

const QString kRevealSender = QStringLiteral("RevealInFileManager");
const QString kRevealService = QStringLiteral("org.freedesktop.FileManager1");
const QString kRevealPath = QStringLiteral("/org/freedesktop/FileManager1");
const QString kRevealInterface = QStringLiteral("org.freedesktop.FileManager1");
// A file manager started by the call itself may take a while to answer; the fallback is only
// for a call that fails, so the wait is generous.
constexpr int kRevealReplyTimeoutMs = 10000;

// Built on first use, so static initialisation order does not matter.
Hook<RevealInFileManager::Revealer>& InstalledRevealer() {
    static Hook<RevealInFileManager::Revealer> revealer;
    return revealer;
}

Hook<RevealInFileManager::UrlOpener>& InstalledUrlOpener() {
    static Hook<RevealInFileManager::UrlOpener> opener;
    return opener;
}

bool OpenRevealFolder(const QString& folderPath) {
    const QUrl url = QUrl::fromLocalFile(folderPath);
    // An installed opener's answer is passed on unlogged; only a failed openUrl leaves a row.
    if (const RevealInFileManager::UrlOpener& opener = InstalledUrlOpener().Get()) return opener(url);
    const bool opened = QDesktopServices::openUrl(url);
    if (!opened) PlatformLog::LogError(kRevealSender, QStringLiteral("openUrl failed:") + folderPath);
    return opened;
}

}  // namespace

namespace RevealInFileManager {

QString FileUri(const QString& path) {
    return QStringLiteral("file://") + QString::fromLatin1(QFile::encodeName(path).toPercentEncoding("/"));
}

Route RevealOn(const QDBusConnection& bus, const QString& itemPath, const QString& folderPath) {
    // An item without a folder stops here too, as the fallback would have nothing to open.
    if (folderPath.isEmpty()) return Route::Nothing;
    if (!bus.isConnected()) {
        OpenRevealFolder(folderPath);
        return Route::OpenFolder;
    }
    const bool showItem = !itemPath.isEmpty();
    QDBusMessage call = QDBusMessage::createMethodCall(kRevealService, kRevealPath, kRevealInterface,
                                                       showItem ? QStringLiteral("ShowItems") : QStringLiteral("ShowFolders"));
    // Both methods take a URI list and a startup id, so one call shape serves either.
    call << QStringList{FileUri(showItem ? itemPath : folderPath)} << QString();
    // Asynchronous: a file manager that is slow to start must not freeze the window that asked.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kRevealReplyTimeoutMs));
    // The folder path is captured by value because the reply comes after this function has
    // returned.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [folderPath](QDBusPendingCallWatcher* finished) {
                         if (finished->isError()) {
                             PlatformLog::LogError(kRevealSender, QStringLiteral("FileManager1:") +
                                                                      finished->error().message());
                             OpenRevealFolder(folderPath);
                         }
                         // The watcher has no parent and is still emitting here, so it is freed
                         // later, from the event loop.
                         finished->deleteLater();
                     });
    return Route::FileManager;
}

void ScrShowinFinder(const QString& itemPath, const QString& folderPath) {
    if (const Revealer& revealer = InstalledRevealer().Get()) {
        revealer(itemPath, folderPath);
        return;
    }
    RevealOn(QDBusConnection::sessionBus(), itemPath, folderPath);
}

// An empty function brings the real reveal back, since ScrShowinFinder tests it before calling.
Revealer InstallRevealer(Revealer revealer) {
    return InstalledRevealer().Set(std::move(revealer));
}

UrlOpener InstallUrlOpener(UrlOpener opener) {
    return InstalledUrlOpener().Set(std::move(opener));
}

}  // namespace RevealInFileManager
