#include "platform/ColorProfile.h"

namespace ColorProfile {

QColorSpace RgbSpace(const QByteArray& icc) {
    // The header's colour space field (bytes 16 to 19) says what the profile's pixels are.
    if (icc.size() < 128 || icc.mid(16, 4) != "RGB ") return QColorSpace();
    QColorSpace space = QColorSpace::fromIccProfile(icc);
    return space.isValid() ? space : QColorSpace();
}

bool NeedsConversion(const QByteArray& icc) {
    const QColorSpace space = RgbSpace(icc);
    return space.isValid() && space != QColorSpace(QColorSpace::SRgb);
}

QImage ToSrgb(const QImage& image, const QByteArray& icc) {
    if (image.isNull() || !NeedsConversion(icc)) return image;
    QImage tagged = image;
    tagged.setColorSpace(RgbSpace(icc));
    QImage converted = tagged.convertedToColorSpace(QColorSpace(QColorSpace::SRgb));
    if (converted.isNull()) return image;
    // The pixels now are sRGB: the writers see no profile on them.
    converted.setColorSpace(QColorSpace());
    return converted;
}

}  // namespace ColorProfile
