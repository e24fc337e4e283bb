#pragma once
// Shows items in the desktop's file manager: the freedesktop FileManager1 interface on the
// session bus (ShowItems selects an item in a window of its folder, ShowFolders opens a folder),
// else, with no bus or when the file manager answers an error, the folder is opened with
// QDesktopServices. No shell is ever run.
//
// Threads: main thread only (the bus reply and the fallback arrive through its event loop).
// Failures: a failed call is logged through PlatformLog and falls back; nothing raises.
#include <QString>

#include <functional>

class QDBusConnection;
class QUrl;

namespace RevealInFileManager {

// Reveals the item (its absolute path) in a window of the folder (absolute path); with an empty
// item text, shows the folder itself. Goes to the installed revealer when one is installed.
void ScrShowinFinder(const QString& itemPath, const QString& folderPath);

// Which way a reveal went at once.
enum class Route {
    Nothing,      // no folder given
    FileManager,  // the bus call was sent (an error reply still opens the folder later)
    OpenFolder,   // no bus: the folder was handed to the URL opener
};
// The reveal over the given connection (ScrShowinFinder uses the session bus).
Route RevealOn(const QDBusConnection& bus, const QString& itemPath, const QString& folderPath);

// "file://" with the path's bytes percent-encoded ("/" kept), as FileManager1 takes them.
QString FileUri(const QString& path);

// ---- Test seams.
// Replaces the whole reveal; answers the previous one (empty: the real reveal).
using Revealer = std::function<void(const QString& itemPath, const QString& folderPath)>;
Revealer InstallRevealer(Revealer revealer);
// Replaces QDesktopServices::openUrl for the fallback; answers the previous one.
using UrlOpener = std::function<bool(const QUrl& url)>;
UrlOpener InstallUrlOpener(UrlOpener opener);

}  // namespace RevealInFileManager
