#include "foundation/LogMng.h"

#include <atomic>
#include <deque>
#include <mutex>

#include <QClipboard>
#include <QGuiApplication>

#include "foundation/MainThread.h"
#include "foundation/WinTavraLog.h"
#include "framework/Clock.h"
#include "framework/DecoderWarnings.h"
#include "framework/Format.h"

namespace {
std::atomic<bool> g_on{false};

struct PendingRow {
    double microseconds = 0;
    QString sender;
    QString message;
    bool error = false;
};

// Rows wait here in call order until the main thread adds them to the window. The time is read
// under the lock, so the order of the rows is the order of their times too.
std::mutex g_logMutex;
std::deque<PendingRow> g_pending;
bool g_drainPosted = false;  // guarded by g_logMutex
bool g_draining = false;     // main thread only

void Drain();

void Enqueue(const QString& sender, const QString& message, bool error) {
    if (!g_on.load(std::memory_order_relaxed)) return;
    bool post = false;
    {
        std::lock_guard lock(g_logMutex);
        g_pending.push_back(PendingRow{Microseconds(), sender, message, error});
        if (!MainThread::IsMainThread() && !g_drainPosted) {
            g_drainPosted = true;
            post = true;
        }
    }
    if (MainThread::IsMainThread()) {
        Drain();
    } else if (post) {
        MainThread::Post([] {
            {
                std::lock_guard lock(g_logMutex);
                g_drainPosted = false;
            }
            Drain();
        });
    }
}

void AddRow(const PendingRow& row) {
    const QString time = LogMng::TimeText(row.microseconds);
    WinTavraLog* window = WinTavraLog::Take();
    window->AppendRow(time, row.sender, row.message, row.error);
    if (row.error || !window->CopiesToClipboard()) return;
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(clipboard->text() + QChar(13) + time + QStringLiteral(" | ") + row.sender +
                       QStringLiteral(" | ") + row.message);
}

// Adds the queued rows one by one. A drain started while one runs (from inside a row's work)
// leaves the rows to the running one, so they still arrive in order.
void Drain() {
    if (g_draining) return;
    if (!MainThread::HasWidgetApplication()) {
        // No windows can exist: the rows have nowhere to go.
        std::lock_guard lock(g_logMutex);
        g_pending.clear();
        return;
    }
    g_draining = true;
    struct Reset {
        ~Reset() { g_draining = false; }
    } reset;
    for (;;) {
        PendingRow row;
        {
            std::lock_guard lock(g_logMutex);
            if (g_pending.empty()) return;
            row = std::move(g_pending.front());
            g_pending.pop_front();
        }
        AddRow(row);
    }
}
}  // namespace

namespace LogMng {

bool LogMng_ShouldShowLog() { return g_on.load(); }

void SetLogMng_ShouldShowLog(bool on) {
    g_on.store(on);
    if (MainThread::IsMainThread() && MainThread::HasWidgetApplication()) {
        if (WinTavraLog* window = WinTavraLog::Current()) window->ShowSwitch(on);
    }
}

void AddToLog(const QString& sender, const QString& message) { Enqueue(sender, message, false); }

void AddToLogAsErr(const QString& sender, const QString& message) { Enqueue(sender, message, true); }

void TakeDecoderWarnings() {
    DecoderWarnings::Install([](const QString& file, const QString& message) {
        AddToLog(QStringLiteral("ImageDecoder"), file.isEmpty() ? message : file + QStringLiteral(" : ") + message);
    });
}

QString TimeText(double microseconds) {
    return Format(microseconds / 1000.0, QStringLiteral("000000000")) + QStringLiteral("ms");
}

WinTavraLog* CurrentWindow() { return WinTavraLog::Current(); }

void FlushPending() {
    if (MainThread::IsMainThread()) Drain();
}

}  // namespace LogMng
