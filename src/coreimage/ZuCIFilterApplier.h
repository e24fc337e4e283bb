#pragma once
// Runs an ordered chain of filters over one input picture (its mask as alpha) and renders the last
// output into a picture: the caller's target, or a new 32-bit picture of the input's size. The
// output replaces the target's pixels where it lies, its alpha becoming the target's mask, so a
// preview and a result keep the alpha alike. The preview form
// appends a scaling ZuCIAffineTransform for one render (always taken off again, also when the
// render raises) and renders on a copy of the input reduced once per applier, input and scale:
// the chain computes only the reduced pixels, its lengths and absolute points scaled to them.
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
