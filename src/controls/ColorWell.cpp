#include "controls/ColorWell.h"

#include <QColorDialog>
#include <QMouseEvent>
#include <QPainter>

#include "framework/Hook.h"

namespace {
Hook<ColorWell::Picker>& ColorWellPickerHook() {
    static Hook<ColorWell::Picker> hook;
    return hook;
}

bool ColorWellDialogPicker(Color& color, const QString& prompt, QWidget* parent) {
    const QColor chosen = QColorDialog::getColor(color.ToQColor(), parent, prompt);
    if (!chosen.isValid()) return false;
    color = Color::FromQColor(chosen);
    // The swatch is opaque whatever the dialog hands back.
    color.Alpha = 0;
    return true;
}
}  // namespace

ColorWell::ColorWell(QWidget* parent) : QWidget(parent) {}

ColorWell::~ColorWell() = default;

ColorWell::Picker ColorWell::SetPicker(Picker picker) { return ColorWellPickerHook().Set(std::move(picker)); }

void ColorWell::OpenSelector() {
    Color c = SelColor;
    const Picker picker = ColorWellPickerHook().Get();
    if (picker) {
        picker(c, MsgAtSelectColor, this);
    } else {
        ColorWellDialogPicker(c, MsgAtSelectColor, this);
    }
    // A cancelled picker hands the colour back as it was.
    SelColor = c;
    IsInRect = false;
    update();
    emit Change();
}

void ColorWell::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect all = rect();
    p.fillRect(all, SelColor.ToQColor());
    if (all.width() < 1 || all.height() < 1) return;
    // The frame tells an enabled well from a disabled one.
    p.setPen(isEnabled() ? QColor(0, 0, 0) : QColor(128, 128, 128));
    p.setBrush(Qt::NoBrush);
    p.drawRect(all.adjusted(0, 0, -1, -1));
}

void ColorWell::mousePressEvent(QMouseEvent* event) {
    if (!isEnabled() || event->button() != Qt::LeftButton) {
        IsInRect = false;
        event->ignore();
        return;
    }
    m_pressed = true;
    IsInRect = true;
    event->accept();
}

bool ColorWell::HoldsPoint(const QPoint& at) const {
    // Both edges count as inside.
    return at.x() >= 0 && at.x() <= width() && at.y() >= 0 && at.y() <= height();
}

void ColorWell::mouseMoveEvent(QMouseEvent* event) {
    if (!m_pressed) return;
    IsInRect = HoldsPoint(event->position().toPoint());
}

void ColorWell::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_pressed) return;
    m_pressed = false;
    // The release point counts like a last drag step: a release away from the last one reported
    // is judged where it happened.
    IsInRect = HoldsPoint(event->position().toPoint());
    if (IsInRect) OpenSelector();
}
