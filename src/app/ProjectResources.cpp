#include "app/ProjectResources.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>

#include "controls/ProjectCursors.h"
#include "framework/FolderItem.h"
#include "imaging/Imaging.h"
#include "platform/DesktopLaunch.h"
#include "platform/IconTheme.h"
#include "platform/RevealInFileManager.h"
#include "settings/SpFolders.h"

namespace {

// The sizes the artwork generator writes for the icon theme.
constexpr int kAppIconSizes[] = {16, 32, 48, 64, 128, 256};

// The hicolor folder of the program's own icons: beside the shipped library's resources folder
// (the source tree), or in the installation's share/icons.
QString AppIconFolder() {
    const FolderItem library = SpFolders::ShippedLibraryFolder();
    if (library.IsNull()) return QString();
    const QDir resources(library.Parent().NativePath());
    for (const QString& candidate : {resources.filePath(QStringLiteral("icons/hicolor")),
                                     resources.filePath(QStringLiteral("../icons/hicolor"))}) {
        if (QFileInfo(candidate).isDir()) return QDir::cleanPath(candidate);
    }
    return QString();
}

QString ProjectResourceText(const std::vector<Variant>& values, size_t index) {
    return index < values.size() ? values[index].StringValue() : QString();
}

}  // namespace

namespace ProjectResources {

QString ApplicationIconFolder() { return AppIconFolder(); }

std::vector<QImage> ApplicationIconImages(const QString& folder) {
    std::vector<QImage> images;
    if (folder.isEmpty()) return images;
    for (int size : kAppIconSizes) {
        // Read through the format table, which knows a PNG by its signature without asking the
        // image plug-ins: probing the format loads every one of them, which QIcon::addFile
        // would do at start-up before the first window shows.
        Imaging::Request request;
        request.pixels = Imaging::Pixels::Straight;
        request.pooled = false;
        const FolderItem file(QStringLiteral("%1/%2x%2/apps/tavra.png").arg(folder).arg(size));
        QImage image = Imaging::Full(file, request, DecodeLimits{}).image;
        if (image.size() == QSize(size, size)) images.push_back(std::move(image));
    }
    return images;
}

QIcon ApplicationIconFrom(const std::vector<QImage>& images) {
    QIcon icon;
    for (const QImage& image : images) icon.addPixmap(QPixmap::fromImage(image));
    if (icon.isNull()) icon = IconTheme::FromTheme(QStringLiteral("tavra"));
    return icon;
}

QIcon ApplicationIcon() { return ApplicationIconFrom(ApplicationIconImages(ApplicationIconFolder())); }

QCursor HandCURS() { return ProjectCursors::HandCURS(); }
QCursor GravCURS() { return ProjectCursors::GravCURS(); }
QCursor CrossCURS() { return ProjectCursors::CrossCURS(); }

void ScrOpenTheFileUsingTheApp(const std::vector<Variant>& values) {
    DesktopLaunch::OpenFile(ProjectResourceText(values, 1), ProjectResourceText(values, 0));
}

void ScrShowinFinder(const std::vector<Variant>& values) {
    RevealInFileManager::ScrShowinFinder(ProjectResourceText(values, 0), ProjectResourceText(values, 1));
}

}  // namespace ProjectResources
