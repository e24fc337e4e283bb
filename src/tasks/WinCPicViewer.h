#pragma once
// The developer's window "メモリとディスクキャッシュの状態": picture memory in use against the
// budget, the counted pictures, what could go to the disk cache and what lies there. In the
// picture debug mode (MPicMng::IsDebugMode) it also lists the managed pictures of the debug
// registry and shows a chosen one with its size and the number of its other holders.
// One window at a time: Instance() makes it on first use; closing deletes it. A timer refreshes
// the figures (every 2500 ms in debug mode, else every 1000 ms). Main thread only.
#include "framework/Runtime.h"
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class QTreeWidget;

class WinCPicViewer : public QWidget, public RuntimeCounted<WinCPicViewer> {
    Q_OBJECT
public:
    // The open window, or nullptr.
    static WinCPicViewer* Current();
    // The open window; makes one (not shown yet) when none is open. Openers call show().
    static WinCPicViewer* Instance();

    QProgressBar* PBrMemSize() const { return m_pbrMemSize; }
    QLabel* STMemSize() const { return m_stMemSize; }
    QLabel* STPicCount() const { return m_stPicCount; }
    QLabel* STNotMPicCount() const { return m_stNotMPicCount; }
    QLabel* STDisk() const { return m_stDisk; }
    QPushButton* PBUpdateMPic() const { return m_pbUpdateMPic; }
    QTreeWidget* LBM() const { return m_lbm; }
    QLabel* STNotDebugging() const { return m_stNotDebugging; }
    QLabel* Canvas1() const { return m_canvas1; }
    QLabel* STWidth() const { return m_stWidth; }
    QLabel* STHeight() const { return m_stHeight; }
    QLabel* STRef() const { return m_stRef; }
    QTimer* Timer1() const { return m_timer1; }

    // A size text as the window shows it (TypeExchanger::TCast_MakeSizeStr; beyond the Int32
    // range the same form in GB).
    static QString SizeText(int64_t bytes);

    // The handlers, public so that the owner of a menu item or a test can run them.
    void Timer1_Action();
    void LBM_Change();
    void PBUpdateMPic_Action();

protected:
    void Update();

private:
    WinCPicViewer();
    void CreateControls();
    void Event_Open();

    QProgressBar* m_pbrMemSize = nullptr;
    QLabel* m_stMemSize = nullptr;
    QLabel* m_stPicCount = nullptr;
    QLabel* m_stNotMPicCount = nullptr;
    QLabel* m_stDisk = nullptr;
    QPushButton* m_pbUpdateMPic = nullptr;
    QTreeWidget* m_lbm = nullptr;
    QLabel* m_stNotDebugging = nullptr;
    QLabel* m_canvas1 = nullptr;
    QLabel* m_stWidth = nullptr;
    QLabel* m_stHeight = nullptr;
    QLabel* m_stRef = nullptr;
    QTimer* m_timer1 = nullptr;
};
