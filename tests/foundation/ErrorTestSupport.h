#pragma once
// Helpers shared by the log, error and message tests: a system-log capture, a fake application
// object that records sleeps and quits, and helpers that bring the log window back to nothing.
#include <mutex>
#include <utility>
#include <vector>

#include <QCoreApplication>
#include <QEvent>
#include <QString>
#include <QStringList>

#include "foundation/AppBase.h"
#include "foundation/LogMng.h"
#include "foundation/WinTavraLog.h"
#include "platform/SystemLog.h"

// Collects every system-log line while it lives.
class SyslogCapture {
public:
    SyslogCapture() {
        m_previous = SystemLog::SetSink([this](int32_t level, const QString& text) {
            std::lock_guard lock(m_mutex);
            m_lines.emplace_back(level, text);
        });
    }
    ~SyslogCapture() { SystemLog::SetSink(std::move(m_previous)); }
    std::vector<std::pair<int32_t, QString>> Lines() const {
        std::lock_guard lock(m_mutex);
        return m_lines;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::pair<int32_t, QString>> m_lines;
    SystemLog::Sink m_previous;
};

// Records "sleep N" and "quit N" in call order instead of sleeping or quitting.
class FakeApp : public AppBase {
public:
    FakeApp() : m_previous(App()) { SetApp(this); }
    ~FakeApp() override { SetApp(m_previous); }
    int32_t VersionNum() const override { return 412; }
    void SleepCurrentThread(int32_t ms) override { Record(QStringLiteral("sleep %1").arg(ms)); }
    void Quit(int32_t code) override { Record(QStringLiteral("quit %1").arg(code)); }
    QStringList Calls() const {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }

private:
    void Record(const QString& call) {
        std::lock_guard lock(m_mutex);
        m_calls << call;
    }
    AppBase* m_previous;
    mutable std::mutex m_mutex;
    QStringList m_calls;
};

// Runs the deletions that closed windows asked for.
inline void FlushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// Logging off, no log window, nothing queued.
inline void ResetLog() {
    LogMng::FlushPending();
    LogMng::SetLogMng_ShouldShowLog(false);
    if (WinTavraLog* window = WinTavraLog::Current()) window->close();
    FlushDeletes();
}
