/*
 * Paints a scroll bar from kept pictures when that is possible and through QScrollBar otherwise.
 * Each paint asks CanCopy first, then compares the current Look with the one the pictures were
 * drawn for and has Drawn renew those that no longer fit. The groove and buttons cover the whole
 * bar and share one Look; the handle has its own, because it is also renewed when its cut changes.
 * The mouse handlers keep the pressed flag that CanCopy reads.
 */
#include "controls/CachedScrollBar.h"

#include <QMouseEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionSlider>

#include "framework/Graphics.h"

namespace {
// The style's handle reaches past its rectangle by the antialiased edge of its outline.
constexpr int kHandleMargin = 2;
}  // namespace

CachedScrollBar::CachedScrollBar(Qt::Orientation orientation, QWidget* parent) : QScrollBar(orientation, parent) {}

CachedScrollBar::CachedScrollBar(QWidget* parent) : QScrollBar(parent) {}

bool CachedScrollBar::CanCopy() const {
    // The application's style is a proxy over the platform's (it reads standard icons itself):
    // the bar is drawn by the style under it, which has the name.
    const QStyle* drawing = style();
    if (const auto* proxy = qobject_cast<const QProxyStyle*>(drawing); proxy && proxy->baseStyle())
        drawing = proxy->baseStyle();
    // m_buttonDown also covers presses on the arrows and the groove, during which isSliderDown()
    // stays false.
    return !m_buttonDown && !isSliderDown() && !underMouse() &&
           drawing->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0;
}

CachedScrollBar::Look CachedScrollBar::LookOf(const QStyleOptionSlider& option) const {
    Look look;
    look.size = size();
    look.ratio = devicePixelRatioF();
    look.state = int(option.state);
    look.direction = option.direction;
    look.palette = option.palette.cacheKey();
    look.style = style();
    // Only reaching an end counts, not the value: in a range of 0 to 100, going from 40 to 50
    // keeps the look, going to 100 changes it.
    look.atMinimum = option.sliderPosition <= option.minimum;
    look.atMaximum = option.sliderPosition >= option.maximum;
    return look;
}

QImage CachedScrollBar::Drawn(const QStyleOptionSlider& option, QStyle::SubControls parts, const QRect& area) {
    const qreal ratio = devicePixelRatioF();
    // The picture is in device pixels: an area of 16 x 300 at ratio 1.5 needs 24 x 450.
    QImage image((QSizeF(area.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QStyleOptionSlider drawn(option);
    drawn.subControls = parts;
    QPainter painter(&image);
    // The style draws in widget coordinates, so the area's corner is shifted to the picture's
    // origin.
    painter.translate(-area.topLeft());
    style()->drawComplexControl(QStyle::CC_ScrollBar, &drawn, &painter, this);
    ++m_picturesDrawn;
    return image;
}

void CachedScrollBar::paintEvent(QPaintEvent* event) {
    m_lastCopied = CanCopy();
    if (!m_lastCopied) {
        QScrollBar::paintEvent(event);
        return;
    }
    // The option QScrollBar paints with when no part is under the pointer or pressed.
    QStyleOptionSlider option;
    initStyleOption(&option);
    option.subControls = QStyle::SC_All;
    option.activeSubControls = QStyle::SC_None;
    const Look look = LookOf(option);
    // The groove and the buttons are always renewed together, so the null check on one serves for
    // both.
    if (m_groove.isNull() || !(look == m_barLook)) {
        const QStyle::SubControls buttons = QStyle::SC_ScrollBarAddLine | QStyle::SC_ScrollBarSubLine |
                                            QStyle::SC_ScrollBarFirst | QStyle::SC_ScrollBarLast;
        QStyle::SubControls groove(QStyle::SC_All);
        groove &= ~(buttons | QStyle::SC_ScrollBarSlider);
        m_groove = Drawn(option, groove, rect());
        m_buttons = Drawn(option, buttons, rect());
        m_barLook = look;
    }
    const QRect handle = style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
    const QRect area =
        handle.adjusted(-kHandleMargin, -kHandleMargin, kHandleMargin, kHandleMargin).intersected(rect());
    QPainter painter(this);
    Graphics::DrawImage(painter, QPointF(0, 0), m_groove);
    if (!handle.isEmpty() && !area.isEmpty()) {
        // Taken relative to the handle, the cut stays the same while the handle slides and changes
        // with its length or when the bar's edge clips the margin. In a bar 15 wide, a 15 x 40
        // handle at y 100 gives a cut from y -2, 44 high; at y 1 the cut starts at -1 and is 43
        // high.
        const QRect cut = area.translated(-handle.topLeft());
        if (m_handle.isNull() || !(look == m_handleLook) || cut != m_handleCut) {
            m_handle = Drawn(option, QStyle::SC_ScrollBarSlider, area);
            m_handleLook = look;
            m_handleCut = cut;
        }
        Graphics::DrawImage(painter, area.topLeft(), m_handle);
    }
    Graphics::DrawImage(painter, QPointF(0, 0), m_buttons);
}

void CachedScrollBar::mousePressEvent(QMouseEvent* event) {
    // Set before the base handler, so that a paint during it already sees the press.
    m_buttonDown = true;
    QScrollBar::mousePressEvent(event);
}

void CachedScrollBar::mouseReleaseEvent(QMouseEvent* event) {
    QScrollBar::mouseReleaseEvent(event);
    // buttons() holds those still down, so releasing one of two keeps the bar on the plain paint.
    m_buttonDown = event->buttons() != Qt::NoButton;
}
