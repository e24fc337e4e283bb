/*
 * Reports errors to the system log and, where a widget application exists, to the user. Both Error
 * functions write their log line first, so it is there even if no dialog can open, then run the
 * dialog on the main thread. Each has its own flag against opening twice.
 */
#include "foundation/ErrMng.h"

#include <atomic>

#include "foundation/AppBase.h"
#include "foundation/LogMng.h"
#include "foundation/MainThread.h"
#include "foundation/ModMessage.h"
#include "foundation/TavraSystemReport.h"
#include "platform/SystemLog.h"

namespace {
// The program ends with this status after the user chose to quit in an error dialog.
constexpr int32_t kFatalExitCode = 1;

// Set while an error dialog runs. A failure inside that dialog reports through ErrMng::Error
// again; it is written to the system log but opens no second dialog, so the repetition ends.
std::atomic<bool> g_errorDialogOpen{false};
std::atomic<bool> g_reportWindowOpen{false};

// Claims the flag with one atomic exchange. Only the guard that found it clear lowers it again; a
// refused guard must leave it up for the dialog still running.
class DialogGuard {
public:
    explicit DialogGuard(std::atomic<bool>& flag) : m_flag(flag), m_entered(!flag.exchange(true)) {}
    ~DialogGuard() {
        if (m_entered) m_flag.store(false);
    }
    bool Entered() const { return m_entered; }

private:
    std::atomic<bool>& m_flag;
    bool m_entered;
};
}  // namespace

namespace ErrMng {

void LogError(const QString& sender, const QString& message) {
    LogMng::AddToLogAsErr(sender, message);
    Syslog(1006, QStringLiteral("[err] sender=") + sender + QStringLiteral(",msg=") + message);
}

void Error(const QString& message) {
    Syslog(1003, QStringLiteral("[err] msg=") + message);
    if (g_errorDialogOpen.load() || !MainThread::HasWidgetApplication()) return;
    MainThread::RunBlocking([&] {
        const DialogGuard guard(g_errorDialogOpen);
        // The check before RunBlocking is only a shortcut: two threads can both pass it, and the
        // guard decides which one opens the dialog.
        if (!guard.Entered()) return;
        const bool quit = ModMessage::Msg_ShowMessage(
            QStringLiteral("想定外の問題が発生しました。継続することも可能ですが一旦終了することを推薦します。") +
                QChar(13) + QStringLiteral("繰り返し発生する場合開発者に報告して下さい。"),
            QStringLiteral("エラー詳細：") + QChar(13) + message, QStringLiteral("終了"), QStringLiteral("続行"), 3);
        if (quit) App()->Quit(kFatalExitCode);
    });
}

bool Error(const RuntimeException& exception) {
    Syslog(1003, &exception);
    if (g_reportWindowOpen.load() || !MainThread::HasWidgetApplication()) return true;
    bool quit = false;
    // The lambda writes a local of the waiting caller, which relies on RunBlocking returning only
    // after it has run.
    MainThread::RunBlocking([&] {
        const DialogGuard guard(g_reportWindowOpen);
        if (guard.Entered()) quit = TavraSystemReport::OpenExceptionWindow(exception);
    });
    if (quit) {
        // The pause is on the calling thread, after the guard has been released; Quit then runs on
        // the main thread.
        App()->SleepCurrentThread(1000);
        MainThread::RunBlocking([] { App()->Quit(kFatalExitCode); });
    }
    return true;
}

void Syslog(int32_t level, const QString& message) { SystemLog::Write(level, message); }

void Syslog(int32_t level, const RuntimeException* exception) {
    if (exception) Syslog(level, ExceptionSyslogText(*exception));
}

// Message "x" with frames a and b gives x, stacktrace:, then a and b, each frame indented and all
// parts separated by carriage returns.
QString ExceptionSyslogText(const RuntimeException& exception) {
    return exception.Message() + QChar(13) + QStringLiteral("stacktrace:") + QChar(13) + QStringLiteral("  ") +
           exception.Stack().join(QStringLiteral("\r  "));
}

}  // namespace ErrMng
