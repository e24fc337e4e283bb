/*
 * Collects a drag's local files in order; null data or no URLs gives an empty list, and paths
 * without a leading slash are skipped.
 */
#include "framework/DroppedFiles.h"

#include <QMimeData>
#include <QUrl>

std::vector<FolderItem> DroppedLocalFiles(const QMimeData* data) {
    std::vector<FolderItem> items;
    if (!data || !data->hasUrls()) return items;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile()) continue;
        const QByteArray path = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
        if (path.startsWith('/')) items.push_back(FolderItem::FromNativeBytes(path));
    }
    return items;
}
