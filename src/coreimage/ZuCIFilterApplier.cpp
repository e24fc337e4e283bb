#include "coreimage/ZuCIFilterApplier.h"

#include <cmath>

#include "coreimage/ZuCIFilters.h"
#include "coreimage/ZuCIKernelSupport.h"
#include "coreimage/ZuCIKernels.h"
#include "framework/Exceptions.h"

using namespace ZuCoreImage;

ZuCIFilterApplier::ZuCIFilterApplier() = default;

ZuCIFilterApplier::ZuCIFilterApplier(const PicturePtr& picture, const std::vector<ZuCIFilterPtr>* filters) {
    if (picture) SetInputPicture(picture);
    if (filters)
        for (const auto& f : *filters)
            if (f) m_filters.push_back(f);
    UpdateFilterChain();
}

ZuCIFilterApplier::ZuCIFilterApplier(const PicturePtr& picture, const ZuCIFilterPtr& filter) {
    const std::vector<ZuCIFilterPtr> one{filter};
    if (picture) SetInputPicture(picture);
    for (const auto& f : one)
        if (f) m_filters.push_back(f);
    UpdateFilterChain();
}

void ZuCIFilterApplier::SetInputPicture(const PicturePtr& picture) {
    if (!picture || picture->IsNull()) throw NilObjectException(QStringLiteral("ZuCIFilterApplier: no picture"));
    m_inImg = CIImageOfPicture(*picture);
    m_reduced.reset();
    UpdateFilterChain();
}

ZuCIImagePtr ZuCIFilterApplier::UpdateFilterChain() {
    if (!m_inImg || m_filters.empty()) return nullptr;
    ZuCIImagePtr input = m_inImg;
    if (m_previewing && m_reduced) input = m_reduced;
    m_filters.front()->SetInputCIImage(input);
    for (size_t i = 1; i < m_filters.size(); ++i) m_filters[i]->SetInputCIImage(m_filters[i - 1]->GetOutputCIImage());
    return m_filters.back()->GetOutputCIImage();
}

PicturePtr ZuCIFilterApplier::ExecuteFilterOver(const PicturePtr& under, bool update) {
    if (update) UpdateFilterChain();
    if (!m_inImg || m_filters.empty()) return nullptr;
    ZuCIImagePtr out = m_filters.back()->GetOutputCIImage();
    if (!out) throw NilObjectException(QStringLiteral("ZuCIFilterApplier: the last filter gave no output"));
    const Extent& inRect = m_inImg->GetExtent();
    const Extent outRect = out->GetExtent();
    const int w = int(inRect.width), h = int(inRect.height);
    if (outRect.x == 0 && outRect.y == 0 && out->PixelWidth() == w && out->PixelHeight() == h && out->HoldsStraight()) {
        // A colour filter's output on a picture with a mask: its colours (white where clear) and
        // the mask as they are. The input's own colours passed through are not white where clear:
        // they take the road below.
        const StraightPixels& straight = out->Straight();
        if (straight.colours.isNull()) return nullptr;
        const bool made = !m_inImg->HoldsStraight() || m_inImg->Straight().colours.cacheKey() != straight.colours.cacheKey();
        if (made && straight.colours.size() == QSize(w, h)) {
            auto picture = std::make_shared<Picture>(0, 0, false);
            picture->Image() = straight.colours;
            // An opaque output leaves no mask, as from premultiplied pixels.
            if (!Kernels::AllLevelsZero(straight.mask, straight.mask.rect())) picture->SetMaskLevels(straight.mask);
            return picture;
        }
    }
    if (outRect.x == 0 && outRect.y == 0 && out->PixelWidth() == w && out->PixelHeight() == h) {
        // The usual whole-picture render: no white picture to fill and draw over when the output
        // covers it. Opaque ARGB32 is what a picture holds: adopted as FromQImage would, without
        // its second look at every pixel on one thread. With alpha (the input's, or the
        // filter's) the output becomes the picture's colours and its alpha the mask.
        StraightPixels placed = ZuCIImage::TakePlaced(std::move(out));
        if (placed.colours.isNull()) return nullptr;
        auto picture = std::make_shared<Picture>(0, 0, false);
        picture->Image() = std::move(placed.colours);
        if (placed.mask.isNull()) return picture;
        picture->SetMaskLevels(std::move(placed.mask));
        return picture->HasMask() ? picture : nullptr;
    }
    // The output in place of the picture's pixels where it lies, the copy of `under` elsewhere.
    PicturePtr dest = under ? under->Clone() : Picture::New(w, h, 32);
    if (!dest) return nullptr;
    PlaceCIImage(*out, *dest, outRect.x, outRect.y);
    return dest;
}

PicturePtr ZuCIFilterApplier::ExecuteFilter(const PicturePtr& target, bool update) {
    if (!target) return ExecuteFilterOver(nullptr, update);
    if (update) UpdateFilterChain();
    if (!m_inImg || m_filters.empty()) return nullptr;
    const ZuCIImagePtr out = m_filters.back()->GetOutputCIImage();
    if (!out) throw NilObjectException(QStringLiteral("ZuCIFilterApplier: the last filter gave no output"));
    const Extent& inRect = m_inImg->GetExtent();
    PicturePtr dest = target;
    if (!dest) {
        dest = Picture::New(int(inRect.width), int(inRect.height), 32);
        if (!dest) return nullptr;
    }
    return PlacePreview(out, dest);
}

ZuCIFilterPtr ZuCIFilterApplier::UpdatePreviewFilter(float scale) {
    auto f = std::make_shared<ZuCIAffineTransform>();
    f->inputTransform(double(scale));
    return f;
}

PicturePtr ZuCIFilterApplier::ExecuteFilter(float scale, const PicturePtr& target, bool update) {
    const ZuCIFilterPtr f = UpdatePreviewFilter(scale);
    // The reduced input is made once for this input and scale; the chain then renders only its
    // pixels, and the scaling filter at the end passes them through.
    if (m_inImg && std::isfinite(scale) && scale > 0 && scale < 1) {
        if (!m_reduced || m_reducedScale != scale) {
            const Extent& e = m_inImg->GetExtent();
            const int w = PixelSide(e.width, scale), h = PixelSide(e.height, scale);
            const QImage small = Kernels::Resample(m_inImg->Pixels(), w, h);
            m_reduced = ZuCIImage::FromRecipe(e, double(w) / e.width, [small] { return small; });
            m_reducedScale = scale;
        }
        m_previewing = true;
    }
    m_filters.push_back(f);
    struct Restore {
        ZuCIFilterApplier& a;
        ~Restore() {
            // Always off the chain again: a scaling filter left behind would scale every later
            // preview twice.
            a.m_filters.pop_back();
            a.m_previewing = false;
        }
    } restore{*this};
    return ExecuteFilter(target, update);
}

bool ZuCIFilterApplier::PreviewNeedsFullSize(float scale) const {
    if (!m_inImg || !std::isfinite(scale) || scale <= 0 || scale >= 1) return false;
    for (const auto& f : m_filters)
        if (f->NeedsFullResolution()) return true;
    return false;
}

ZuCIImagePtr ZuCIFilterApplier::FullSizePreviewImage(float scale) {
    if (!m_inImg || m_filters.empty()) return nullptr;
    // The chain over the full input (the preview form's reduced input is set only while it runs).
    const ZuCIImagePtr out = UpdateFilterChain();
    if (!out) throw NilObjectException(QStringLiteral("ZuCIFilterApplier: the last filter gave no output"));
    const ZuCIFilterPtr f = UpdatePreviewFilter(scale);
    f->SetInputCIImage(out);
    return f->GetOutputCIImage();
}

PicturePtr ZuCIFilterApplier::ExecuteSettledPreview(float scale, const PicturePtr& target) {
    if (!PreviewNeedsFullSize(scale)) return ExecuteFilter(scale, target, true);
    const ZuCIImagePtr image = FullSizePreviewImage(scale);
    if (!image) return nullptr;
    PicturePtr dest = target;
    if (!dest) {
        dest = Picture::New(PixelSide(image->GetExtent().width, 1.0), PixelSide(image->GetExtent().height, 1.0), 32);
        if (!dest) return nullptr;
    }
    return PlacePreview(image, dest);
}

PicturePtr ZuCIFilterApplier::PlacePreview(const ZuCIImagePtr& image, const PicturePtr& target) {
    if (!image || !target) return nullptr;
    const Extent& e = image->GetExtent();
    PlaceCIImage(*image, *target, e.x, e.y);
    return target;
}
