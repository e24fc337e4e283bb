#include "framework/ReadablePath.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool ReadablePath::SurvivesText(const QByteArray& path) { return QFile::encodeName(QFile::decodeName(path)) == path; }

ReadablePath::ReadablePath(const FolderItem& item) {
    if (item.IsNull()) return;
    const QByteArray& bytes = item.NativePathBytes();
    if (SurvivesText(bytes)) {
        m_path = item.NativePath();
        return;
    }
    // O_NONBLOCK: a FIFO of that name must not hang the reader; it is refused below.
    const int fd = ::open(bytes.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode) || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) {
        ::close(fd);
        return;
    }
    // Reads go on as for any file: the descriptor is made blocking again.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    m_fd = fd;
    m_path = QStringLiteral("/proc/self/fd/") + QString::number(fd);
}

ReadablePath::~ReadablePath() {
    if (m_fd >= 0) ::close(m_fd);
}
