#pragma once
// TavraQuickLookMng: the quick preview ("クイック表示") of one file. When GNOME's previewer
// (org.gnome.NautilusPreviewer2, from gnome-sushi) is on the session bus it is asked to show the
// file (ShowFile with the file's URI, the parent window's handle and false) and to close (Close),
// and its Visible property tells whether it shows; otherwise the program's own preview window
// (QuickPreviewWindow) shows the file, as it does when the previewer answers ShowFile with an
// error (logged; the answer of a request that another Show or a Hide has replaced is dropped).
// No shell command and no signal by process id.
//
// Threads: main thread only (the own window decodes its picture on a worker).
#include <QDBusConnection>
#include <QString>

#include <optional>

#include "framework/FolderItem.h"

class QuickPreviewWindow;

namespace TavraQuickLookMng {

inline constexpr const char* kPreviewerService = "org.gnome.NautilusPreviewer2";
inline constexpr const char* kPreviewerPath = "/org/gnome/NautilusPreviewer2";
inline constexpr const char* kPreviewerInterface = "org.gnome.NautilusPreviewer2";

// Shows the preview of an existing file, replacing what is shown; nothing for a null or missing
// item.
void Show(const FolderItem& item);
// The same by path; "" hides the preview.
void Show(const QString& path);
// Ends the preview, if one shows.
void Hide();
// Whether a preview shows (the own window visible, or the previewer's Visible property).
bool IsShown();
// The file last shown; null when nothing shows.
FolderItem ShownItem();
// The quit step: hides a shown preview.
void TerminateTavraQuickLookMng();

// The own window while it exists (tests, screenshots); null otherwise.
QuickPreviewWindow* Window();
// Tests: the bus asked for the previewer (nullopt: the session bus).
void SetBus(std::optional<QDBusConnection> bus);

}  // namespace TavraQuickLookMng
