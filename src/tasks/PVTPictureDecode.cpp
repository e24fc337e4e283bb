#include "tasks/PVTPictureDecode.h"

#include <mutex>
#include <utility>

#include "foundation/ErrMng.h"
#include "imaging/Imaging.h"
#include "imaging/PixelPool.h"
#include "platform/OSLib.h"
#include "tasks/CPicMng.h"
#include "tasks/PictureMemoryMng.h"

namespace PVTPictureDecode {
namespace {

const QString kSender = QStringLiteral("PVTPictureSource");

// The pool keeps no idle buffer beyond what the picture budget leaves beside all counted
// picture memory (one for the next decode always).
void installPoolRoom() {
    static std::once_flag once;
    std::call_once(once, [] {
        PixelPool::SetIdleRoom(
            [] { return CPicMng::GetMaxMemSizeByte() - PictureMemoryMng::GetTotalAllocatedMemoryByte(); });
    });
}

DecodeLimits limitsOf(const std::atomic<bool>* cancel) {
    DecodeLimits limits;
    limits.maxPixels = OSLib::PixelBudget();
    limits.cancel = cancel;
    return limits;
}

Status statusOf(Imaging::Status s) {
    switch (s) {
    case Imaging::Status::Ok: return Status::Ok;
    case Imaging::Status::Missing: return Status::Missing;
    case Imaging::Status::NotPicture: return Status::NotPicture;
    case Imaging::Status::OverBudget: return Status::OverBudget;
    case Imaging::Status::Damaged: return Status::Damaged;
    case Imaging::Status::NoMemory: return Status::NoMemory;
    case Imaging::Status::Canceled: return Status::Canceled;
    }
    return Status::Damaged;
}

PVTPictureSource::Header headerOf(const Imaging::HeaderInfo& h) {
    PVTPictureSource::Header out;
    out.status = statusOf(h.status);
    out.jpeg = h.format == ImageFormat::Jpeg;
    out.progressive = h.progressive;
    out.orientation = h.orientation;
    if (h.status == Imaging::Status::Ok) out.size = h.size;
    return out;
}

PicturePtr pictureOf(QImage image) {
    if (image.isNull() || image.format() != QImage::Format_ARGB32) return nullptr;
    // The decoded buffer becomes the picture's own, without a copy; the opacity found here is
    // kept, so the view does not scan the pixels again.
    auto picture = std::make_shared<Picture>(0, 0, false);
    picture->Image() = std::move(image);
    if (picture->PixelsOpaque()) return picture;
    // Transparent parts become the mask: the picture is edited and saved with them, and the
    // view draws it over white.
    QImage pixels = std::move(picture->Image());
    return Picture::FromQImage(std::move(pixels));
}

}  // namespace

PVTPictureSource::Header ReadHeader(const FolderItem& file) {
    return headerOf(Imaging::Header(file, limitsOf(nullptr)));
}

FullResult Full(const FolderItem& file, const std::atomic<bool>* cancel) {
    installPoolRoom();
    FullResult r;
    Imaging::Request request;
    // Alpha as read: the picture keeps it for editing and saving.
    request.pixels = Imaging::Pixels::Straight;
    Imaging::Decoded d = Imaging::Full(file, request, limitsOf(cancel));
    r.status = statusOf(d.status);
    // A picture cut short is no picture to edit and save over its file.
    if (r.status == Status::Ok && d.partial) r.status = Status::Damaged;
    if (r.status == Status::Ok) {
        r.picture = pictureOf(std::move(d.image));
        if (!r.picture) r.status = Status::NoMemory;
    }
    if (r.status != Status::Ok && r.status != Status::Canceled)
        ErrMng::LogError(kSender, QStringLiteral("Open %1: %2")
                                      .arg(file.NativePath(), QLatin1String(Imaging::StatusText(
                                                                  r.status == Status::Damaged ? Imaging::Status::Damaged
                                                                                              : d.status))));
    return r;
}

PVTPictureSource::ReducedPicture Reduced(const FolderItem& file, QSize fitTo) {
    installPoolRoom();
    PVTPictureSource::ReducedPicture out;
    const DecodeLimits limits = limitsOf(nullptr);
    const Imaging::HeaderInfo h = Imaging::Header(file, limits);
    const PVTPictureSource::Header header = headerOf(h);
    out.fullSize = header.size;
    out.orientation = header.orientation;
    if (header.status != Status::Ok) {
        out.status = header.status;
        return out;
    }
    // Other formats' readers decode the whole picture first: they have no reduced stage here.
    if (h.format != ImageFormat::Jpeg || !h.ownDecoder) {
        out.status = Status::Skipped;
        return out;
    }
    Imaging::Request request;
    request.box = QSize(std::max(1, fitTo.width()), std::max(1, fitTo.height()));
    request.pixels = Imaging::Pixels::OpaqueOnWhite;
    request.progressiveAtDc = true;
    const Imaging::Decoded d = Imaging::Reduced(file, request, limits);
    if (d.status == Imaging::Status::Ok && !d.image.isNull() && !d.partial) {
        out.image = d.image;
        out.status = Status::Ok;
        out.scaleDenominator = d.scaleDenominator;
        out.dcOnly = d.dcOnly;
        return out;
    }
    out.status = d.status == Imaging::Status::Ok ? Status::Damaged : statusOf(d.status);
    // A colour space the JPEG decoder leaves to Qt's reader has no reduced stage either.
    if (d.status == Imaging::Status::Ok && d.via == Imaging::Via::QtReader) out.status = Status::Skipped;
    if (d.status == Imaging::Status::NotPicture) out.status = Status::NotPicture;
    return out;
}

JpegParallel::Options ParallelOptions() { return Imaging::ParallelOptions(); }

}  // namespace PVTPictureDecode
