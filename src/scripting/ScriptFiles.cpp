/*
 * Reads script files into strings within the engine's length limit and restores line ends after an
 * edit. For the latter, both texts are cut into lines and matched from the top and from the
 * bottom. What matches keeps its old end, and what lies between takes the commonest one.
 */
#include "scripting/ScriptFiles.h"

#include <QStringList>
#include <vector>

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "framework/zuscript/ZuTypes.h"

namespace ScriptFiles {

QString ReadText(const FolderItem& file) {
    if (file.IsNull()) return QString();
    const QByteArray native = QFile::encodeName(file.NativePath());
    // Non-blocking, so that a pipe or device planted under the name never stalls the open.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return QString();
    QByteArray bytes;
    struct stat st {};
    bool tooLong = false;
    // The check is made on the open descriptor, not on the path, so it holds for the very file
    // that is read.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0) break;
            bytes.append(buffer, n);
            // A UTF-16 unit needs at most three bytes of UTF-8, so valid text past four bytes per
            // unit is certainly over the limit. Stopping here bounds the memory a huge file can
            // take; the exact length is checked after decoding.
            if (bytes.size() > qsizetype(kZuMaxStringLength) * 4) {
                tooLong = true;
                break;
            }
        }
    }
    ::close(fd);
    if (tooLong) return QString();
    QString text = QString::fromUtf8(bytes);
    return text.size() > kZuMaxStringLength ? QString() : text;
}

namespace {
struct EndedLine {
    QString text;
    QString end;  // "\r", "\n", "\r\n" or "" for the last line
};

// The rest after the last line end is added too, even when empty, so the result has at least one
// entry: "a\r\nb" gives "a" with CRLF and "b" with no end, and "" gives one empty line.
std::vector<EndedLine> SplitKeepingEnds(const QString& text) {
    std::vector<EndedLine> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n')) continue;
        const bool crlf = c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n');
        lines.push_back({text.mid(start, i - start), crlf ? QStringLiteral("\r\n") : QString(c)});
        // Steps over the LF of a pair, which would otherwise count as an extra empty line.
        if (crlf) ++i;
        start = i + 1;
    }
    lines.push_back({text.mid(start), QString()});
    return lines;
}
}  // namespace

QString WithLineEndsOf(const QString& edited, const QString& original) {
    const std::vector<EndedLine> before = SplitKeepingEnds(original);
    const QStringList after = edited.split(QLatin1Char('\n'));
    // The end the original used most.
    int cr = 0, lf = 0, crlf = 0;
    for (const EndedLine& l : before) {
        cr += l.end == QLatin1String("\r");
        lf += l.end == QLatin1String("\n");
        crlf += l.end == QLatin1String("\r\n");
    }
    // On a tie LF wins over CR and over CRLF, while CR wins over CRLF.
    const QString common = cr > lf && cr >= crlf ? QStringLiteral("\r") : crlf > lf ? QStringLiteral("\r\n") : QStringLiteral("\n");
    const qsizetype n = after.size();
    const qsizetype m = qsizetype(before.size());
    // Original "a\r\nb\nc" edited to "a\nX\nc" gives head 1 and tail 1. The first line keeps CRLF,
    // X takes the common end (LF, by the tie of one each) and c ends the text.
    qsizetype head = 0;
    while (head < n && head < m && after[head] == before[size_t(head)].text) ++head;
    // The bounds leave out the lines already matched from the top, so no line counts in both head
    // and tail.
    qsizetype tail = 0;
    while (tail < n - head && tail < m - head && after[n - 1 - tail] == before[size_t(m - 1 - tail)].text) ++tail;
    QString out;
    for (qsizetype i = 0; i < n; ++i) {
        out += after[i];
        if (i + 1 == n) break;  // the last line has no end
        // An untouched line keeps its end; the original's last line, now followed by more, and the
        // edited lines take the common one.
        QString end;
        if (i < head)
            end = before[size_t(i)].end;
        else if (i >= n - tail)
            end = before[size_t(m - (n - i))].end;
        out += end.isEmpty() ? common : end;
    }
    return out;
}

}  // namespace ScriptFiles
