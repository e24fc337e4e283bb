#include "controls/KiriImgViewEdit.h"

#include "framework/Graphics.h"

using Coodinates::sRect;

KiriImgViewEdit::KiriImgViewEdit(QWidget* parent) : KiriImgView(parent) {
    // Connected first, so the preview lies under whatever overlay the owner adds.
    connect(this, &KiriImgView::Paint, this, [this](Graphics& g) { drawPreview(g); });
}

KiriImgViewEdit::~KiriImgViewEdit() = default;

sRect KiriImgViewEdit::previewArea() const {
    if (!_Image) return {};
    if (SelectionRect.Width > 0 && SelectionRect.Height > 0) return SelectionRect;
    return sRect{0, 0, _Image->Width(), _Image->Height()};
}

PicturePtr KiriImgViewEdit::GetPreviewOut() {
    if (!m_previewOut) {
        const sRect area = previewArea();
        if (area.Width < 1 || area.Height < 1) return nullptr;
        m_previewOut = Picture::New(area.Width, area.Height);
        m_previewArea = area;
    }
    return m_previewOut;
}

PicturePtr KiriImgViewEdit::GetPreviewSource() {
    if (!_Image) return nullptr;
    const sRect area = m_previewOut ? m_previewArea : previewArea();
    if (area.Width < 1 || area.Height < 1) return nullptr;
    PicturePtr copy = Picture::New(area.Width, area.Height);
    if (!copy) return nullptr;
    copy->Graphics().DrawPicture(*_Image, 0, 0, area.Width, area.Height, area.Left, area.Top, area.Width,
                                 area.Height);
    return copy;
}

void KiriImgViewEdit::OnPreviewUpdate() { Redraw(); }

void KiriImgViewEdit::OnImageUpdate(const PicturePtr& picture) {
    if (!picture) return;
    const sRect keep = SelectionRect;
    m_previewOut.reset();
    SetImage(picture);
    // A filter keeps the picture's size, so the user's selection still means the same pixels.
    if (keep.Left + keep.Width <= picture->Width() && keep.Top + keep.Height <= picture->Height())
        SelectionRect = keep;
    Redraw();
}

PicturePtr KiriImgViewEdit::GetImage() { return _Image; }

sRect KiriImgViewEdit::GetSelectionRect() { return SelectionRect; }

void KiriImgViewEdit::OnPreviewEnd() {
    m_previewOut.reset();
    Redraw();
}

void KiriImgViewEdit::drawPreview(Graphics& g) {
    if (!m_previewOut || !_Image) return;
    const sRect v = ToViewRect(m_previewArea);
    if (v.Width < 1 || v.Height < 1) return;
    g.DrawPicture(*m_previewOut, v.Left, v.Top, v.Width, v.Height, 0, 0, m_previewOut->Width(),
                  m_previewOut->Height());
}
