#pragma once
// What the picture filters need from the view they work on: the picture, its selection, and a
// preview cycle. A filter asks for the source (the selected part, else the whole picture) and a
// picture of the same size to draw its result into, says when that result changed, and ends the
// preview; a filter that is applied hands back the whole new picture.
//
// Main thread only. Nothing here raises.
#include "foundation/Coodinates.h"
#include "framework/Picture.h"

class KiriImgEditor {
public:
    virtual ~KiriImgEditor() = default;

    // The picture the filter draws its preview into, the size of GetPreviewSource; made on the
    // first call of a preview cycle, kept until OnPreviewEnd. nullptr without a picture.
    virtual PicturePtr GetPreviewOut() = 0;
    // A copy of the area the preview covers; nullptr without a picture.
    virtual PicturePtr GetPreviewSource() = 0;
    // The preview picture changed: show it over its area.
    virtual void OnPreviewUpdate() = 0;
    // The filter's result replaces the picture (nullptr is ignored).
    virtual void OnImageUpdate(const PicturePtr& picture) = 0;
    virtual PicturePtr GetImage() = 0;
    // In picture pixels; width or height 0 for no selection.
    virtual Coodinates::sRect GetSelectionRect() = 0;
    // Drops the preview and shows the picture as it is.
    virtual void OnPreviewEnd() = 0;

protected:
    KiriImgEditor() = default;
    KiriImgEditor(const KiriImgEditor&) = default;
    KiriImgEditor& operator=(const KiriImgEditor&) = default;
};
