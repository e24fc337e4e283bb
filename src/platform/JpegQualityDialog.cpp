/*
 * Builds a dialog whose slider and number box hold one quality between them. The number box is the
 * one that Quality and SetQuality use; two connections carry a change from either control to the
 * other, and the buttons end the dialog through QDialog's accept and reject.
 */
#include "platform/JpegQualityDialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

JpegQualityDialog::JpegQualityDialog(int quality, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("JPEG オプション"));
    setModal(true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* grid = new QGridLayout;
    auto* caption = new QLabel(QStringLiteral("画質："), this);
    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setRange(0, 100);
    m_slider->setSingleStep(1);
    m_slider->setPageStep(10);
    m_slider->setTickPosition(QSlider::TicksBelow);
    m_slider->setTickInterval(10);
    m_slider->setMinimumWidth(220);
    m_number = new QSpinBox(this);
    m_number->setRange(0, 100);
    auto* low = new QLabel(QStringLiteral("低"), this);
    auto* high = new QLabel(QStringLiteral("高"), this);
    grid->addWidget(caption, 0, 0);
    grid->addWidget(m_slider, 0, 1, 1, 2);
    grid->addWidget(m_number, 0, 3);
    grid->addWidget(low, 1, 1, Qt::AlignLeft);
    grid->addWidget(high, 1, 2, Qt::AlignRight);
    caption->setBuddy(m_number);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* cancel = buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    (void)cancel;
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // The two connections do not loop, because a control given the value it already holds emits
    // nothing. Moving the slider to 80 sets the box to 80, which hands 80 back to the slider, and
    // there it stops.
    connect(m_slider, &QSlider::valueChanged, m_number, &QSpinBox::setValue);
    connect(m_number, qOverload<int>(&QSpinBox::valueChanged), m_slider, &QSlider::setValue);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addSpacing(8);
    layout->addWidget(buttons);
    // Comes after the connections, so that the slider takes the starting value too.
    SetQuality(quality);
    m_number->setFocus();
    m_number->selectAll();
}

int JpegQualityDialog::Quality() const { return m_number->value(); }

// The box's range bounds the value: 120 becomes 100.
void JpegQualityDialog::SetQuality(int quality) {
    m_number->setValue(quality);  // the slider follows
}
