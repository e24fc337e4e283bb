/*
 * Hands Picture a maker of 8-bit grey pooled images.
 */
#include "imaging/ImagingInstall.h"

#include "framework/Picture.h"
#include "imaging/PixelPool.h"

namespace imaging {

QString InstallServices() {
    // Captures nothing, so it can outlive this call.
    Picture::SetLevelsMaker([](QSize size) { return PixelPool::Take(size, QImage::Format_Grayscale8); });
    return {};
}

}  // namespace imaging
