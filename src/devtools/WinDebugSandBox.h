#pragma once
// The window "デバッグメニュー": one column of buttons, each opening one developer test window
// (a second press brings the open one to the front), and the stopwatch's "Start" and "Stop".
// Keeps no state. One window at a time (Instance); deleted when closed. Main thread only.
#include <QPointer>
#include <QWidget>

#include "framework/Runtime.h"

class QLabel;
class QPushButton;

class WinDebugSandBox : public QWidget, public RuntimeCounted<WinDebugSandBox> {
    Q_OBJECT
public:
    static WinDebugSandBox* Instance();

    // BevelButton1 to BevelButton12, by number.
    QPushButton* BevelButton(int number) const { return m_buttons[number - 1]; }
    QLabel* Label1() const { return m_label; }

    void BevelButton1_Action();
    void BevelButton2_Action();
    void BevelButton3_Action();
    void BevelButton4_Action();
    void BevelButton5_Action();
    void BevelButton6_Action();
    void BevelButton7_Action();
    void BevelButton8_Action();
    void BevelButton9_Action();
    void BevelButton10_Action();
    void BevelButton11_Action();
    void BevelButton12_Action();

private:
    WinDebugSandBox();

    static QPointer<WinDebugSandBox> s_instance;
    QPushButton* m_buttons[12] = {};
    QLabel* m_label = nullptr;
};
