#pragma once
// Answers the error-report window with "続行" each time it shows, counting its showings and keeping
// the report it showed last: for tests of what reaches that window. It looks every 10 ms while the
// test runs the event loop.
#include <QObject>
#include <QPushButton>
#include <QString>
#include <QTimer>

#include "feedback/WinAppErrReport.h"

class ErrorReportAnswerer {
public:
    ErrorReportAnswerer() {
        m_poller.setInterval(10);
        QObject::connect(&m_poller, &QTimer::timeout, [this] {
            if (WinAppErrReport* window = WinAppErrReport::Current(); window && window->isVisible()) {
                ++shown;
                detail = window->Report();
                window->PushButton1()->click();  // 続行
            }
        });
        m_poller.start();
    }
    ErrorReportAnswerer(const ErrorReportAnswerer&) = delete;
    ErrorReportAnswerer& operator=(const ErrorReportAnswerer&) = delete;

    int shown = 0;
    QString detail;  // the last report shown

private:
    QTimer m_poller;
};
