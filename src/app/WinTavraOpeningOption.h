#pragma once
// The start-up options "タヴラ起動オプション": four radio buttons (the control array "RBOp",
// indices 0 to 3) and the buttons "OK" (default, Return) and "終了". Result: the index of the
// last radio button clicked (0 until one is), or -1 after "終了". The window has no close box
// and Escape does nothing: it ends only through its two buttons.
// Order of use: make, exec() (returns when the window hides itself), GetResult, then delete.
// Main thread only.
#include "framework/Runtime.h"
#include <QDialog>
#include <QRadioButton>

#include <array>
#include <cstdint>

class QLabel;
class QPushButton;

// A member of the window's radio-button array: it knows its index in the array.
class RBOp : public QRadioButton {
    Q_OBJECT
public:
    RBOp(int index, const QString& text, QWidget* parent);
    int Index() const { return m_index; }

private:
    int m_index;
};

class WinTavraOpeningOption : public QDialog, public RuntimeCounted<WinTavraOpeningOption> {
    Q_OBJECT
public:
    static constexpr int kRBOpCount = 4;

    explicit WinTavraOpeningOption(QWidget* parent = nullptr);

    int32_t GetResult() const { return m_result; }

    QLabel* StaticText1() const { return m_staticText1; }
    // The member of the array by index (0 to 3); nullptr outside.
    RBOp* RBOpAt(int index) const;
    QPushButton* PushButton1() const { return m_pushButton1; }
    QPushButton* PushButton2() const { return m_pushButton2; }

    // Escape and the window manager's close request must not end the dialog.
    void reject() override {}

private:
    void CreateControls();
    void Layout();
    void RBOp_Action(int index);
    void PushButton1_Action();
    void PushButton2_Action();

    QLabel* m_staticText1 = nullptr;
    std::array<RBOp*, kRBOpCount> m_rbOp{};
    QPushButton* m_pushButton1 = nullptr;
    QPushButton* m_pushButton2 = nullptr;
    int32_t m_result = 0;
};
