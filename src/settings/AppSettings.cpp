/*
 * Reads the server address from the preferences on each call, checks it and reduces it to scheme,
 * host and port. MakerServer falls back to the default when the text is empty or refused, and logs
 * only a refusal. MakerHomePage and IsMakerUrl go through it, so a changed setting applies at
 * once.
 */
#include "settings/AppSettings.h"

#include <QStringList>

#include "foundation/LogMng.h"
#include "settings/AppPref.h"

namespace AppSettings {
namespace {
bool IsWebAddress(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

// Whether the host is this machine: "localhost", 127.0.0.0/8 or ::1.
bool IsLoopbackHost(const QString& host) {
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 || host == QLatin1String("::1")) return true;
    const QStringList parts = host.split(QLatin1Char('.'));
    if (parts.size() != 4) return false;
    for (const QString& part : parts) {
        bool ok = false;
        const int value = part.toInt(&ok);
        // A host name such as "127.0.0.example" also has four parts; it fails here, so the prefix
        // 127 alone never counts as loopback.
        if (!ok || value < 0 || value > 255) return false;
    }
    return parts.front().toInt() == 127;
}

// The server may be spoken to: reports and checks go over https, plain http only to this machine.
bool IsServerAddress(const QUrl& url) {
    if (!IsWebAddress(url)) return false;
    return url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 || IsLoopbackHost(url.host());
}

// The setting as the log may show it: a login it holds ("user:password@") is left out.
QString WithoutLogin(const QString& stored) {
    const QUrl url(stored);
    if (url.isValid() && !url.host().isEmpty()) return url.toString(QUrl::RemoveUserInfo);
    const qsizetype at = stored.lastIndexOf(QLatin1Char('@'));
    if (at < 0) return stored;
    const qsizetype scheme = stored.indexOf(QLatin1String("://"));
    const qsizetype from = scheme >= 0 && scheme < at ? scheme + 3 : 0;
    return stored.left(from) + stored.mid(at + 1);
}

QUrl ServerOf(const QUrl& url) {
    QUrl server;
    server.setScheme(url.scheme().toLower());
    server.setHost(url.host());
    server.setPort(url.port());
    server.setPath(QStringLiteral("/"));
    return server;
}
}  // namespace

QString MakerServerKey() { return QStringLiteral("App:MakerServer"); }

QString DefaultMakerServer() { return QStringLiteral("https://tavra.korvane.example"); }

QUrl MakerServer() {
    const QString stored = AppPref::AppPref_GetPref(MakerServerKey()).trimmed();
    if (!stored.isEmpty()) {
        // StrictMode leaves a malformed setting invalid, where the default mode would try to
        // repair it.
        const QUrl url(stored, QUrl::StrictMode);
        if (IsServerAddress(url)) return ServerOf(url);
        LogMng::AddToLog(QStringLiteral("App"), QStringLiteral("サーバーの設定が正しくありません：") + WithoutLogin(stored));
    }
    return ServerOf(QUrl(DefaultMakerServer()));
}

QUrl MakerHomePage() { return MakerServer(); }

bool IsMakerUrl(const QUrl& url) {
    if (!IsWebAddress(url)) return false;
    const QUrl server = MakerServer();
    // port() is -1 when an address names none, so two addresses without a port match.
    return url.host().compare(server.host(), Qt::CaseInsensitive) == 0 && url.port() == server.port();
}
}  // namespace AppSettings
