#pragma once
// Opens a file in an application named by its .desktop file, by freedesktop.org's .desktop
// rules: TryExec must name an installed program, Exec is split by its quoting rules into an
// argument list and its field codes are filled in (%f %u the file, %F %U the files, %i the icon
// option, %c the name, %k the entry's location, %% a percent sign; the deprecated codes and
// unknown ones are dropped), then the program is started detached with that list. No shell ever
// sees the command: a file name is one argument whatever characters it holds. Files are passed
// as absolute paths (%u as file:// URLs), so none can be read as an option. An Exec without a
// file code gets the file as its last argument. Terminal=true is not honoured (no terminal is
// opened).
// Threads: main thread (the launcher is replaceable by tests and is not guarded otherwise).
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

#include "platform/DesktopEntry.h"

namespace DesktopLaunch {

// What is started: the program (as Exec names it), its arguments and the folder to start in
// ("" for the program's own).
struct Command {
    QString program;
    QStringList arguments;
    QString workingDirectory;
};

// Exec split into arguments by its quoting: blanks separate arguments; inside double quotes a
// backslash escapes '"', '`', '$' and '\'; outside quotes a backslash escapes any character;
// single quotes keep their contents as they stand (real entries use them though the
// freedesktop rules do not). nullopt for an unterminated quote or a trailing backslash.
std::optional<QStringList> SplitExec(const QString& exec);
// The argument list for the files (absolute paths): program first. nullopt when Exec is empty,
// cannot be split, or names no program.
std::optional<QStringList> ExpandExec(const DesktopEntry& entry, const QStringList& files);
// True for an empty TryExec, an absolute path to an executable file, or a name found on PATH.
bool TryExecFound(const QString& tryExec);

enum class Result {
    Started,
    EntryMissing,  // the .desktop file is gone or unreadable
    NotInstalled,  // TryExec names no installed program
    BadCommand,    // Exec is empty, broken or names its program by a relative path
    StartFailed,   // the launcher answered false
};

// Starts the command; true when the program was started. The default one is
// QProcess::startDetached(program, arguments, workingDirectory).
using Launcher = std::function<bool(const Command&)>;
// Installs a launcher (tests); an empty one puts back the default. Returns the previous one.
Launcher SetLauncher(Launcher launcher);

// Reads the .desktop file afresh and opens the one file (an absolute path) with it. Failures are
// logged under "DesktopLaunch" and answered; telling the user is the caller's part.
Result OpenFile(const QString& desktopFile, const QString& file);

}  // namespace DesktopLaunch
