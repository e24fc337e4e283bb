#pragma once
// A picture view that a filter setting dialog can preview in (KiriImgEditor). The preview area is
// the selection (the whole picture without one) intersected with the visible part of the picture,
// not clamped: areas that do not overlap come out empty and give no preview. The preview picture
// has the area's on-screen size and is laid over the area's current place in every drawing, on
// top of what the owner draws from the Paint signal. It keeps the size it was made with when the
// zoom, the scroll or the selection change; a new GetPreviewOut replaces it.
//
// Redraw without a context repaints only the preview's rectangle while a preview is shown (the
// picture under it stays as it is on screen), unless OnPreviewUpdate(true) asked for everything.
//
// Main thread only.
#include "controls/KiriImgEditor.h"
#include "controls/KiriImgView.h"

class KiriImgViewEdit : public KiriImgView, public KiriImgEditor {
    Q_OBJECT
public:
    explicit KiriImgViewEdit(QWidget* parent = nullptr);
    ~KiriImgViewEdit() override;

    PicturePtr GetPreviewSource() override;
    PicturePtr GetPreviewOut() override;
    void OnPreviewUpdate(bool drawBackground) override;
    void OnImageUpdate(const PicturePtr& picture) override;
    void OnPreviewEnd() override;
    PicturePtr GetImage() override;
    Coodinates::sRect GetSelectionRect() override;

    void Redraw(Graphics* g = nullptr) override;

    // The preview picture shown now; nullptr without a preview.
    const PicturePtr& PreviewImg() const { return m_previewImg; }
    bool InPreview() const { return m_previewImg != nullptr; }
    // The preview area in picture pixels (possibly empty).
    Coodinates::sRect PreviewSourceArea() const { return GetPreviewSourceArea(); }

private:
    Coodinates::sRect GetPreviewSourceArea() const;

    PicturePtr m_previewImg;
    bool m_shouldDrawPreviewBackground = false;
};
