#pragma once
// The application's own settings in the preference store.
//   "App:MakerServer": the maker's web server, "https://tavra.korvane.example" when unset. Only
//   an https address with a host counts (plain http only to this machine: localhost, 127.0.0.0/8,
//   ::1), since reports go there; anything else is logged ("App", without any login the address
//   holds) and the default serves. Addresses the program opens for the maker must be on that host.
// Main thread only.
#include <QString>
#include <QUrl>

namespace AppSettings {
QString MakerServerKey();
QString DefaultMakerServer();
// The server in force: scheme, host and port of the setting (path, query and user dropped).
QUrl MakerServer();
// The maker's home page: the server's root.
QUrl MakerHomePage();
// Whether the address may be opened for the maker: http or https on the server's host.
bool IsMakerUrl(const QUrl& url);
}  // namespace AppSettings
