#include "picedit/PicEditServices.h"

#include <QPainter>

#include <cstring>

#include "tasks/MPicMng.h"

namespace PicEditServices {

PicturePtr CopyPicture(const PicturePtr& source) {
    if (!source || source->IsNull()) return nullptr;
    PicturePtr copy = MPicMng::NewMPicture(source->Width(), source->Height(), 32);
    if (!copy || copy->IsNull()) return nullptr;
    if (!source->HasMask() && source->Image().format() == copy->Image().format()) {
        // Opaque 32-bit pixels: drawing them over the white picture gives the same bytes.
        QImage& target = copy->Image();
        const QImage& from = source->Image();
        const qsizetype rowBytes = qsizetype(from.width()) * 4;
        for (int y = 0; y < from.height(); ++y) std::memcpy(target.scanLine(y), from.constScanLine(y), size_t(rowBytes));
        return copy;
    }
    QPainter painter(&copy->Image());
    painter.drawImage(0, 0, source->ToQImageWithAlpha());
    return copy;
}

}  // namespace PicEditServices
