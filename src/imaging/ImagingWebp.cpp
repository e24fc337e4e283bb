// WebP through libwebp: scaled while decoding for reduced pictures (libwebp's own rescaler, so
// the whole-size picture is never made), the whole picture into a pooled buffer otherwise. The
// file is read whole (WebP keeps no scans a smaller decode could skip). Animations are left to
// Qt's reader (their first frame).
#include <webp/decode.h>

#include <algorithm>

#include "imaging/ImagingParts.h"
#include "imaging/PixelOps.h"

namespace ImagingParts {

Imaging::Decoded DecodeWebp(const Input& input, Head& head, const Imaging::HeaderInfo& header,
                            const Imaging::Request& request, const DecodeLimits& limits, bool reduced,
                            QSize storedTarget, bool* fallBack) {
    using Imaging::Status;
    Imaging::Decoded out;
    out.header = header;
    out.via = Imaging::Via::Webp;
    *fallBack = false;
    if (!head.ReadAll() || !head.Whole()) {
        out.status = Status::Missing;
        return out;
    }
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config)) {
        out.status = Status::Damaged;
        return out;
    }
    if (WebPGetFeatures(head.Data(), head.Used(), &config.input) != VP8_STATUS_OK) {
        out.status = Status::Damaged;
        return out;
    }
    if (config.input.has_animation) {
        *fallBack = true;
        return out;
    }
    if (!limits.Allows(config.input.width, config.input.height)) {
        out.status = Status::OverBudget;
        return out;
    }
    QSize size(config.input.width, config.input.height);
    if (reduced && !storedTarget.isEmpty() && storedTarget != size) {
        config.options.use_scaling = 1;
        config.options.scaled_width = storedTarget.width();
        config.options.scaled_height = storedTarget.height();
        size = storedTarget;
    }
    const bool alpha = config.input.has_alpha != 0;
    // Premultiplied straight from the decoder where that is what the caller wants.
    const bool premultiply = alpha && request.pixels == Imaging::Pixels::Premultiplied;
    const QImage::Format format =
        !alpha ? QImage::Format_RGB32 : premultiply ? QImage::Format_ARGB32_Premultiplied : QImage::Format_ARGB32;
    QImage image = (!reduced && request.pooled) ? PixelPool::Take(size, format) : QImage(size, format);
    if (image.isNull()) {
        out.status = Status::NoMemory;
        return out;
    }
    if (limits.Canceled()) {
        out.status = Status::Canceled;
        return out;
    }
    config.output.colorspace = premultiply ? MODE_bgrA : MODE_BGRA;  // QImage's byte order on little-endian
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = image.bits();
    config.output.u.RGBA.stride = int(image.bytesPerLine());
    config.output.u.RGBA.size = size_t(image.sizeInBytes());
    config.options.use_threads = 0;
    const VP8StatusCode status = WebPDecode(head.Data(), head.Used(), &config);
    WebPFreeDecBuffer(&config.output);
    if (status != VP8_STATUS_OK) {
        out.status = status == VP8_STATUS_OUT_OF_MEMORY ? Status::NoMemory : Status::Damaged;
        return out;
    }
    if (limits.Canceled()) {
        out.status = Status::Canceled;
        return out;
    }
    if (reduced && request.scaleToFit) storedTarget = size;
    out.image = Finish(std::move(image), header, request, reduced, storedTarget);
    out.status = out.image.isNull() ? Status::NoMemory : Status::Ok;
    return out;
}

}  // namespace ImagingParts
