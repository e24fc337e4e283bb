/*
 * Keeps texts and icons in two parallel lists and paints them into one off-screen image, row by
 * row. Adding a row or selecting one composes that image at once and schedules a paint, and the
 * paint composes it again before copying it to the widget. A mouse press is turned into a row
 * index and takes the same path as a selection made by code.
 */
#include "prefswindow/GradeList.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

#include "framework/Fonts.h"
#include "model/ProjectPictures.h"
#include "tasks/MPicMng.h"
#include "tasks/MPicture.h"

namespace {
constexpr int32_t kGradeDefaultRowHeight = 36;
}

GradeList::GradeList(QWidget* parent) : QWidget(parent) {}

// Count() looks at the texts alone, so both lists must grow together before Redraw() reads them.
void GradeList::AddRow(const QString& text, const PicturePtr& icon) {
    m_iconList.push_back(icon);
    m_textList.push_back(text);
    Redraw();
}

void GradeList::AddRow(const QString& text) { AddRow(text, nullptr); }

QString GradeList::TextAt(int32_t index) const {
    return index >= 0 && index < Count() ? m_textList.at(index) : QString();
}

void GradeList::SelectAtIndex(int32_t index) {
    if (index == ListIndex) return;
    ListIndex = index >= 0 && index < Count() ? index : -1;
    Redraw();
    emit Change();
}

void GradeList::Event_Open() {
    if (DefaultRowHeight < 1) DefaultRowHeight = kGradeDefaultRowHeight;
    emit Open();
}

void GradeList::Event_MouseDown(int32_t, int32_t y) {
    // floor, not integer division, which rounds towards zero: at height 36, y = 40 gives row 1,
    // but y = -1 gives -1 and clears the selection instead of hitting row 0.
    const double row = std::floor(static_cast<double>(y) / static_cast<double>(DefaultRowHeight));
    SelectAtIndex(static_cast<int32_t>(row));
}

// The icon is painted at x = 2, so a 20 pixel wide one ends at 22 and its text starts at 32, a gap
// of 10.
int32_t GradeList::TextLeft(const PicturePtr& icon) { return icon ? icon->Image().width() + 12 : 10; }

PicturePtr GradeList::GetImg(int32_t index) {
    if (index < 0 || index >= Count()) return nullptr;
    PicturePtr row = MPicMng::NewMPicture(width(), DefaultRowHeight, 32);
    if (!row) return nullptr;
    QPainter painter(&row->Image());
    QFont font = FrameworkFont(QStringLiteral("System"), TextSize);
    painter.setFont(font);
    QColor textColor = Qt::black;
    if (index == ListIndex) {
        const PicturePtr bar = ProjectPictures::PicLBRowImg();
        if (bar && !bar->Image().isNull()) {
            painter.drawImage(QRectF(0, 0, width(), DefaultRowHeight), bar->Image(),
                              QRectF(0, 0, 1, bar->Image().height()));
        } else {
            // Without the artwork the bar is a plain selection colour, so the white text stays readable.
            painter.fillRect(QRect(0, 0, width(), DefaultRowHeight), QColor(56, 117, 215));
        }
        textColor = Qt::white;
    }
    const PicturePtr& icon = m_iconList.at(index);
    if (icon && !icon->Image().isNull()) {
        painter.drawImage(QPoint(2, (DefaultRowHeight - icon->Image().height()) / 2), icon->Image());
    }
    const QFontMetricsF metrics(font);
    // Centres the line of text in the row: with height 36, a font height of 20 and an ascent of
    // 16, the baseline is 8 + 16 = 24.
    const int baseline = static_cast<int>((DefaultRowHeight - metrics.height()) / 2.0 + metrics.ascent());
    painter.setPen(textColor);
    painter.drawText(QPoint(TextLeft(icon), baseline), m_textList.at(index));
    return row;
}

void GradeList::Redraw() {
    Compose();
    update();
}

void GradeList::Compose() {
    ++m_redraws;
    // At least 1 x 1, since a QImage of zero size is null and cannot be painted on.
    QImage composed(qMax(1, width()), qMax(1, height()), QImage::Format_ARGB32_Premultiplied);
    composed.fill(Qt::white);
    {
        // The painter ends with this block, before the image is assigned to m_composed.
        QPainter painter(&composed);
        for (int32_t i = 0; i < Count(); ++i) {
            const PicturePtr row = GetImg(i);
            if (!row) continue;
            painter.drawImage(QPoint(0, i * DefaultRowHeight), row->Image());
        }
    }
    m_composed = composed;
}

void GradeList::paintEvent(QPaintEvent*) {
    // Composed afresh because a resize or a direct write to the public fields does not go through
    // Redraw().
    Compose();
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), m_composed);
}

void GradeList::mousePressEvent(QMouseEvent* event) {
    Event_MouseDown(static_cast<int32_t>(event->position().x()), static_cast<int32_t>(event->position().y()));
    event->accept();
}
