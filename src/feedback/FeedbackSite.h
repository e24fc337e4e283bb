#pragma once
// The maker's web server as the feedback windows and requests use it: the addresses of the
// version check, the report script and the pages the windows link to, all on the server of
// AppSettings::MakerServer (HTTPS by default), and the one way the windows open an address.
// Main thread only.
#include <functional>

#include <QString>
#include <QUrl>

namespace FeedbackSite {
// The server's root ("https://tavra.korvane.example/").
QUrl Root();
// The version check's address without its query: "<root>cgi/ver_tavra/vercheck.cgi".
QUrl VerCheckUrl();
// The report script: "<root>cgi/report.cgi".
QUrl ReportUrl();
// The home page with the version: "<root>index.html?ref=tavra&ver=" and the long version,
// percent-encoded as a query value.
QUrl HomePageWithVersion(const QString& longVersion);
// The gallery page "<root>main/gallery/" and the author's page "<root>author/".
QUrl GalleryPage();
QUrl AuthorPage();
// Whether the address may be opened: http or https on the server's host.
bool IsMakerUrl(const QUrl& url);

// Opens a maker's address in the desktop's browser through the installed opener; any other
// address is refused (logged, false).
bool OpenUrl(const QUrl& url);
// The opener (the application installs its own; tests record). An empty one restores the
// desktop's. Returns the previous one.
using UrlOpener = std::function<bool(const QUrl&)>;
UrlOpener SetUrlOpener(UrlOpener opener);
}  // namespace FeedbackSite
