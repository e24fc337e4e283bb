#pragma once
// The feedback tests' surroundings: a user of the test's own (support/UserSettingsTest.h) with the
// preference store open, the maker's server set to a loopback server when one is given, the
// addresses the windows open recorded instead of handed to a browser, the message boxes answered
// and recorded, every report's outcome come before the end, the version-check settings and the
// transfer limits back on their defaults afterwards.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QUrl>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "feedback/FeedbackSite.h"
#include "feedback/AppReportSocket.h"
#include "feedback/HTTPSocket.h"
#include "feedback/TavraSystemReportPost.h"
#include "feedback/VerCheckMng.h"
#include "settings/AppPref.h"
#include "settings/AppSettings.h"
#include "support/MessageRecorder.h"
#include "support/UserSettingsTest.h"
#include "support/ScopedReset.h"
#include "framework/Hook.h"

class FeedbackSandbox {
public:
    FeedbackSandbox() {
        m_user.Enter(m_dir.path());
        m_previousOpener = FeedbackSite::SetUrlOpener([this](const QUrl& url) {
            opened.push_back(url);
            return true;
        });
    }
    ~FeedbackSandbox() {
        for (QWidget* w : QApplication::topLevelWidgets()) w->close();
        // Every report still in flight ends here, the latest and the ones it replaced (each shows
        // its own box when its outcome comes), so that no box reaches the next test's recorder.
        QElapsedTimer settle;
        settle.start();
        while (TavraSystemReport::ReportsInFlight() > 0 && settle.elapsed() < 10000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        EXPECT_EQ(TavraSystemReport::ReportsInFlight(), 0) << "reports still in flight at the end of the test";
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        FeedbackSite::SetUrlOpener(std::move(m_previousOpener));
        HTTPSocket::SetTransferTimeoutMs(30000);
        HTTPSocket::SetReplyCapBytes(64 * 1024);
        m_user.Leave();
    }
    FeedbackSandbox(const FeedbackSandbox&) = delete;
    FeedbackSandbox& operator=(const FeedbackSandbox&) = delete;

    void SetServer(const QByteArray& base) { AppPref::AppPref_SetPref(AppSettings::MakerServerKey(), QString::fromLatin1(base)); }

    std::vector<QUrl> opened;
    MessageRecorder messages;

private:
    QTemporaryDir m_dir;
    TestUser m_user;
    FeedbackSite::UrlOpener m_previousOpener;
    ScopedReset<&VerCheckMng::ResetSettings> m_freshSettings;
    ScopedHook<&VerCheckMng::SetClock> m_clock;  // the clock a test puts in goes with it
};

// Runs the event loop until the condition holds or the time is up; answers the condition.
inline bool FeedbackWaitFor(const std::function<bool()>& condition, int milliseconds = 10000) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > milliseconds) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// The open top-level widgets of a class.
template <class W>
std::vector<W*> FeedbackOpenWindows() {
    std::vector<W*> found;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* typed = qobject_cast<W*>(w); typed && typed->isVisible()) found.push_back(typed);
    return found;
}
