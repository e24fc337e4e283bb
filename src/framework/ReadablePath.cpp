#include "framework/ReadablePath.h"

#include <QFile>

#include <unistd.h>

#include "framework/ReadOnlyOpen.h"

bool ReadablePath::SurvivesText(const QByteArray& path) { return QFile::encodeName(QFile::decodeName(path)) == path; }

ReadablePath::ReadablePath(const FolderItem& item) {
    if (item.IsNull()) return;
    const QByteArray& bytes = item.NativePathBytes();
    if (SurvivesText(bytes)) {
        m_path = item.NativePath();
        return;
    }
    // A FIFO of that name must not hang the reader; it is refused, as folders and sockets are.
    const int fd = ReadOnlyOpen::Open(bytes, ReadOnlyOpen::Kinds::NotFolderNorStream, true);
    if (fd < 0) return;
    m_fd = fd;
    m_path = QStringLiteral("/proc/self/fd/") + QString::number(fd);
}

ReadablePath::~ReadablePath() {
    if (m_fd >= 0) ::close(m_fd);
}
