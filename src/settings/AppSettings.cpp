#include "settings/AppSettings.h"

#include "foundation/LogMng.h"
#include "settings/AppPref.h"

namespace AppSettings {
namespace {
bool IsWebAddress(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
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
        const QUrl url(stored, QUrl::StrictMode);
        if (IsWebAddress(url)) return ServerOf(url);
        LogMng::AddToLog(QStringLiteral("App"), QStringLiteral("サーバーの設定が正しくありません：") + stored);
    }
    return ServerOf(QUrl(DefaultMakerServer()));
}

QUrl MakerHomePage() { return MakerServer(); }

bool IsMakerUrl(const QUrl& url) {
    if (!IsWebAddress(url)) return false;
    const QUrl server = MakerServer();
    return url.host().compare(server.host(), Qt::CaseInsensitive) == 0 && url.port() == server.port();
}
}  // namespace AppSettings
