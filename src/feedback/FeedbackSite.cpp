/*
 * Builds the server's addresses from the setting anew at each call, keeping no copy here, and
 * sends an address to the browser only after the host check has passed.
 */
#include "feedback/FeedbackSite.h"

#include <QDesktopServices>
#include <QUrlQuery>

#include <utility>

#include "foundation/LogMng.h"
#include "framework/Hook.h"
#include "settings/AppSettings.h"

namespace {
Hook<FeedbackSite::UrlOpener>& FeedbackSiteOpener() {
    static Hook<FeedbackSite::UrlOpener> opener;
    return opener;
}

// The path replaces whatever path the root carries: "author/" becomes "/author/" on the same
// scheme, host and port.
QUrl FeedbackSitePath(const QString& path) {
    QUrl url = FeedbackSite::Root();
    url.setPath(QLatin1Char('/') + path);
    return url;
}
}  // namespace

namespace FeedbackSite {

QUrl Root() { return AppSettings::MakerServer(); }

QUrl VerCheckUrl() { return FeedbackSitePath(QStringLiteral("cgi/ver_tavra/vercheck.cgi")); }

QUrl ReportUrl() { return FeedbackSitePath(QStringLiteral("cgi/report.cgi")); }

QUrl HomePageWithVersion(const QString& longVersion) {
    QUrl url = FeedbackSitePath(QStringLiteral("index.html"));
    const QString value = QString::fromLatin1(QUrl::toPercentEncoding(longVersion));
    // The value is encoded beforehand, so an "&" inside the version arrives as "%26" and stays
    // part of ver instead of starting another field.
    url.setQuery(QStringLiteral("ref=tavra&ver=") + value, QUrl::StrictMode);
    return url;
}

QUrl GalleryPage() { return FeedbackSitePath(QStringLiteral("main/gallery/")); }

QUrl AuthorPage() { return FeedbackSitePath(QStringLiteral("author/")); }

bool IsMakerUrl(const QUrl& url) { return AppSettings::IsMakerUrl(url); }

bool OpenUrl(const QUrl& url) {
    if (!IsMakerUrl(url)) {
        LogMng::AddToLog(QStringLiteral("Feedback"), QStringLiteral("開かないアドレス：") + url.toString());
        return false;
    }
    // The check above comes first, so an installed opener is held to it as well.
    if (const UrlOpener& opener = FeedbackSiteOpener().Get()) return opener(url);
    return QDesktopServices::openUrl(url);
}

UrlOpener SetUrlOpener(UrlOpener opener) { return FeedbackSiteOpener().Set(std::move(opener)); }

}  // namespace FeedbackSite
