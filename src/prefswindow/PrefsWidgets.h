#pragma once
// The small builders the preferences window's pages share: labels at the window's text sizes
// (pixels, the framework's way), check boxes, popup menus, one-line fields and separator lines,
// each placed at a rectangle of its parent. Carriage returns in texts break lines.
// Main thread only.
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace PrefsWidgets {
// The window's sizes: titles 14, descriptions 10, explanations of page 4 11, captions 12 and the
// system's default size (13).
constexpr int kTitleSize = 14;
constexpr int kDescriptionSize = 10;
constexpr int kExplanationSize = 11;
constexpr int kCaptionSize = 12;
constexpr int kSystemSize = 13;

QLabel* Label(QWidget* parent, const QString& text, int pixelSize, const QRect& place, bool wrap = false);
QCheckBox* CheckBox(QWidget* parent, const QString& caption, int pixelSize, const QRect& place);
QComboBox* Popup(QWidget* parent, const QStringList& rows, int pixelSize, const QRect& place);
QLineEdit* Field(QWidget* parent, int pixelSize, const QRect& place, bool rightAligned = false);
QPushButton* Button(QWidget* parent, const QString& caption, int pixelSize, const QRect& place);
QFrame* HLine(QWidget* parent, const QRect& place);
QFrame* VLine(QWidget* parent, const QRect& place);
// Disables the control, runs the step and enables it again: a guarded control shows a stored
// value without its change handler acting.
void GuardedOpen(QWidget* control, const std::function<void()>& show);
}  // namespace PrefsWidgets
