#pragma once
// The window "メモリ監視": how many objects of each reporting class are alive (the live-object
// registry, framework/Runtime.h), how each count changed since the previous update, and a bar
// graph of the total over the last 100 updates. It updates on a repeating timer (5 s at first;
// the interval is typed in seconds) and on its button.
//
// The timer's period is never below 1000 ms: a typed value below 1 (or no number) with automatic
// update on is replaced by "1", and ticking the box applies what was typed while it was off with
// the same floor; values are brought into the Int32 range. A canvas lower than 21 pixels shows
// no graph. One window at a time (Instance); deleted when closed. Main thread only.
#include <QPointer>
#include <QWidget>

#include <array>
#include <cstdint>

#include "framework/EdgeLocks.h"
#include "framework/Runtime.h"

class DevCanvas;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QTreeWidget;

class WinMemChecker : public QWidget, public RuntimeCounted<WinMemChecker> {
    Q_OBJECT
public:
    static WinMemChecker* Instance();
    static WinMemChecker* OpenWindow() { return s_instance; }

    void Update();
    // highlight: the bar position to emphasise, 0 the oldest and 99 the newest sample.
    void DrawGraph(int32_t highlight);

    void Timer1_Action();
    void PushButton1_Action();
    void Canvas1_MouseMove(int x, int y);
    void CheckBox1_Action();
    void EditField1_TextChange();

    std::array<int32_t, 100> GraphValList{};
    int32_t UpdateCount = 0;
    // The sample printed by the last DrawGraph (-1: none emphasised).
    int64_t PrintedSample = -1;

    QTimer* Timer1() const { return m_timer; }
    DevCanvas* Canvas1() const { return m_canvas; }
    QPushButton* PushButton1() const { return m_update; }
    QCheckBox* CheckBox1() const { return m_auto; }
    QLineEdit* EditField1() const { return m_interval; }
    QTreeWidget* ListBox1() const { return m_list; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    WinMemChecker();
    // The field's number as a period in milliseconds, at least 1000.
    int PeriodFor(const QString& text) const;

    static QPointer<WinMemChecker> s_instance;
    QTimer* m_timer = nullptr;
    DevCanvas* m_canvas = nullptr;
    QLabel* m_text1 = nullptr;
    QLabel* m_text2 = nullptr;
    QPushButton* m_update = nullptr;
    QCheckBox* m_auto = nullptr;
    QLineEdit* m_interval = nullptr;
    QLabel* m_text3 = nullptr;
    QFrame* m_separator = nullptr;
    QTreeWidget* m_list = nullptr;
    EdgeLocks m_locks{QSize(519, 293)};
};
