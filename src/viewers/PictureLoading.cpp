/*
 * Wraps TOpenImage as a plain task; Fitted casts back to it, so a null or foreign task yields a
 * null image.
 */
#include "viewers/PictureLoading.h"

#include "picedit/TOpenImage.h"

namespace PictureLoading {

TaskPtr NewLoader(const FolderItem& file, const QSize& fitTo) { return std::make_shared<TOpenImage>(file, fitTo); }

QImage Fitted(const TaskPtr& loader) {
    const auto open = std::dynamic_pointer_cast<TOpenImage>(loader);
    return open ? open->Fitted() : QImage();
}

}  // namespace PictureLoading
