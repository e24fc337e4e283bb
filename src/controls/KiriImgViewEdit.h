#pragma once
// A picture view the picture filters can edit (KiriImgEditor): while a preview is running, the
// preview picture is drawn over the area it stands for (the selection, else the whole picture),
// before any overlay that the owner draws from the Paint signal. Without a preview it draws as
// the plain view.
//
// Main thread only.
#include "controls/KiriImgView.h"
#include "controls/KiriImgEditor.h"

class KiriImgViewEdit : public KiriImgView, public KiriImgEditor {
    Q_OBJECT
public:
    explicit KiriImgViewEdit(QWidget* parent = nullptr);
    ~KiriImgViewEdit() override;

    PicturePtr GetPreviewOut() override;
    PicturePtr GetPreviewSource() override;
    void OnPreviewUpdate() override;
    void OnImageUpdate(const PicturePtr& picture) override;
    PicturePtr GetImage() override;
    Coodinates::sRect GetSelectionRect() override;
    void OnPreviewEnd() override;

    bool InPreview() const { return m_previewOut != nullptr; }

private:
    // The picture area the preview stands for: the selection when there is one, else all of it.
    Coodinates::sRect previewArea() const;
    void drawPreview(Graphics& g);

    PicturePtr m_previewOut;
    Coodinates::sRect m_previewArea;
};
