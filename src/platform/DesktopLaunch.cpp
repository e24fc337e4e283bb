/*
 * Turns the Exec line of a .desktop entry into an argument list and starts it detached, with no
 * shell in between. OpenFile drives the path: it reads the entry, checks TryExec, has ExpandExec
 * split the line and fill in the field codes, then hands program, arguments and folder to the
 * launcher. Splitting comes before filling in, so blanks or quotes in a file name cannot break an
 * argument apart. The one state kept between calls is the replaceable launcher; each failing step
 * logs and returns its own Result.
 */
#include "platform/DesktopLaunch.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include "framework/Hook.h"
#include "platform/PlatformLog.h"

namespace {

const QString kLaunchSender = QStringLiteral("DesktopLaunch");

// Built on the first call, so its use does not depend on the order in which static objects of
// different files are constructed.
Hook<DesktopLaunch::Launcher>& launchOverride() {
    static Hook<DesktopLaunch::Launcher> launcher;
    return launcher;
}

bool launchDetached(const DesktopLaunch::Command& command) {
    return QProcess::startDetached(command.program, command.arguments, command.workingDirectory);
}

QString launchUrlOf(const QString& path) {
    return QString::fromLatin1(QUrl::fromLocalFile(path).toEncoded(QUrl::FullyEncoded));
}

// One argument with its field codes filled in; `literal` tells whether anything but field codes
// was written (an argument of codes alone that expand to nothing is dropped).
QString launchExpandInline(const QString& arg, const DesktopEntry& entry, const QStringList& files, bool& literal) {
    QString out;
    // An empty argument can only have been written as "": it stays.
    literal = arg.isEmpty();
    // Walks the written argument and not the output, so a "%" inside a file name or display name
    // is never taken for a code. "%%f" gives the text "%f".
    for (qsizetype i = 0; i < arg.size(); ++i) {
        const QChar c = arg.at(i);
        // A lone "%" at the very end has no code after it and is kept as text.
        if (c != QLatin1Char('%') || i + 1 >= arg.size()) {
            out += c;
            literal = true;
            continue;
        }
        const QChar code = arg.at(++i);
        switch (code.unicode()) {
        case '%': out += QLatin1Char('%'); literal = true; break;
        case 'f':
        case 'F':
            // Within a longer argument even %F and %U give the first file only; ExpandExec handles
            // them as whole arguments, where they spread over several.
            if (!files.isEmpty()) out += files.first();
            break;
        case 'u':
        case 'U':
            if (!files.isEmpty()) out += launchUrlOf(files.first());
            break;
        case 'c': out += entry.DisplayName(); break;
        case 'k': out += entry.path; break;
        default: break;  // %i inside an argument, deprecated and unknown codes
        }
    }
    return out;
}

bool launchHasFileCode(const QStringList& args) {
    for (const QString& arg : args)
        for (qsizetype i = 0; i + 1 < arg.size(); ++i) {
            if (arg.at(i) != QLatin1Char('%')) continue;
            const QChar code = arg.at(i + 1);
            if (QStringLiteral("fFuU").contains(code)) return true;
            ++i;  // skip the code, so "%%f" is a literal
        }
    return false;
}

}  // namespace

namespace DesktopLaunch {

// `started` tells an empty quoted argument from a mere run of blanks: `a "" b` gives three
// arguments, `a  b` two. Closing a quote does not end the argument, so `--x="a b"` gives the
// single argument `--x=a b`.
std::optional<QStringList> SplitExec(const QString& exec) {
    enum class Quote { None, Double, Single };
    QStringList args;
    QString current;
    bool started = false;
    Quote quote = Quote::None;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec.at(i);
        if (quote == Quote::Single) {
            if (c == QLatin1Char('\''))
                quote = Quote::None;
            else
                current += c;
            continue;
        }
        if (quote == Quote::Double) {
            if (c == QLatin1Char('"')) {
                quote = Quote::None;
            } else if (c == QLatin1Char('\\') && i + 1 < exec.size() &&
                       QStringLiteral("\"`$\\").contains(exec.at(i + 1))) {
                current += exec.at(++i);
            } else {
                // A backslash before any other character lands here and stays in the text.
                current += c;
            }
            continue;
        }
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n')) {
            if (started) args << current;
            current.clear();
            started = false;
        } else if (c == QLatin1Char('"')) {
            quote = Quote::Double;
            started = true;
        } else if (c == QLatin1Char('\'')) {
            quote = Quote::Single;
            started = true;
        } else if (c == QLatin1Char('\\')) {
            if (i + 1 >= exec.size()) return std::nullopt;
            current += exec.at(++i);
            started = true;
        } else {
            current += c;
            started = true;
        }
    }
    if (quote != Quote::None) return std::nullopt;
    if (started) args << current;
    return args;
}

std::optional<QStringList> ExpandExec(const DesktopEntry& entry, const QStringList& files) {
    const std::optional<QStringList> split = SplitExec(entry.exec);
    if (!split || split->isEmpty()) return std::nullopt;
    QStringList out;
    for (const QString& arg : *split) {
        if (arg == QLatin1String("%F")) {
            out << files;
        } else if (arg == QLatin1String("%U")) {
            for (const QString& file : files) out << launchUrlOf(file);
        } else if (arg == QLatin1String("%i")) {
            if (!entry.icon.isEmpty()) out << QStringLiteral("--icon") << entry.icon;
        } else {
            bool literal = false;
            const QString expanded = launchExpandInline(arg, entry, files, literal);
            // With no files, "%f" alone expands to nothing and is dropped, while "--file=%f" stays
            // as "--file=".
            if (literal || !expanded.isEmpty()) out << expanded;
        }
    }
    // Looks at the arguments before expansion, since a file name may itself contain "%f". "viewer
    // --new" with /a/b.png becomes viewer, --new, /a/b.png.
    if (!files.isEmpty() && !launchHasFileCode(*split)) out << files;
    if (out.isEmpty() || out.first().isEmpty()) return std::nullopt;
    return out;
}

bool TryExecFound(const QString& tryExec) {
    if (tryExec.isEmpty()) return true;
    if (QDir::isAbsolutePath(tryExec)) {
        const QFileInfo info(tryExec);
        return info.isFile() && info.isExecutable();
    }
    // A name with a "/" that is not absolute would be read against the current folder.
    if (tryExec.contains(QLatin1Char('/'))) return false;
    return !QStandardPaths::findExecutable(tryExec).isEmpty();
}

Launcher SetLauncher(Launcher launcher) {
    return launchOverride().Set(std::move(launcher));
}

Result OpenFile(const QString& desktopFile, const QString& file) {
    const DesktopEntry entry = DesktopEntry::Read(desktopFile);
    if (!entry.readable) {
        PlatformLog::LogError(kLaunchSender, QStringLiteral("no entry: ") + desktopFile);
        return Result::EntryMissing;
    }
    if (!TryExecFound(entry.tryExec)) {
        PlatformLog::LogError(kLaunchSender, QStringLiteral("TryExec not found: ") + entry.tryExec);
        return Result::NotInstalled;
    }
    const std::optional<QStringList> argv = ExpandExec(entry, {file});
    // "bin/viewer" is refused because it would depend on the current folder; a bare "viewer"
    // passes. ExpandExec never returns an empty list, so first() is valid once argv is set.
    const bool relativeProgram =
        argv && !QDir::isAbsolutePath(argv->first()) && argv->first().contains(QLatin1Char('/'));
    if (!argv || relativeProgram) {
        PlatformLog::LogError(kLaunchSender, QStringLiteral("bad Exec in ") + desktopFile + QStringLiteral(": ") +
                                                 entry.exec);
        return Result::BadCommand;
    }
    Command command;
    command.program = argv->first();
    command.arguments = argv->mid(1);
    // An empty or relative Path leaves the folder empty, which makes the child inherit this
    // program's own.
    if (QDir::isAbsolutePath(entry.workingDir)) command.workingDirectory = entry.workingDir;
    const Launcher& launcher = launchOverride().Get();
    // An empty launcher means that none is installed, and QProcess does the start.
    const bool started = launcher ? launcher(command) : launchDetached(command);
    if (!started) {
        PlatformLog::LogError(kLaunchSender, QStringLiteral("could not start ") + command.program);
        return Result::StartFailed;
    }
    return Result::Started;
}

}  // namespace DesktopLaunch
