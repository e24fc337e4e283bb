/*
 * Wires the timer's own timeout to MPicMng and leaves starting and stopping it to that side.
 */
#include "tasks/MPicMngDebugAutoGC.h"

#include "tasks/MPicMng.h"

MPicMngDebugAutoGC::MPicMngDebugAutoGC(QObject* parent) : QTimer(parent) {
    setInterval(5000);
    setSingleShot(false);
    connect(this, &QTimer::timeout, this, &MPicMngDebugAutoGC::Event_Action);
}

void MPicMngDebugAutoGC::Event_Action() { MPicMng::Debug_TimerAction(); }
