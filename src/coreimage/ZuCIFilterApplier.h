#pragma once
// Runs an ordered chain of filters over one input picture (its mask as alpha) and renders the last
// output into a picture: the caller's target, or a new 32-bit picture of the input's size. The
// output replaces the target's pixels where it lies, its alpha becoming the target's mask, so a
// preview and a result keep the alpha alike. The preview form
// appends a scaling ZuCIAffineTransform for one render (always taken off again, also when the
// render raises) and renders on a copy of the input reduced once per applier, input and scale:
// the chain computes only the reduced pixels, its lengths and absolute points scaled to them.
// That render is the result reduced unless a filter of the chain hangs on detail the reduced input
// has lost (PreviewNeedsFullSize: ZuCIFilter::NeedsFullResolution); the settled preview of such a
// chain renders it over the full input and reduces the output (FullSizePreviewImage, an engine
// image any thread may render, or ExecuteSettledPreview here and now), so that it equals the
// result reduced at every zoom.
//
// Ownership: holds the caller's filter objects themselves; changes made on them show at the next
// render with update true. Threads: one thread at a time per applier (a dialog's on the main
// thread, a step's on its worker); renders spread over the editing pool.
// Failure: no input or an empty chain answers null and draws nothing; a filter without output
// raises NilObjectException to the caller; SetInputPicture(null) raises NilObjectException.
#include <memory>
#include <vector>

#include "coreimage/ZuCIFilter.h"

class ZuCIFilterApplier {
public:
    ZuCIFilterApplier();
    // Null elements of the filters are left out; a null picture leaves the applier without input.
    ZuCIFilterApplier(const PicturePtr& picture, const std::vector<ZuCIFilterPtr>* filters);
    ZuCIFilterApplier(const PicturePtr& picture, const ZuCIFilterPtr& filter);

    // The live chain.
    std::vector<ZuCIFilterPtr>& Filters() { return m_filters; }
    void SetInputPicture(const PicturePtr& picture);
    PicturePtr ExecuteFilter(const PicturePtr& target, bool update);
    // A new picture of the input's size: the output in place of a copy of `under` (null: white)
    // where it lies. An output that covers it opaquely becomes the picture itself, uncopied; one
    // that covers it with alpha becomes its colours and mask.
    PicturePtr ExecuteFilterOver(const PicturePtr& under, bool update);
    // The preview form: the output scaled by `scale` about the lower-left corner.
    PicturePtr ExecuteFilter(float scale, const PicturePtr& target, bool update);
    // Whether the preview form's render at `scale` differs from the result reduced by it: a filter
    // of the chain needs the full input's detail, and the scale reduces.
    bool PreviewNeedsFullSize(float scale) const;
    // The settled preview of a chain that needs the full size: the chain over the full input with
    // the filters' settings of this moment, its output reduced by `scale` about the lower-left
    // corner, as an engine image (rendered by whoever first asks for its pixels, on any thread;
    // place it with PlacePreview). Null without input or filters; raises as ExecuteFilter does.
    ZuCoreImage::ZuCIImagePtr FullSizePreviewImage(float scale);
    // The settled preview into the target now: the preview form where it equals the result
    // reduced, else FullSizePreviewImage placed.
    PicturePtr ExecuteSettledPreview(float scale, const PicturePtr& target);
    // Puts an engine image in place of the target's pixels at its own place (PlaceCIImage; null
    // for no image or target, else the target).
    static PicturePtr PlacePreview(const ZuCoreImage::ZuCIImagePtr& image, const PicturePtr& target);

protected:
    ZuCoreImage::ZuCIImagePtr UpdateFilterChain();
    ZuCIFilterPtr UpdatePreviewFilter(float scale);

private:
    std::vector<ZuCIFilterPtr> m_filters;
    ZuCoreImage::ZuCIImagePtr m_inImg;
    // The reduced input of the preview form and the scale it was made for.
    ZuCoreImage::ZuCIImagePtr m_reduced;
    float m_reducedScale = 0;
    bool m_previewing = false;
};
