/*
 * Sorts the command line into a start-up flag and a list of absolute document paths. FromProcess
 * copies argv, reads the current folder and hands both to Parse, which itself touches no process
 * state. Paths stay bytes throughout and are decoded to text only for log rows and DocumentTexts,
 * so a name that is not valid text still opens.
 */
#include "platform/CommandLineDocuments.h"

#include <QFile>
#include <QUrl>

#include <cerrno>
#include <climits>
#include <unistd.h>

#include "platform/PlatformLog.h"

namespace {

const QString kSender = QStringLiteral("CommandLine");

// A "file:" URL's path bytes when it names a local file; empty otherwise. Percent escapes are
// undone to bytes, so names that are not UTF-8 come through as they are.
QByteArray localPathOfFileUrl(const QByteArray& argument) {
    const QUrl url = QUrl::fromEncoded(argument, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QStringLiteral("file")) return QByteArray();
    const QString host = url.host();
    if (!host.isEmpty() && host != QStringLiteral("localhost")) return QByteArray();
    // The fully encoded path is plain ASCII, so toLatin1 loses nothing; "%E9" then becomes the
    // single byte E9.
    const QByteArray path = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    // An escaped "%00" would cut the path short in system calls that stop at a zero byte, so such
    // a path is refused.
    return path.startsWith('/') && !path.contains('\0') ? path : QByteArray();
}

}  // namespace

CommandLineDocuments CommandLineDocuments::Parse(const QList<QByteArray>& arguments, const QByteArray& currentFolder) {
    CommandLineDocuments result;
    bool options = true;
    // Starts at 1 because the first argument is the program's name.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QByteArray& argument = arguments[i];
        if (argument.isEmpty()) continue;
        if (options && argument == "--") {
            options = false;
            continue;
        }
        if (options && argument.startsWith('-')) {
            if (argument == "--startup-options")
                result.m_startupOptions = true;
            else
                PlatformLog::LogError(kSender, QStringLiteral("不明なオプションを無視しました: ") + QFile::decodeName(argument));
            continue;
        }
        // Also applies after "--", so a relative file whose name begins with "file:" must be given
        // as "./file:name".
        if (argument.startsWith("file:")) {
            const QByteArray path = localPathOfFileUrl(argument);
            if (path.isEmpty())
                PlatformLog::LogError(kSender, QStringLiteral("開けない URL を無視しました: ") + QFile::decodeName(argument));
            else
                result.m_documents.append(path);
            continue;
        }
        if (argument.startsWith('/')) {
            result.m_documents.append(argument);
            continue;
        }
        if (currentFolder.isEmpty()) {
            PlatformLog::LogError(kSender, QStringLiteral("作業フォルダが分からないため無視しました: ") + QFile::decodeName(argument));
            continue;
        }
        QByteArray absolute = currentFolder;
        if (!absolute.endsWith('/')) absolute += '/';
        // With the folder "/home/u", "./a.txt" becomes "/home/u/a.txt" and "../b.txt" becomes
        // "/home/u/../b.txt": only one leading "./" is dropped, and ".." is left for the file
        // system to resolve.
        absolute += argument.startsWith("./") ? argument.mid(2) : argument;
        result.m_documents.append(absolute);
    }
    return result;
}

CommandLineDocuments CommandLineDocuments::FromProcess(int argc, char** argv) {
    QList<QByteArray> arguments;
    for (int i = 0; i < argc && argv[i]; ++i) arguments.append(QByteArray(argv[i]));
    return Parse(arguments, CurrentFolder());
}

QByteArray CommandLineDocuments::CurrentFolder() {
    QByteArray buffer(PATH_MAX, '\0');
    if (!::getcwd(buffer.data(), size_t(buffer.size()))) {
        PlatformLog::LogError(kSender, QStringLiteral("作業フォルダを読めません (%1)").arg(errno));
        return QByteArray();
    }
    // Cuts the buffer at getcwd's terminating zero; otherwise the padding would become part of
    // every path built on it.
    buffer.truncate(qsizetype(qstrlen(buffer.constData())));
    // getcwd marks a folder that is not reachable from the root ("(unreachable)/...").
    return buffer.startsWith('/') ? buffer : QByteArray();
}

QStringList CommandLineDocuments::DocumentTexts() const {
    QStringList texts;
    for (const QByteArray& path : m_documents) texts.append(QFile::decodeName(path));
    return texts;
}
