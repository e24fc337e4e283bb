#pragma once
// The frame every Core Image filter dialog is built on, driven by one table per dialog: title,
// height, and its rows (caption, slider, value label) in screen order with their ranges, initial
// positions, initial label texts, label patterns and places. Below the rows, at the window's
// height − 40: the check box "プレビュー", "キャンセル" and "OK" (the default button).
//
// Controls are made in the order of their caption numbers (Label1's caption and slider, the
// buttons and the check box, Label1's value label, then the rows of Label2 to Label4), which is
// also the keyboard order. A value label keeps its initial text until its slider first moves, then
// shows the slider's position divided by the row's scale through Format with the row's pattern
// (or the position as a whole number). A slider move while Preview is on asks for a preview (one
// per pass of the event loop); switching Preview on renders one at once.
//
// Main thread only.
#include "framework/Runtime.h"
#include <QString>

#include <vector>

#include "coreimage/dialogs/ZuCoreImageSettingDialog.h"

class QCheckBox;
class QLabel;
class QSlider;

struct CIDialogRow {
    int Caption;              // the caption label's number, 1 to 4
    const char* CaptionText;  // "半径："
    const char* Name;         // short name: slider "Sl" + Name, value label "Lb" + Name
    int Top;                  // the slider's top; caption 3 and value label 27 below
    int Minimum, Maximum, Initial;
    const char* InitialText;
    const char* Pattern;  // Format pattern; nullptr writes the position as a whole number
    double Scale;         // the label shows position / Scale
    int CaptionLeft = 20, CaptionWidth = 55, SliderLeft = 76, SliderWidth = 269;
    bool TakesFocus = true;
};

struct CIDialogSpec {
    const char* ClassName;
    const char* Title;
    int Height;
    std::vector<CIDialogRow> Rows;  // in screen order, top to bottom
};

class CIFilterDialogFrame : public ZuCoreImageSettingDialog, public RuntimeCounted<CIFilterDialogFrame> {
    Q_OBJECT
public:
    explicit CIFilterDialogFrame(const CIDialogSpec& spec);

    QSlider* Slider(const QString& name) const;
    QLabel* ValueLabel(const QString& name) const;
    QCheckBox* PreviewCheck() const { return m_preview; }
    QPushButton* OkButton() const { return m_ok; }
    // The text a row's value label shows for a position.
    static QString LabelText(const CIDialogRow& row, int position);

protected:
    int Pos(const char* name) const;

private:
    void addRow(const CIDialogRow& row, bool withValueLabel, bool valueLabelOnly);
    void addButtons(int height);

    const CIDialogSpec& m_spec;
    QPushButton* m_ok = nullptr;
    QCheckBox* m_preview = nullptr;
};
