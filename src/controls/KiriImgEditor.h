#pragma once
// What a picture-editing step and a filter setting dialog need from the view a picture is shown
// in: the picture, its selection, and a live preview cycle. The preview covers the selection (the
// whole picture without one) clipped to the part that is visible; its source is a copy of that
// part at actual size, its output a picture of the size the part takes on screen, into which the
// dialog renders.
//
// Calling order: GetPreviewSource and GetPreviewOut once before the dialog opens, OnPreviewUpdate
// after each rendering, OnPreviewEnd when the dialog has been answered.
//
// Main thread only. Nothing here raises; a missing picture or an empty area gives nullptr.
#include "foundation/Coodinates.h"
#include "framework/Picture.h"

class KiriImgEditor {
public:
    virtual ~KiriImgEditor() = default;

    // A new empty 32-bit picture of the preview area's on-screen size, kept as the shown preview
    // (any earlier one is dropped); nullptr, and no preview, when that size is empty.
    virtual PicturePtr GetPreviewOut() = 0;
    // A new copy of the preview area at actual size, with its part of the mask; nullptr without a
    // picture or area.
    virtual PicturePtr GetPreviewSource() = 0;
    // The preview picture was rendered again: shows it; drawBackground asks for the picture under
    // it to be drawn again too.
    virtual void OnPreviewUpdate(bool drawBackground) = 0;
    // Replaces the shown picture; drops the preview and the selection.
    virtual void OnImageUpdate(const PicturePtr& picture) = 0;
    virtual PicturePtr GetImage() = 0;
    // In picture pixels, unchanged; a width or height below 1 means no selection.
    virtual Coodinates::sRect GetSelectionRect() = 0;
    // Drops the preview and shows the plain picture again.
    virtual void OnPreviewEnd() = 0;

protected:
    KiriImgEditor() = default;
    KiriImgEditor(const KiriImgEditor&) = default;
    KiriImgEditor& operator=(const KiriImgEditor&) = default;
};
