#pragma once
// Opening files with other applications: the applications that can open a file (its .desktop
// files, from the freedesktop associations of DesktopApplications), the "このアプリケーションで開く"
// sub-menu filled with one OpenAppMenuItem per application, the prompt with the chooser
// WinOpenerSelecter, and the opening itself (DesktopLaunch: an argument list, never a shell).
// An application is the FolderItem of its .desktop file; it is shown by its Name[ja] (else Name)
// and the theme icon of its Icon.
//
// Threads: main thread only. Failures to open are told to the user (one message per opening) and
// logged; nothing here raises.
#include <QString>

#include <functional>
#include <memory>
#include <vector>

#include "framework/FolderItem.h"

class FList;
class QIcon;
class QMenu;
class QWidget;

namespace OpenApp {

// The applications registered for the file, sorted by shown name (equal names keep the order
// the associations give them, so a name listed twice is kept twice). Empty for a null or
// missing file and when none is registered.
std::vector<FolderItem> AppsForFolderItem(const FolderItem& file);
// True when the application is one of the file's, by exact path (bytes, letter case counts).
bool IsOpenable(const FolderItem& file, const FolderItem& app);
// Fills `item` (the sub-menu) with one OpenAppMenuItem per application of files[0], each holding
// all of `files`; with `clear` its actions are removed first. Asks nothing for an empty array.
// A null menu does nothing.
void SetAppOpenMenuItem(QMenu* item, const std::vector<FolderItem>& files, bool clear);
// Shows the chooser for the applications of the list's first file and opens each listed file the
// chosen application is registered for. False for an empty list (nothing shown); true once the
// chooser was shown, chosen or cancelled.
bool OpenFileWithPrompt(const FList& list, QWidget* parent);

// Opens each of the files the application is registered for, in order, one start each; files it
// is not registered for are passed over silently. A missing .desktop file or a start that fails
// is told to the user once for the call. Answers how many were started.
int OpenFilesWithApp(const std::vector<FolderItem>& files, const FolderItem& app);

// The caption and icon of an application: Name[ja], else Name, else the file's name; the theme
// icon named by Icon (or the file it names), else a generic program icon.
QString AppDisplayName(const FolderItem& app);
QIcon AppIcon(const FolderItem& app);

// The chooser the prompt shows: the applications and the parent in, the chosen one (or the null
// item) out. Tests install their own; an empty one puts back WinOpenerSelecter. Returns the
// previous one.
using Chooser = std::function<FolderItem(const std::vector<FolderItem>& apps, QWidget* parent)>;
Chooser SetChooser(Chooser chooser);

}  // namespace OpenApp
