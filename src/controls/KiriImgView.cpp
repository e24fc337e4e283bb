// The view's state and geometry: the properties with their setters, the scroll limits, the
// mapping between view and picture pixels, the view state record, the selection and the fit.
#include "controls/KiriImgView.h"

#include <algorithm>
#include <cmath>

#include "controls/ImgViewerStatus.h"
#include "controls/KiriImgViewScaledCache.h"
#include "foundation/Math.h"
#include "framework/Graphics.h"

using Coodinates::sRect;

namespace {
// The framework's Double to Int32 conversion: truncation toward zero, saturated so that a huge
// factor cannot overflow.
int32_t imgViewInt(double v) {
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return Math::INTMAX();
    if (v <= -2147483648.0) return Math::INTMIN();
    return int32_t(v);
}
}  // namespace

KiriImgView::KiriImgView(QWidget* parent) : QWidget(parent), m_cache(std::make_unique<KiriImgViewScaledCache>()) {
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

KiriImgView::~KiriImgView() = default;

// ---- Properties ----

void KiriImgView::SetImage(const PicturePtr& picture) {
    _Image = picture;
    m_prescaled = QImage();
    m_prescaledOf = 0;
    // Without a picture the scaled copy's buffer (up to twice the view) is not kept.
    if (!picture) m_cache->Clear();
    SelectNone();
}

void KiriImgView::SetPrescaled(const QImage& scaled) {
    m_prescaled = _Image ? scaled : QImage();
    m_prescaledOf = _Image ? _Image->Image().cacheKey() : 0;
}

QSize KiriImgView::FittedSize(const QSize& picture, const QSize& view, double maximum) {
    if (picture.isEmpty()) return QSize();
    const double fit = std::min({maximum, double(view.width()) / picture.width(), double(view.height()) / picture.height()});
    if (!(fit > 0.0) || !std::isfinite(fit)) return QSize();
    return QSize(imgViewInt(picture.width() * fit), imgViewInt(picture.height() * fit));
}

void KiriImgView::SetScale(double scale) {
    // A factor of 0 or below has no picture size and no inverse; such a request is dropped.
    if (!(scale > 0.0) || !std::isfinite(scale) || scale == _Scale) return;
    const double f = scale / _Scale;
    _Scale = scale;
    _ScrollX = Math::BetweenInt(imgViewInt(f * _ScrollX), ScrollXMinimum(), ScrollXMaximum());
    _ScrollY = Math::BetweenInt(imgViewInt(f * _ScrollY), ScrollYMinimum(), ScrollYMaximum());
}

void KiriImgView::SetScrollX(int32_t value) { _ScrollX = Math::Between(value, ScrollXMinimum(), ScrollXMaximum()); }

void KiriImgView::SetScrollY(int32_t value) { _ScrollY = Math::Between(value, ScrollYMinimum(), ScrollYMaximum()); }

std::shared_ptr<ImgViewerStatus> KiriImgView::Status() {
    if (!_Status) _Status = std::make_shared<ImgViewerStatus>();
    _Status->ScrollX = _ScrollX;
    _Status->ScrollY = _ScrollY;
    _Status->Scale = _Scale;
    _Status->SelectionRect = SelectionRect;
    return _Status;
}

void KiriImgView::SetStatus(const std::shared_ptr<ImgViewerStatus>& status) {
    if (!status) return;
    _Status = status;
    SelectionRect = status->SelectionRect;
    _ScrollX = status->ScrollX;
    _ScrollY = status->ScrollY;
    // A record without a usable factor asks for a fit; the old factor stays should the fit be
    // impossible (no picture, or a control under 1 pixel).
    const bool usable = status->Scale > 0.0 && std::isfinite(status->Scale);
    if (usable) _Scale = status->Scale;
    if (!usable) SetScalAuto(1.0);
}

void KiriImgView::SetShowGuideAlways(bool on) {
    _ShowGuideAlways = on;
    if (!on) {
        GuideX = -1;
        GuideY = -1;
    }
}

// ---- Scroll limits ----

int32_t KiriImgView::ScrollXMaximum() const {
    if (!_Image) return 0;
    return imgViewInt(std::max(0.0, (_Image->Width() * _Scale - width()) / 2.0));
}

int32_t KiriImgView::ScrollYMaximum() const {
    if (!_Image) return 0;
    return imgViewInt(std::max(0.0, (_Image->Height() * _Scale - height()) / 2.0));
}

int32_t KiriImgView::ScrollXMinimum() const { return -ScrollXMaximum(); }

int32_t KiriImgView::ScrollYMinimum() const { return -ScrollYMaximum(); }

// ---- Geometry ----

sRect KiriImgView::pictureRect() const {
    if (!_Image) return {};
    sRect p;
    p.Width = imgViewInt(_Image->Width() * _Scale);
    p.Height = imgViewInt(_Image->Height() * _Scale);
    p.Left = imgViewInt((width() - p.Width) / 2.0 - _ScrollX);
    p.Top = imgViewInt((height() - p.Height) / 2.0 - _ScrollY);
    return p;
}

sRect KiriImgView::ImageSourceRect() const {
    if (!_Image) return {};
    return {0, 0, _Image->Width(), _Image->Height()};
}

sRect KiriImgView::ImageArea() const {
    if (!_Image) return {};
    return Coodinates::sRectAnd({0, 0, width(), height()}, pictureRect());
}

sRect KiriImgView::ImageSourceArea() const {
    if (!_Image) return {};
    const double w = _Image->Width();
    const double h = _Image->Height();
    const int32_t vw = imgViewInt(width() / _Scale);
    const int32_t vh = imgViewInt(height() / _Scale);
    const sRect shown{imgViewInt((w - vw) / 2.0 + _ScrollX / _Scale), imgViewInt((h - vh) / 2.0 + _ScrollY / _Scale), vw,
                      vh};
    return Coodinates::sRectAnd(shown, ImageSourceRect());
}

std::vector<sRect> KiriImgView::BackgroundArea() const {
    const sRect view{0, 0, width(), height()};
    if (!_Image) return {view};
    return Coodinates::sRectSub(view, pictureRect());
}

sRect KiriImgView::ToViewRect(const sRect& r) const {
    if (!_Image) return r;
    const double w = _Image->Width();
    const double h = _Image->Height();
    return {imgViewInt((r.Left - w / 2.0) * _Scale - _ScrollX + width() / 2.0),
            imgViewInt((r.Top - h / 2.0) * _Scale - _ScrollY + height() / 2.0), imgViewInt(r.Width * _Scale + 0.5),
            imgViewInt(r.Height * _Scale + 0.5)};
}

sRect KiriImgView::ToSourceRect(const sRect& r) const {
    if (!_Image) return r;
    const double w = _Image->Width();
    const double h = _Image->Height();
    return {imgViewInt((r.Left + _ScrollX - width() / 2.0) / _Scale + w / 2.0),
            imgViewInt((r.Top + _ScrollY - height() / 2.0) / _Scale + h / 2.0), imgViewInt(r.Width / _Scale + 0.5),
            imgViewInt(r.Height / _Scale + 0.5)};
}

sRect KiriImgView::SelSizeArea(bool widthLabel) const {
    if (SelectionRect.Width < 1 || SelectionRect.Height < 1) return {};
    const sRect v = ToViewRect(SelectionRect);
    if (widthLabel) return {imgViewInt(v.Left + (v.Width - 60) / 2.0), v.Top - 20 - 5, 60, 20};
    return {v.Left - 60 - 5, imgViewInt(v.Top + (v.Height - 20) / 2.0), 60, 20};
}

// ---- Selection ----

void KiriImgView::SelectAll() {
    if (!_Image) return;
    SelectionRect = {0, 0, _Image->Width(), _Image->Height()};
    emit SelChanged();
}

void KiriImgView::SelectNone() {
    SelectionRect = {};
    emit SelChanged();
}

sRect KiriImgView::Selection() const { return SelectionRect; }

PicturePtr KiriImgView::SelectionImage() const {
    if (!_Image || SelectionRect.Width < 1 || SelectionRect.Height < 1) return nullptr;
    const sRect& s = SelectionRect;
    PicturePtr copy = Picture::New(s.Width, s.Height, 32);
    if (!copy) return nullptr;
    // Only the selected part is read: the same pixels as the whole picture drawn at (-left, -top).
    copy->Graphics().DrawPicture(*_Image, 0, 0, s.Width, s.Height, s.Left, s.Top, s.Width, s.Height);
    return copy;
}

// ---- Fit ----

void KiriImgView::SetScalAuto(double maximum) {
    if (!_Image) return;
    const double fit = std::min({maximum, double(width()) / _Image->Width(), double(height()) / _Image->Height()});
    // A control under 1 pixel (or a maximum of 0) gives no factor; the old one stays.
    if (fit > 0.0 && std::isfinite(fit)) _Scale = fit;
    _ScrollX = 0;
    _ScrollY = 0;
}
