/*
 * Composes a fixed-height, rounded backdrop from three picture pieces and their masks, and keeps a
 * text field placed on top of it. The first show leads to Event_Open, which builds the picture,
 * turns it into a paintable image and raises Open, so the owner can place its field then. Painting
 * uses only that stored image, while resizing moves only the field, by the gaps recorded at
 * placement.
 */
#include "controls/RoundedEditFieldBG.h"

#include <QLineEdit>
#include <QPainter>
#include <QPaintEvent>
#include <QResizeEvent>

#include "model/ProjectPictures.h"

namespace {
using ProjectPictures::RoundedEditField_PicLeft;
using ProjectPictures::RoundedEditField_PicLeftMask;
using ProjectPictures::RoundedEditField_PicMid;
using ProjectPictures::RoundedEditField_PicMidMask;
using ProjectPictures::RoundedEditField_PicRight;
using ProjectPictures::RoundedEditField_PicRightMask;

constexpr int kFieldBGHeight = 24;
constexpr int kFieldBGTextLeft = 24;
constexpr int kFieldBGTextTop = 4;
constexpr int kFieldBGTextRightGap = 16;
constexpr int kFieldBGTextHeight = 18;
}  // namespace

namespace RoundedEditField {

FieldBG::FieldBG(QWidget* parent) : QWidget(parent) {
    // What lies outside the rounded shape is the owner's background.
    setAutoFillBackground(false);
}

FieldBG::~FieldBG() = default;

PicturePtr FieldBG::GetBG() {
    const PicturePtr left = RoundedEditField_PicLeft();
    const PicturePtr mid = RoundedEditField_PicMid();
    const PicturePtr right = RoundedEditField_PicRight();
    const int lw = left ? left->Width() : 0;
    const int rw = right ? right->Width() : 0;
    // The height is constant, so an equal width is enough to reuse the kept picture.
    if (BG && BG->Width() == width()) return BG;
    BG = Picture::New(width(), kFieldBGHeight, 32);
    if (!BG) return nullptr;
    // The middle fills what the ends leave: with ends 20 and 10 wide on a canvas of 200, it is
    // drawn 170 wide from x 20.
    const int midWidth = BG->Width() - lw - rw;
    Graphics& g = BG->Graphics();
    if (left) g.DrawPicture(*left, 0, 0);
    if (mid) g.DrawPicture(*mid, lw, 0, midWidth, BG->Height(), 0, 0, mid->Width(), mid->Height());
    if (right) g.DrawPicture(*right, BG->Width() - rw, 0);
    const PicturePtr mask = BG->Mask(true);
    if (!mask) return BG;
    Graphics& m = mask->Graphics();
    if (const PicturePtr piece = RoundedEditField_PicLeftMask()) m.DrawPicture(*piece, 0, 0);
    // The middle's mask is stretched over the whole height as the middle itself is, so the
    // mask's edges match the picture's along the whole field.
    if (const PicturePtr piece = RoundedEditField_PicMidMask())
        m.DrawPicture(*piece, lw, 0, midWidth, BG->Height(), 0, 0, piece->Width(), piece->Height());
    if (const PicturePtr piece = RoundedEditField_PicRightMask()) m.DrawPicture(*piece, BG->Width() - rw, 0);
    return BG;
}

void FieldBG::Event_Open() {
    if (m_opened) return;
    // Set before the signal, so a slot that calls Event_Open again returns at once.
    m_opened = true;
    m_backdrop = GetBG();
    m_backdropShown = m_backdrop ? m_backdrop->ToQImageWithAlpha().convertToFormat(QImage::Format_ARGB32_Premultiplied)
                                 : QImage();
    update();
    emit Open();
}

void FieldBG::SetEF(QLineEdit* field) {
    if (!field) return;
    field->setAttribute(Qt::WA_MacShowFocusRect, false);
    field->setFrame(false);
    // The field's own base would hide the rounded picture's edges where the text meets them.
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    field->setPalette(palette);
    field->setParent(this);
    // On a canvas 200 wide this gives 200 - 16 - 24 = 160, so the field ends at 184 and the right
    // gap below is 16.
    const int fieldWidth = width() - kFieldBGTextRightGap - kFieldBGTextLeft;
    field->setGeometry(kFieldBGTextLeft, kFieldBGTextTop, fieldWidth, kFieldBGTextHeight);
    m_field = field;
    m_rightGap = width() - (kFieldBGTextLeft + fieldWidth);
    m_bottomGap = height() - (kFieldBGTextTop + kFieldBGTextHeight);
    // setParent hides a widget, so on a canvas already on screen the field must be shown again;
    // otherwise it appears together with the canvas.
    if (isVisible()) field->show();
}

void FieldBG::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    Event_Open();
}

void FieldBG::paintEvent(QPaintEvent*) {
    if (m_backdropShown.isNull()) return;
    QPainter p(this);
    p.drawImage(0, 0, m_backdropShown);
}

void FieldBG::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The pointer clears itself when the field is deleted, and a field since moved to another
    // parent is left alone.
    if (!m_field || m_field->parentWidget() != this) return;
    const QRect at = m_field->geometry();
    m_field->setGeometry(at.x(), at.y(), width() - m_rightGap - at.x(), height() - m_bottomGap - at.y());
}

}  // namespace RoundedEditField
