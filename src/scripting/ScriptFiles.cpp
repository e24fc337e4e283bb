#include "scripting/ScriptFiles.h"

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
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0) break;
            bytes.append(buffer, n);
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

}  // namespace ScriptFiles
