#include "coreimage/ZuCIFilter.h"

#include <QPainter>

#include <cmath>
#include <new>

#include "coreimage/PointVector.h"
#include "coreimage/ZuCIEngine.h"
#include "coreimage/ZuCIKernels.h"
#include "framework/Exceptions.h"
#include "settings/DictionaryServices.h"

using namespace ZuCoreImage;

namespace {
const QString kFilterName = QStringLiteral("FilterName");
const QString kDisplayName = QStringLiteral("DisplayName");
constexpr double kWholePixel = 1e-3;  // a place this close to a whole pixel is on it
}  // namespace

// Blends the image over the target, with x and y as the lower left corner in y-up coordinates. In
// a target 300 high, an image 100 high at y = 20 has its top at row 300 - (20 + 100) = 180.
void DrawCIImage(const ZuCIImage& image, Picture& target, double x, double y) {
    const QImage& pixels = image.Pixels();
    if (pixels.isNull()) return;
    const Extent& e = image.GetExtent();
    const QRectF rect(x, target.Height() - (y + e.height), e.width, e.height);
    // A preview's extent is the picture's scaled by a single-precision factor: its pixels are its
    // sides rounded, and its place misses a whole pixel by far less than a thousandth of one. Drawn
    // pixel for pixel, not resampled by a painter (on every move of a slider) for that difference.
    const auto whole = [](double v) { return std::fabs(v - std::round(v)) < kWholePixel; };
    // The direct path needs pixels that match the extent one to one, a place on whole pixels and
    // one of the two 32-bit formats; everything else goes to the painter.
    if (pixels.width() == qRound(e.width) && pixels.height() == qRound(e.height) && whole(x) && whole(rect.y()) &&
        (target.Image().format() == QImage::Format_ARGB32 || target.Image().format() == QImage::Format_ARGB32_Premultiplied)) {
        // Unscaled: our own source-over on the editing pool (a painter would convert the whole
        // picture on one thread).
        ZuCoreImage::Kernels::DrawOver(pixels, target.Image(), int(std::lround(rect.x())), int(std::lround(rect.y())));
        return;
    }
    QPainter painter(&target.Image());
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(rect, pixels);
}

ZuCIImagePtr CIImageOfPicture(const Picture& picture) {
    if (picture.IsNull()) return nullptr;
    Picture& pic = const_cast<Picture&>(picture);  // Mask(false) makes nothing
    const PicturePtr mask = pic.Mask(false);
    if (!mask || mask->IsNull()) return ZuCIImage::FromPixels(picture.Image());
    const QImage& colours = picture.Image();
    if (mask->Image().size() != colours.size() || mask->Image().format() != QImage::Format_Grayscale8)
        return ZuCIImage::FromPixels(ZuCoreImage::Kernels::PremultipliedWithMask(colours, mask->Image()));
    // Held as the picture's colours and mask: colour filters change them as they are, and only a
    // kernel that mixes pixels has them premultiplied.
    const bool fourBytes = colours.format() == QImage::Format_ARGB32 || colours.format() == QImage::Format_RGB32;
    return ZuCIImage::FromStraight({fourBytes ? colours : colours.convertToFormat(QImage::Format_ARGB32), mask->Image()});
}

void PlaceCIImage(const ZuCIImage& image, Picture& target, double x, double y) {
    if (target.IsNull() || target.IsMask()) return;
    if (image.HoldsStraight() ? image.Straight().colours.isNull() : image.Pixels().isNull()) return;
    if (target.Image().format() != QImage::Format_ARGB32) target.Image() = target.Image().convertToFormat(QImage::Format_ARGB32);
    const Extent& e = image.GetExtent();
    const QRectF rect(x, target.Height() - (y + e.height), e.width, e.height);
    const auto whole = [](double v) { return std::fabs(v - std::round(v)) < kWholePixel; };
    const bool unscaled = whole(x) && whole(rect.y());
    if (unscaled && image.HoldsStraight()) {
        const StraightPixels& straight = image.Straight();
        if (straight.colours.width() == qRound(e.width) && straight.colours.height() == qRound(e.height)) {
            // A picture's colours and mask (a colour filter's output): put in as they are.
            const QPoint at(int(std::lround(rect.x())), int(std::lround(rect.y())));
            const QRect inside = QRect(QPoint(0, 0), straight.mask.size()).intersected(target.Image().rect().translated(-at));
            PicturePtr mask = target.Mask(false);
            // Transparency where the picture had none: it gets a mask.
            if ((!mask || mask->IsNull()) && !ZuCoreImage::Kernels::AllLevelsZero(straight.mask, inside)) {
                mask = target.Mask(true);
                if (!mask || mask->IsNull()) throw std::bad_alloc();
            }
            QImage* levels = mask && !mask->IsNull() ? &mask->Image() : nullptr;
            ZuCoreImage::Kernels::PlaceStraight(straight, target.Image(), levels, at.x(), at.y());
            return;
        }
    }
    const QImage& pixels = image.Pixels();
    QImage placed;  // premultiplied pixels to put in, at `at`
    QPoint at;
    if (pixels.width() == qRound(e.width) && pixels.height() == qRound(e.height) && unscaled) {
        placed = pixels;
        at = QPoint(int(std::lround(rect.x())), int(std::lround(rect.y())));
    } else {
        // Scaled: the painter replaces the covered pixels of the place's bounding box (its edges
        // mixed by coverage with what the picture holds there).
        const QRect box = rect.toAlignedRect().intersected(target.Image().rect());
        if (box.isEmpty()) return;
        const PicturePtr part = target.CopyRect(box.x(), box.y(), box.width(), box.height());
        if (!part) throw std::bad_alloc();
        placed = part->ToQImageWithAlpha().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        {
            QPainter painter(&placed);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(rect.translated(-box.topLeft()), pixels);
        }
        at = box.topLeft();
    }
    const PicturePtr mask = target.Mask(false);
    QImage* levels = mask && !mask->IsNull() ? &mask->Image() : nullptr;
    if (!ZuCoreImage::Kernels::PlaceUnpremultiplied(placed, target.Image(), levels, at.x(), at.y())) return;
    // Transparency where the picture had none: the alpha bytes just written become its mask.
    const PicturePtr made = target.Mask(true);
    if (!made || made->IsNull()) throw std::bad_alloc();
    ZuCoreImage::Kernels::SplitAlpha(target.Image(), made->Image(), QRect(at, placed.size()));
}

// In a base constructor ClassName answers the base's own name; subclasses sign again (Sign).
ZuCIFilter::ZuCIFilter() : m_settings(DictionaryServices::CreateSignedDict(*this)) {}

ZuCIFilter::~ZuCIFilter() = default;

// Replaces the whole dictionary, so a subclass signs before it stores anything.
void ZuCIFilter::Sign() { m_settings = DictionaryServices::CreateSignedDict(*this); }

void ZuCIFilter::RequireFilter() const {
    if (!m_filter) throw NilObjectException(QStringLiteral("ZuCIFilter: no filter"));
}

void ZuCIFilter::InitWithFilterName(const QString& name, const QString& displayName) {
    m_filterName = name;
    // Raises for an unknown name before anything else changes.
    std::shared_ptr<EngineFilter> f(EngineFilter::New(name));
    m_filter = std::move(f);
    m_settings->SetValue(kFilterName, name);
    m_settings->SetValue(kDisplayName, displayName);
    DisplayName = displayName;
}

const Value* ZuCIFilter::EngineValue(const QString& key) const { return m_filter ? m_filter->GetValue(key) : nullptr; }

bool ZuCIFilter::NeedsFullResolution() const { return EngineFilter::NeedsFullResolution(m_filterName); }

void ZuCIFilter::SetValueForKey(double value, const QString& key) {
    // An empty key is ignored before the filter is checked, so it does not raise even without one.
    if (key.isEmpty()) return;
    RequireFilter();
    m_filter->SetValue(key, value);
    m_settings->SetValue(key, value);
}

void ZuCIFilter::SetValueForKey(Color value, const QString& key) {
    if (key.isEmpty()) return;
    RequireFilter();
    // The engine takes channels from 0 to 1, so 51 becomes 0.2, with full alpha; the dictionary
    // keeps the original colour.
    m_filter->SetValue(key, ColorValue{value.Red / 255.0, value.Green / 255.0, value.Blue / 255.0, 1.0});
    m_settings->SetValue(key, value);
}

void ZuCIFilter::SetValueForKey(const QString& value, const QString& key) {
    if (key.isEmpty()) return;
    RequireFilter();
    m_filter->SetValue(key, value);
    m_settings->SetValue(key, value);
}

void ZuCIFilter::SetValueForKey(const RawValue& value, const QString& key) {
    RequireFilter();
    // Goes to the engine alone and so is not archived, which suits images.
    m_filter->SetValue(key, value.value);
}

void ZuCIFilter::SetValueForKey(const std::shared_ptr<PointVector>& point, const QString& key) {
    if (key.isEmpty()) return;
    if (!point) throw NilObjectException(QStringLiteral("ZuCIFilter: no point"));
    RequireFilter();
    m_filter->SetValue(key, PointVectorToCIVector(*point));
    // Stores the point itself, not the resolved position, so that a relative one can be resolved
    // again for another input.
    m_settings->SetValue(key, point);
}

// A relative point is a fraction of the input's sides: (0.5, 0.25) on 400 x 300 gives (200, 75).
// Without an input it gives 0,0 for the time being; GetOutputCIImage resolves it again.
Vector2 ZuCIFilter::PointVectorToCIVector(const PointVector& point) const {
    if (!point.IsRelative) return {point.x, point.y};
    if (!m_input) return {0, 0};
    // Products in single precision; the extent's origin is not added.
    const Extent& e = m_input->GetExtent();
    return {double(float(e.width) * point.x), double(float(e.height) * point.y)};
}

void ZuCIFilter::UpdatePointVector() {
    // Works on a copy of the keys, because SetValueForKey writes to the same dictionary inside the
    // loop.
    const std::vector<Variant> keys = m_settings->Keys();
    for (const Variant& key : keys) {
        const auto point = m_settings->Value(key).ObjectAs<PointVector>();
        if (point && point->IsRelative) SetValueForKey(point, key.StringValue());
    }
}

void ZuCIFilter::SetInputPicture(const PicturePtr& picture) {
    if (!picture || picture->IsNull()) return;
    // Goes through the overridable setter, so a composite links its chain here too.
    SetInputCIImage(CIImageOfPicture(*picture));
}

void ZuCIFilter::SetInputCIImage(const ZuCIImagePtr& image) {
    if (!image) throw NilObjectException(QStringLiteral("ZuCIFilter: no input image"));
    // Raises before m_input changes, so the engine's image and m_input stay in step.
    RequireFilter();
    m_filter->SetValue(QStringLiteral("inputImage"), image);
    m_input = image;
}

ZuCIImagePtr ZuCIFilter::GetOutputCIImage() {
    RequireFilter();
    // Has to come before OutputImage, which captures the inputs: the image may have changed since
    // the points were set.
    UpdatePointVector();
    return m_filter->OutputImage();
}

// Raised runtime errors and lack of memory end in null here, as do a missing input and an empty
// extent.
PicturePtr ZuCIFilter::GetOutputPicture() {
    try {
        const ZuCIImagePtr out = GetOutputCIImage();
        if (!out) return nullptr;
        const Extent& e = out->GetExtent();
        if (!(e.width > 0) || !(e.height > 0)) return nullptr;
        // Whole pixels by truncation, as the framework converts a single.
        PicturePtr picture = Picture::New(int(std::min(e.width, 1e6)), int(std::min(e.height, 1e6)), 32);
        if (!picture) return nullptr;
        PlotOutputAtPoint(picture, 0, 0);
        return picture;
    } catch (const RuntimeException&) {
        return nullptr;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void ZuCIFilter::PlotOutputAtPoint(const PicturePtr& target, int x, int y) {
    const ZuCIImagePtr out = GetOutputCIImage();
    if (!out || !target) return;
    const Extent& e = out->GetExtent();
    if (e.width < 1 || e.height < 1) return;
    // Adds the extent's origin to the place: x = 10 with an origin of 5 draws at 15.
    DrawCIImage(*out, *target, double(x) + e.x, double(y) + e.y);
}

QByteArray ZuCIFilter::Archive() { return DictionaryServices::Dictionary_Description(m_settings); }

void ZuCIFilter::InitWithArchive(const QByteArray& archive) {
    DictionaryPtr d;
    try {
        d = DictionaryServices::Dictionary_InitDictWithArchive(archive);
    } catch (const RuntimeException&) {
        return;  // no dictionary archive: nothing changes
    }
    if (!d || !DictionaryServices::CheckSignedDict(d, *this)) return;
    // Makes the engine filter the setters below require. It stands outside the try, so an unknown
    // filter name raises to the caller.
    InitWithFilterName(d->Value(kFilterName).StringValue(), d->Value(kDisplayName).StringValue());
    for (const Variant& key : d->Keys()) {
        const QString k = key.StringValue();
        // These two entries describe the filter and are no engine inputs; they were used above.
        if (k.isEmpty() || k.compare(kFilterName, Qt::CaseInsensitive) == 0 || k.compare(kDisplayName, Qt::CaseInsensitive) == 0)
            continue;
        const Variant v = d->Value(key);
        switch (v.VarType()) {
        case Variant::TypeColor: SetValueForKey(v.ColorValue(), k); break;
        case Variant::TypeString: SetValueForKey(v.StringValue(), k); break;
        case Variant::TypeDouble:
        // Whole numbers are passed on as doubles, the only number type the kernels' inputs are
        // read from.
        case Variant::TypeInt32: SetValueForKey(v.DoubleValue(), k); break;
        case Variant::TypeObject:
            // Points are the only stored objects taken back; others are skipped.
            if (auto point = v.ObjectAs<PointVector>()) SetValueForKey(point, k);
            break;
        default: break;
        }
    }
}
