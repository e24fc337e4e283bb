#include "controls/KiriImgViewEdit.h"

#include "framework/Graphics.h"

using Coodinates::sRect;

KiriImgViewEdit::KiriImgViewEdit(QWidget* parent) : KiriImgView(parent) {}

KiriImgViewEdit::~KiriImgViewEdit() = default;

sRect KiriImgViewEdit::GetPreviewSourceArea() const {
    sRect area = SelectionRect;
    if (area.Width <= 0 || area.Height <= 0) area = ImageSourceRect();
    return Coodinates::sRectAnd(area, ImageSourceArea());
}

PicturePtr KiriImgViewEdit::GetPreviewSource() {
    if (!_Image) return nullptr;
    const sRect area = GetPreviewSourceArea();
    if (area.Width <= 0 || area.Height <= 0) return nullptr;
    const QImage& pixels = _Image->Image();
    const bool inside = area.Left >= 0 && area.Top >= 0 && area.Left + area.Width <= pixels.width() &&
                        area.Top + area.Height <= pixels.height();
    if (inside && !_Image->HasMask() && pixels.format() == QImage::Format_ARGB32) {
        // Opaque pixels read the same drawn over white: the preview source shares them instead of
        // copying the area (a 24-megapixel photo is 96 MB). The whole picture shares its image
        // (a writer on either side detaches); a part is a read-only view of the area's bytes that
        // keeps them alive.
        const QImage& all = pixels;
        auto shared = std::make_shared<Picture>(0, 0, false);
        if (area.Left == 0 && area.Top == 0 && area.Width == all.width() && area.Height == all.height()) {
            shared->Image() = all;
        } else {
            auto* keep = new QImage(all);
            const uchar* first = keep->constBits() + qsizetype(area.Top) * keep->bytesPerLine() + qsizetype(area.Left) * 4;
            shared->Image() = QImage(first, area.Width, area.Height, keep->bytesPerLine(), QImage::Format_ARGB32,
                                     [](void* k) { delete static_cast<QImage*>(k); }, keep);
        }
        return shared;
    }
    // With its part of the mask: a filter previews the picture's alpha as its result keeps it.
    return _Image->CopyRect(area.Left, area.Top, area.Width, area.Height);
}

PicturePtr KiriImgViewEdit::GetPreviewOut() {
    const sRect v = ToViewRect(GetPreviewSourceArea());
    m_previewImg.reset();
    if (_Image && v.Width > 0 && v.Height > 0) m_previewImg = Picture::New(v.Width, v.Height, 32);
    return m_previewImg;
}

void KiriImgViewEdit::OnPreviewUpdate(bool drawBackground) {
    m_shouldDrawPreviewBackground = drawBackground;
    Redraw();
    m_shouldDrawPreviewBackground = false;
}

void KiriImgViewEdit::OnImageUpdate(const PicturePtr& picture) {
    m_previewImg.reset();
    SetImage(picture);  // clears the selection
    Redraw();
}

void KiriImgViewEdit::OnPreviewEnd() {
    m_previewImg.reset();
    Redraw();
}

PicturePtr KiriImgViewEdit::GetImage() { return _Image; }

sRect KiriImgViewEdit::GetSelectionRect() { return SelectionRect; }

void KiriImgViewEdit::Redraw(Graphics* g) {
    if (!m_previewImg) {
        KiriImgView::Redraw(g);
        return;
    }
    if (!g) {
        // Qt paints only through a paint event: ask for the preview's rectangle alone, so a live
        // preview does not draw the picture under it again.
        if (m_shouldDrawPreviewBackground) {
            KiriImgView::Redraw(nullptr);
            return;
        }
        const sRect v = ToViewRect(GetPreviewSourceArea());
        update(v.Left, v.Top, m_previewImg->Width(), m_previewImg->Height());
        return;
    }
    KiriImgView::Redraw(g);  // the picture, the selection, the guides, then the owner's Paint
    const sRect v = ToViewRect(GetPreviewSourceArea());
    if (m_previewImg->HasMask()) {
        // A transparent preview shows over the view's background, as the result will: the picture
        // drawn under it is covered first.
        g->SetForeColor(BackgroundColor);
        g->FillRect(v.Left, v.Top, m_previewImg->Width(), m_previewImg->Height());
    }
    g->DrawPicture(*m_previewImg, v.Left, v.Top);
}
