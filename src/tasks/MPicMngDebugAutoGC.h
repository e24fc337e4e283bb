#pragma once
// The collection timer of the managed pictures' debug registry: every 5000 ms (repeating) it
// calls MPicMng::Debug_TimerAction. Made by MPicMng on the main thread, owned by the
// application object.
#include <QTimer>

class MPicMngDebugAutoGC : public QTimer {
    Q_OBJECT
public:
    explicit MPicMngDebugAutoGC(QObject* parent);

private:
    void Event_Action();
};
