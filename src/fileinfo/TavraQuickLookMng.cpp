/*
 * Shows one file at a time either in the desktop's previewer, reached over D-Bus, or in the
 * program's own window, and remembers which of the two has it. Show asks the bus first and falls
 * back to the own window when the service is absent, the call fails at once, or an error arrives
 * later. The functions share one State; its request number ties a late answer to the Show that
 * caused it. Hide undoes either path and clears the remembered file.
 */
#include "fileinfo/TavraQuickLookMng.h"

#include <QApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusReply>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include "fileinfo/QuickPreviewWindow.h"
#include "foundation/ErrMng.h"
#include "foundation/LogMng.h"

namespace TavraQuickLookMng {
namespace {
const QString kSender = QStringLiteral("TavraQuickLookMng");
// A previewer that does not answer within this time counts as not showing.
const int kPropertyTimeoutMs = 1000;

// The QPointer turns null by itself when the window is destroyed, so code here tests it before use
// instead of keeping a raw pointer.
struct State {
    std::optional<QDBusConnection> bus;
    QPointer<QuickPreviewWindow> window;
    FolderItem shown;
    bool previewerUsed = false;  // the last Show went to the desktop's previewer
    uint64_t request = 0;        // counts Show and Hide calls, so a late answer knows it is stale
};

// Built on first use, so it does not depend on the order in which static objects are initialised.
State& S() {
    static State state;
    return state;
}

QDBusConnection Bus() { return S().bus ? *S().bus : QDBusConnection::sessionBus(); }

bool PreviewerAvailable() {
    const QDBusConnection bus = Bus();
    if (!bus.isConnected()) return false;
    QDBusConnectionInterface* iface = bus.interface();
    if (!iface) return false;
    const QString name = QString::fromLatin1(kPreviewerService);
    // A running service is enough. Otherwise the bus may be able to start it on the first message,
    // which the list of activatable names tells.
    if (iface->isServiceRegistered(name).value()) return true;
    const QDBusReply<QStringList> activatable = iface->activatableServiceNames();
    return activatable.isValid() && activatable.value().contains(name);
}

QDBusMessage PreviewerCall(const QString& method) {
    return QDBusMessage::createMethodCall(QString::fromLatin1(kPreviewerService), QString::fromLatin1(kPreviewerPath),
                                          QString::fromLatin1(kPreviewerInterface), method);
}

// The handle of the window the preview belongs to, as portals write it ("x11:<hex id>"); empty
// where the platform has none to give.
QString ParentHandle() {
    if (!QGuiApplication::platformName().startsWith(QLatin1String("xcb"))) return {};
    const QWidget* parent = QApplication::activeWindow();
    // The preview window cannot serve as the parent of the preview that replaces it, so an active
    // own window gives no handle.
    if (!parent || parent == S().window.data()) return {};
    return QStringLiteral("x11:") + QString::number(quint64(parent->winId()), 16);
}

// Asks for the property and waits for the answer, blocking the caller for up to
// kPropertyTimeoutMs. An error, a timeout or an empty reply counts as not visible.
bool PreviewerVisible() {
    QDBusMessage get = QDBusMessage::createMethodCall(QString::fromLatin1(kPreviewerService), QString::fromLatin1(kPreviewerPath),
                                                      QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QString::fromLatin1(kPreviewerInterface) << QStringLiteral("Visible");
    const QDBusMessage reply = Bus().call(get, QDBus::Block, kPropertyTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return false;
    // Properties.Get wraps the value in a D-Bus variant, which has to be opened before the bool
    // can be read.
    return reply.arguments().constFirst().value<QDBusVariant>().variant().toBool();
}

QuickPreviewWindow* OwnWindow() {
    if (!S().window) {
        auto* window = new QuickPreviewWindow();
        // Closing must not destroy the window, since the next Show uses it again.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        QObject::connect(window, &QuickPreviewWindow::CloseRequested, window, [] { Hide(); });
        S().window = window;
    }
    return S().window;
}

// Clears previewerUsed first, so that IsShown and Hide deal with the window from here on. It
// leaves the request number alone, because it also finishes a request that began with the
// previewer.
void ShowInOwnWindow(const FolderItem& item) {
    S().previewerUsed = false;
    QuickPreviewWindow* window = OwnWindow();
    window->ShowFile(item);
    window->show();
    window->raise();
    window->activateWindow();
    S().shown = item;
    LogMng::AddToLog(kSender, QStringLiteral("Show:") + item.NativePath());
}

// The previewer's answer to ShowFile: an error (it could not be started, or refused the file)
// hands the file to the own window, unless another file or a Hide came meanwhile.
void WatchShowFile(const QDBusPendingCall& pending, const FolderItem& item, uint64_t request) {
    auto* watcher = new QDBusPendingCallWatcher(pending, qApp);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [item, request](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        if (!w->isError()) return;
        ErrMng::LogError(kSender, QStringLiteral("ShowFile:") + w->error().name() + QStringLiteral(" ") + w->error().message());
        // Example: Show of A takes request 1 and Show of B request 2. When the error for A
        // arrives, 1 differs from 2, so it is logged but A does not cover B.
        if (request != S().request || !S().previewerUsed) return;
        ShowInOwnWindow(item);
    });
}
}  // namespace

// A null or missing item returns before the counter moves, so the current preview and its pending
// answer stay valid.
void Show(const FolderItem& item) {
    if (item.IsNull() || !item.Exists()) return;
    const uint64_t request = ++S().request;
    if (PreviewerAvailable()) {
        // Only one preview may be up, so the own window gives way before the previewer is asked.
        if (S().window) S().window->hide();
        QDBusMessage call = PreviewerCall(QStringLiteral("ShowFile"));
        call << QUrl::fromLocalFile(item.NativePath()).toString(QUrl::FullyEncoded) << ParentHandle() << false;
        const QDBusPendingCall pending = Bus().asyncCall(call);
        // A call that could not be sent is already finished here. The own window takes over at
        // once and no watcher is set, so the fallback runs only once.
        if (pending.isFinished() && pending.isError()) {
            ErrMng::LogError(kSender, QStringLiteral("ShowFile:") + pending.error().name());
            ShowInOwnWindow(item);
            return;
        }
        // Must be true before the answer is handled: the watcher takes false to mean that the
        // previewer's turn is over and would skip the fallback.
        S().previewerUsed = true;
        S().shown = item;
        WatchShowFile(pending, item, request);
        LogMng::AddToLog(kSender, QStringLiteral("Show:") + item.NativePath());
        return;
    }
    ShowInOwnWindow(item);
}

void Show(const QString& path) {
    if (path.isEmpty()) {
        Hide();
        return;
    }
    Show(FolderItem(path));
}

void Hide() {
    // Moves on even when nothing shows, so an answer still on its way is stale.
    ++S().request;
    if (S().previewerUsed) {
        S().previewerUsed = false;
        // Sent without waiting for a reply, so hiding does not block on the previewer.
        if (Bus().isConnected()) Bus().send(PreviewerCall(QStringLiteral("Close")));
    }
    if (S().window && S().window->isVisible()) S().window->hide();
    if (!S().shown.IsNull()) LogMng::AddToLog(kSender, QStringLiteral("Hide:") + S().shown.NativePath());
    S().shown = FolderItem();
}

// The own window is tested first because that costs nothing, while asking the previewer is a
// blocking call.
bool IsShown() {
    if (S().window && S().window->isVisible()) return true;
    if (S().previewerUsed && Bus().isConnected()) return PreviewerVisible();
    return false;
}

// The user may have closed the previewer itself, which leaves the stored item behind; hence the
// question to IsShown, with its possible wait.
FolderItem ShownItem() { return IsShown() ? S().shown : FolderItem(); }

// Hide runs first, while the state still tells what to close. Deleting a null pointer does
// nothing, so this also works when the window was never made.
void TerminateTavraQuickLookMng() {
    Hide();
    delete S().window.data();
}

QuickPreviewWindow* Window() { return S().window; }

void SetBus(std::optional<QDBusConnection> bus) { S().bus = std::move(bus); }

}  // namespace TavraQuickLookMng
