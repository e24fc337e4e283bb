#include "platform/OSLib.h"

#include <QImageReader>
#include <atomic>
#include <cmath>

#include "framework/FolderItem.h"
#include "framework/DecoderWarnings.h"
#include "framework/Picture.h"
#include "framework/ReadablePath.h"
#include "platform/CFType.h"
#include "platform/CGContext.h"
#include "platform/CGImage.h"
#include "platform/CGImageRef.h"
#include "platform/exif/ImageProperties.h"

namespace OSLib {
namespace {

std::atomic<int64_t> g_pixelBudget{kDefaultPixelBudget};

// Qt's readers may decode into up to 8 bytes a pixel (16 bits a channel) before we convert.
constexpr int64_t kDecodeBytesPerPixel = 8;

// Whether the file is there to be read; the readers reach it through a ReadablePath, which keeps
// names that are not UTF-8 as their bytes.
bool readable(const FolderItem& file) { return !file.IsNull() && file.Exists(); }

int32_t orientationOfFile(const QString& path) {
    CFDictionary* properties = ImageProperties::CopyProperties(path);
    if (!properties) return 1;
    DictionaryPtr converted = CFType::CFDictionaryRefToDictionary(properties, false, false);
    OSLib::CFRelease(properties);
    const QString key = QStringLiteral("Orientation");
    if (!converted || !converted->HasKey(key)) return 1;
    const int32_t o = converted->Value(key).Int32Value();
    // Values the Exif standard does not define are read as "upright".
    return (o >= 1 && o <= 8) ? o : 1;
}

}  // namespace

void CFRelease(CFObject* object) {
    if (object) object->Release();
}

int32_t CFGetRetainCount(CFObject* object) {
    return object ? int32_t(object->RetainCount()) : 0;
}

void SetPixelBudget(int64_t pixels) { g_pixelBudget.store(std::max<int64_t>(1, pixels)); }

int64_t PixelBudget() { return g_pixelBudget.load(); }

std::shared_ptr<Picture> OpenAsPictureByCoreGraphics(const FolderItem& file) {
    if (!readable(file)) return nullptr;
    const DecoderWarnings::FileScope decoding(file);
    const ReadablePath source(file);
    const QString& path = source.Path();
    if (path.isEmpty()) return nullptr;

    QImageReader reader(path);
    reader.setAutoTransform(false);
    if (!reader.canRead()) return nullptr;
    // Refuse an oversized picture by its declared size, before anything is allocated for it.
    const int64_t budget = PixelBudget();
    const QSize declared = reader.size();
    if (declared.isValid() && int64_t(declared.width()) * declared.height() > budget) return nullptr;
    // Qt's own limit (256 MB) would refuse large photos within the budget; raise it to what the
    // budget needs, so it still stops a file whose size is only found while decoding.
    const double limitMb = std::ceil(double(budget) * kDecodeBytesPerPixel / (1024.0 * 1024.0));
    reader.setAllocationLimit(int(std::min(limitMb, double(std::numeric_limits<int>::max()))));

    QImage decoded;
    if (!reader.read(&decoded) || decoded.isNull()) return nullptr;
    if (int64_t(decoded.width()) * decoded.height() > budget) return nullptr;

    const int32_t o = orientationOfFile(path);
    const int w = decoded.width(), h = decoded.height();

    // Upright and opaque: drawing it onto a white canvas would give the same pixels, so the
    // decoded buffer becomes the picture (one large allocation instead of three).
    if (o == 1 && !decoded.hasAlphaChannel())
        return Picture::FromQImage(std::move(decoded).convertToFormat(QImage::Format_ARGB32));

    OSLib::CGImageRef image(CGImageCreateWithQImage(std::move(decoded)));
    if (!image.GetPointer()) return nullptr;
    PicturePtr canvas = o >= 5 ? Picture::New(h, w, 32) : Picture::New(w, h, 32);
    if (!canvas) return nullptr;
    {
        OSLib::CGContext context(canvas);
        context.ConcatCTM(GetCGAffinTransformForOrient(o, 1, 1, float(w), float(h)));
        context.DrawImage(image, GetCGRect(0, 0, float(w), float(h)));
    }
    return canvas;
}

DictionaryPtr GetImageSourceCopyProperties(const FolderItem& file, bool recursive) {
    if (!readable(file)) return nullptr;
    const DecoderWarnings::FileScope decoding(file);
    const ReadablePath source(file);
    const QString& path = source.Path();
    if (path.isEmpty()) return nullptr;
    CFDictionary* properties = ImageProperties::CopyProperties(path);
    if (!properties) return nullptr;
    DictionaryPtr converted = CFType::CFDictionaryRefToDictionary(properties, recursive, false);
    OSLib::CFRelease(properties);
    return converted;
}

}  // namespace OSLib
