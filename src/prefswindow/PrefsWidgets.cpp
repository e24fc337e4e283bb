/*
 * Creates the controls of the preferences pages with font and rectangle already set, and provides
 * the guard that lets a page load a value without storing it. Each builder gives the new control
 * to its parent, which deletes it, so callers only borrow the pointer. No builder calls show(): a
 * control made for a parent already on screen needs that call from its caller.
 */
#include "prefswindow/PrefsWidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "framework/Fonts.h"

namespace PrefsWidgets {
namespace {
QFont PrefsFont(int pixelSize) { return FrameworkFont(QStringLiteral("System"), pixelSize); }
// QLabel breaks plain text at a line feed, character 10. The parameter is a copy, so the caller's
// text keeps its carriage returns.
QString Shown(QString text) { return text.replace(QChar(13), QChar(10)); }
}  // namespace

QLabel* Label(QWidget* parent, const QString& text, int pixelSize, const QRect& place, bool wrap) {
    auto* label = new QLabel(Shown(text), parent);
    // Without this QLabel guesses the format and could take text containing tags for rich text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(PrefsFont(pixelSize));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setWordWrap(wrap);
    label->setGeometry(place);
    return label;
}

QCheckBox* CheckBox(QWidget* parent, const QString& caption, int pixelSize, const QRect& place) {
    auto* box = new QCheckBox(caption, parent);
    box->setFont(PrefsFont(pixelSize));
    box->setGeometry(place);
    return box;
}

QComboBox* Popup(QWidget* parent, const QStringList& rows, int pixelSize, const QRect& place) {
    auto* popup = new QComboBox(parent);
    popup->setFont(PrefsFont(pixelSize));
    popup->addItems(rows);
    popup->setCurrentIndex(0);
    popup->setGeometry(place);
    return popup;
}

QLineEdit* Field(QWidget* parent, int pixelSize, const QRect& place, bool rightAligned) {
    auto* field = new QLineEdit(parent);
    field->setFont(PrefsFont(pixelSize));
    if (rightAligned) field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    field->setGeometry(place);
    return field;
}

QPushButton* Button(QWidget* parent, const QString& caption, int pixelSize, const QRect& place) {
    auto* button = new QPushButton(caption, parent);
    button->setFont(PrefsFont(pixelSize));
    button->setGeometry(place);
    return button;
}

QFrame* HLine(QWidget* parent, const QRect& place) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(place);
    return line;
}

QFrame* VLine(QWidget* parent, const QRect& place) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Plain);
    line->setGeometry(place);
    return line;
}

// Works only with change methods that test isEnabled(), since the signals raised in show() reach
// them before it returns. The control ends enabled whatever it was before, so this does not suit
// one whose enabled state follows another setting.
void GuardedOpen(QWidget* control, const std::function<void()>& show) {
    control->setEnabled(false);
    show();
    control->setEnabled(true);
}

}  // namespace PrefsWidgets
