// The view's state and geometry: the properties with their setters, the scroll limits, the
// mapping between view and picture pixels, the view state record, the selection and the fit.
#include "controls/KiriImgView.h"

#include <algorithm>
#include <cmath>

#include "controls/ImgViewerStatus.h"
#include "controls/KiriImgViewDisplayCopy.h"
#include "controls/KiriImgViewScaledCache.h"
#include "foundation/Math.h"
#include "framework/Format.h"
#include "framework/Graphics.h"
#include "framework/InputState.h"

using Coodinates::sRect;

KiriImgView::KiriImgView(QWidget* parent) : QWidget(parent), m_cache(std::make_unique<KiriImgViewScaledCache>()) {
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

KiriImgView::~KiriImgView() = default;

// ---- Properties ----

void KiriImgView::SetImage(const PicturePtr& picture) {
    // The full picture arriving for its stand-in: the view already works in its pixels, so the
    // factor, the offsets and the selection stay and nothing jumps.
    const bool replacesStandIn = IsStandIn() && picture && picture->Width() == m_standInSize.width() &&
                                 picture->Height() == m_standInSize.height();
    PicturePtr standIn = replacesStandIn ? _Image : nullptr;
    m_standInSize = QSize();
    _Image = picture;
    m_prescaled = QImage();
    m_prescaledOf = 0;
    m_displayCopy.reset();
    m_displayCopyOf = 0;
    // The stand-in stays useful: reduced views draw from it instead of the whole picture.
    if (standIn) SetDisplayCopy(standIn);
    startMadeCopy();
    // Without a picture the scaled copy's buffer (up to twice the view) is not kept.
    if (!picture) m_cache->Clear();
    if (!replacesStandIn) {
        SelectNone();
        followPointerWithGuides();
    }
}

void KiriImgView::followPointerWithGuides() {
    GuideX = -1;
    GuideY = -1;
    if (!_ShowGuideAlways || !_Image) return;
    const QPoint at = mapFromGlobal(InputState::Current().PointerPosition());
    if (rect().contains(at)) UpdateGrid(at.x(), at.y());
}

void KiriImgView::SetImageStandIn(const PicturePtr& reduced, const QSize& fullSize) {
    if (!reduced || reduced->IsNull() || fullSize.isEmpty()) {
        SetImage(reduced);
        return;
    }
    m_standInSize = QSize();
    SetImage(reduced);
    m_standInSize = fullSize;
    // A stand-in is small: no copy of it.
    m_madeCopyToken.reset();
    m_madeCopy.reset();
    m_madeCopyFor = nullptr;
    m_madeCopyPending = 0;
}

QSize KiriImgView::ImageSize() const {
    if (!_Image) return QSize();
    if (!m_standInSize.isEmpty()) return m_standInSize;
    return QSize(_Image->Width(), _Image->Height());
}

double KiriImgView::imageWidth() const {
    if (!_Image) return 0.0;
    return m_standInSize.isEmpty() ? _Image->Width() : m_standInSize.width();
}

double KiriImgView::imageHeight() const {
    if (!_Image) return 0.0;
    return m_standInSize.isEmpty() ? _Image->Height() : m_standInSize.height();
}

void KiriImgView::SetPrescaled(const QImage& scaled) {
    m_prescaled = _Image ? scaled : QImage();
    m_prescaledOf = _Image ? _Image->Image().cacheKey() : 0;
}

void KiriImgView::SetDisplayCopy(const PicturePtr& copy) {
    m_displayCopy.reset();
    m_displayCopyOf = 0;
    if (!_Image || IsStandIn() || _Image->HasMask() || !copy || copy->IsNull() || copy->HasMask()) return;
    if (copy->Width() >= _Image->Width() || copy->Height() >= _Image->Height()) return;
    m_displayCopy = copy;
    m_displayCopyOf = _Image->Image().cacheKey();
}

const Picture* KiriImgView::DisplaySource() const {
    if (!_Image || IsStandIn()) return nullptr;
    const qint64 key = _Image->Image().cacheKey();
    const sRect p = pictureRect();
    const Picture* best = nullptr;
    // The smaller of the two copies that still have a pixel for every pixel shown.
    auto consider = [&](const PicturePtr& copy, qint64 of) {
        if (!copy || of != key || p.Width > copy->Width() || p.Height > copy->Height()) return;
        if (!best || copy->Width() < best->Width()) best = copy.get();
    };
    consider(m_displayCopy, m_displayCopyOf);
    consider(m_madeCopy, m_madeCopyOf);
    return best;
}

void KiriImgView::startMadeCopy() {
    // The same pixels given again (an owner showing its picture once more): the copy made or on
    // its way stays.
    if (_Image && m_madeCopyToken && _Image.get() == m_madeCopyFor && _Image->Image().cacheKey() == m_madeCopyPending)
        return;
    m_madeCopy.reset();
    m_madeCopyOf = 0;
    m_madeCopyFor = nullptr;
    m_madeCopyPending = 0;
    // A new token: an answer for an earlier picture finds its token gone.
    m_madeCopyToken = std::make_shared<int>(0);
    if (!_Image || _Image->IsNull() || _Image->HasMask()) return;
    const QSize least(std::max(width(), 1024), std::max(height(), 768));
    const QSize size = KiriImgViewDisplayCopy::CopySize(QSize(_Image->Width(), _Image->Height()), least);
    if (size.isEmpty()) return;
    const qint64 key = _Image->Image().cacheKey();
    m_madeCopyFor = _Image.get();
    m_madeCopyPending = key;
    KiriImgViewDisplayCopy::Post(m_madeCopyToken, _Image, size, [this, key](const QImage& copy) {
        if (!_Image || _Image->Image().cacheKey() != key) return;
        m_madeCopy = Picture::FromQImage(copy);
        m_madeCopyOf = key;
        // Only a paint that scales the whole picture would gain; the next paint picks it up.
    });
}

QSize KiriImgView::FittedSize(const QSize& picture, const QSize& view, double maximum) {
    if (picture.isEmpty()) return QSize();
    const double fit = std::min({maximum, double(view.width()) / picture.width(), double(view.height()) / picture.height()});
    if (!(fit > 0.0) || !std::isfinite(fit)) return QSize();
    return QSize(SaturatedInt32(picture.width() * fit), SaturatedInt32(picture.height() * fit));
}

void KiriImgView::SetScale(double scale) {
    // A factor of 0 or below has no picture size and no inverse; such a request is dropped.
    if (!(scale > 0.0) || !std::isfinite(scale) || scale == _Scale) return;
    const double f = scale / _Scale;
    _Scale = scale;
    _ScrollX = Math::BetweenInt(SaturatedInt32(f * _ScrollX), ScrollXMinimum(), ScrollXMaximum());
    _ScrollY = Math::BetweenInt(SaturatedInt32(f * _ScrollY), ScrollYMinimum(), ScrollYMaximum());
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
    followPointerWithGuides();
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
    return SaturatedInt32(std::max(0.0, (imageWidth() * _Scale - width()) / 2.0));
}

int32_t KiriImgView::ScrollYMaximum() const {
    if (!_Image) return 0;
    return SaturatedInt32(std::max(0.0, (imageHeight() * _Scale - height()) / 2.0));
}

int32_t KiriImgView::ScrollXMinimum() const { return -ScrollXMaximum(); }

int32_t KiriImgView::ScrollYMinimum() const { return -ScrollYMaximum(); }

// ---- Geometry ----

sRect KiriImgView::pictureRect() const {
    if (!_Image) return {};
    sRect p;
    p.Width = SaturatedInt32(imageWidth() * _Scale);
    p.Height = SaturatedInt32(imageHeight() * _Scale);
    p.Left = SaturatedInt32((width() - p.Width) / 2.0 - _ScrollX);
    p.Top = SaturatedInt32((height() - p.Height) / 2.0 - _ScrollY);
    return p;
}

sRect KiriImgView::ImageSourceRect() const {
    if (!_Image) return {};
    return {0, 0, int32_t(imageWidth()), int32_t(imageHeight())};
}

sRect KiriImgView::ImageArea() const {
    if (!_Image) return {};
    return Coodinates::sRectAnd({0, 0, width(), height()}, pictureRect());
}

sRect KiriImgView::ImageSourceArea() const {
    if (!_Image) return {};
    const double w = imageWidth();
    const double h = imageHeight();
    const int32_t vw = SaturatedInt32(width() / _Scale);
    const int32_t vh = SaturatedInt32(height() / _Scale);
    const sRect shown{SaturatedInt32((w - vw) / 2.0 + _ScrollX / _Scale), SaturatedInt32((h - vh) / 2.0 + _ScrollY / _Scale), vw,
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
    const double w = imageWidth();
    const double h = imageHeight();
    return {SaturatedInt32((r.Left - w / 2.0) * _Scale - _ScrollX + width() / 2.0),
            SaturatedInt32((r.Top - h / 2.0) * _Scale - _ScrollY + height() / 2.0), SaturatedInt32(r.Width * _Scale + 0.5),
            SaturatedInt32(r.Height * _Scale + 0.5)};
}

sRect KiriImgView::ToSourceRect(const sRect& r) const {
    if (!_Image) return r;
    const double w = imageWidth();
    const double h = imageHeight();
    return {SaturatedInt32((r.Left + _ScrollX - width() / 2.0) / _Scale + w / 2.0),
            SaturatedInt32((r.Top + _ScrollY - height() / 2.0) / _Scale + h / 2.0), SaturatedInt32(r.Width / _Scale + 0.5),
            SaturatedInt32(r.Height / _Scale + 0.5)};
}

sRect KiriImgView::SelSizeArea(bool widthLabel) const {
    if (SelectionRect.Width < 1 || SelectionRect.Height < 1) return {};
    const sRect v = ToViewRect(SelectionRect);
    if (widthLabel) return {SaturatedInt32(v.Left + (v.Width - 60) / 2.0), v.Top - 20 - 5, 60, 20};
    return {v.Left - 60 - 5, SaturatedInt32(v.Top + (v.Height - 20) / 2.0), 60, 20};
}

// ---- Selection ----

void KiriImgView::SelectAll() {
    if (!_Image) return;
    SelectionRect = ImageSourceRect();
    emit SelChanged();
}

void KiriImgView::SelectNone() {
    SelectionRect = {};
    emit SelChanged();
}

sRect KiriImgView::Selection() const { return SelectionRect; }

PicturePtr KiriImgView::SelectionImage() const {
    // A stand-in has not the pixels the selection names.
    if (!_Image || IsStandIn() || SelectionRect.Width < 1 || SelectionRect.Height < 1) return nullptr;
    const sRect& s = SelectionRect;
    // A picture's own pixels are opaque (transparency lives in its mask): without a mask, and with
    // the selection inside the picture, the part is a plain copy, with no blend over white and no
    // intermediate copy (a crop of a 24-megapixel picture would otherwise spend most of its time here).
    if (!_Image->HasMask() && s.Left >= 0 && s.Top >= 0 && s.Left + s.Width <= _Image->Width() &&
        s.Top + s.Height <= _Image->Height())
        return _Image->CopyRect(s.Left, s.Top, s.Width, s.Height);
    PicturePtr copy = Picture::New(s.Width, s.Height, 32);
    if (!copy) return nullptr;
    // Only the selected part is read: the same pixels as the whole picture drawn at (-left, -top).
    copy->Graphics().DrawPicture(*_Image, 0, 0, s.Width, s.Height, s.Left, s.Top, s.Width, s.Height);
    return copy;
}

// ---- Fit ----

bool KiriImgView::IsFitted(double maximum) const {
    if (!_Image) return false;
    const double fit = std::min({maximum, double(width()) / imageWidth(), double(height()) / imageHeight()});
    return fit > 0.0 && std::isfinite(fit) && _Scale == fit && _ScrollX == 0 && _ScrollY == 0;
}

void KiriImgView::SetScalAuto(double maximum) {
    if (!_Image) return;
    const double fit = std::min({maximum, double(width()) / imageWidth(), double(height()) / imageHeight()});
    // A control under 1 pixel (or a maximum of 0) gives no factor; the old one stays.
    if (fit > 0.0 && std::isfinite(fit)) _Scale = fit;
    _ScrollX = 0;
    _ScrollY = 0;
}
