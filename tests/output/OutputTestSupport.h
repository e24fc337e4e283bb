#pragma once
// What the output tests share: picture files of chosen sizes and colours, a folder that refuses
// writing (a read-only tmpfs when the tests run as root, who may write anywhere else) and a small
// tmpfs that fills up.
#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QString>

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include "framework/FolderItem.h"
#include "support/Sandbox.h"
#include "support/ToolRun.h"

namespace outputtest {

// Under xvfb-run with the xcb platform and TAVRA_SCREENS_DIR set, the whole screen is saved there
// under the name (imagemagick's import); otherwise nothing happens.
inline QString ScreensDir() { return QString::fromLocal8Bit(qgetenv("TAVRA_SCREENS_DIR")); }
inline void ScreenShot(const QString& name) {
    if (ScreensDir().isEmpty()) return;
    for (int i = 0; i < 30; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QProcess::execute(QStringLiteral("import"),
                      {QStringLiteral("-window"), QStringLiteral("root"), ScreensDir() + QLatin1Char('/') + name});
}

inline QByteArray Encoded(const QImage& image, const char* format, int quality = 90) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format, quality));
    return bytes;
}

// Pages of a PDF file as pdfinfo counts them; -1 when it cannot be read.
inline int PdfPages(const QString& path) {
    const ToolResult info = RunTool(QStringLiteral("pdfinfo"), {path}, 30000);
    if (info.exitCode != 0) return -1;
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(QString::fromUtf8(info.output));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

inline QImage Solid(int w, int h, QColor colour) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// A tmpfs mounted over a folder of the sandbox for the scope: read-only, or writable with a size
// so small that a picture fills it. Mounted only as root (Mounted() false otherwise).
class ScopedTmpfs {
public:
    ScopedTmpfs(const Sandbox& box, const QString& relative, bool readOnly, const char* size = "size=64k")
        : m_path(box.PathBytes(relative)) {
        box.MakeFolder(relative);
        if (::geteuid() != 0) {
            // Anyone but root is refused by the folder's permissions.
            m_chmodded = readOnly && ::chmod(m_path.constData(), 0555) == 0;
            return;
        }
        const QByteArray options = QByteArray(size) + ",mode=0755";
        m_mounted = ::mount("tavra-test", m_path.constData(), "tmpfs", readOnly ? MS_RDONLY : 0, options.constData()) == 0;
    }
    ~ScopedTmpfs() {
        if (m_mounted) ::umount2(m_path.constData(), MNT_DETACH);
        if (m_chmodded) ::chmod(m_path.constData(), 0755);
    }
    ScopedTmpfs(const ScopedTmpfs&) = delete;
    ScopedTmpfs& operator=(const ScopedTmpfs&) = delete;
    bool Mounted() const { return m_mounted || m_chmodded; }
    FolderItem Folder() const { return FolderItem::FromNativeBytes(m_path); }

private:
    QByteArray m_path;
    bool m_mounted = false;
    bool m_chmodded = false;
};

}  // namespace outputtest
