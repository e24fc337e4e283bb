#include "platform/SessionQuit.h"

#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

#include "platform/PlatformLog.h"

namespace SessionQuit {

namespace {

const QString kSender = QStringLiteral("SessionQuit");

// The signal handler's end of the pipe; the handler only writes one byte to it.
volatile sig_atomic_t g_writeFd = -1;

void onTerm(int) {
    const int saved = errno;
    const char byte = 1;
    if (g_writeFd >= 0) {
        const ssize_t written = ::write(g_writeFd, &byte, 1);
        (void)written;
    }
    errno = saved;
}

struct Installed {
    QuitRequest request;
    QMetaObject::Connection commit;
    std::unique_ptr<QSocketNotifier> notifier;
    int fds[2] = {-1, -1};
    struct sigaction previous {};
    bool handlerSet = false;
    bool quitting = false;
};

std::unique_ptr<Installed>& installed() {
    static std::unique_ptr<Installed> state;
    return state;
}

// Runs the request once at a time; a request during another answers as that one will.
bool runRequest(bool mayInteract) {
    Installed* state = installed().get();
    if (!state || !state->request || state->quitting) return true;
    state->quitting = true;
    const bool goesOn = state->request(mayInteract);
    if (installed().get() == state) state->quitting = false;
    return goesOn;
}

}  // namespace

SessionAnswer AnswerFor(bool quitGoesOn, bool mayInteract) {
    return !quitGoesOn && mayInteract ? SessionAnswer::CancelLogout : SessionAnswer::Release;
}

void Install(QGuiApplication* app, QuitRequest request) {
    Uninstall();
    auto state = std::make_unique<Installed>();
    state->request = std::move(request);
    if (app) {
        state->commit = QObject::connect(app, &QGuiApplication::commitDataRequest, app, [](QSessionManager& manager) {
            // Asks the session manager for the right to show the picture windows' questions.
            const bool mayInteract = manager.allowsInteraction();
            const bool goesOn = runRequest(mayInteract);
            if (AnswerFor(goesOn, mayInteract) == SessionAnswer::CancelLogout) manager.cancel();
            manager.release();
        });
    }
    if (::pipe2(state->fds, O_CLOEXEC | O_NONBLOCK) == 0) {
        state->notifier = std::make_unique<QSocketNotifier>(state->fds[0], QSocketNotifier::Read);
        QObject::connect(state->notifier.get(), &QSocketNotifier::activated, state->notifier.get(), [] {
            Installed* s = installed().get();
            if (!s) return;
            char bytes[16];
            while (::read(s->fds[0], bytes, sizeof bytes) > 0) {
            }
            PlatformLog::LogError(kSender, QStringLiteral("終了シグナルを受けたため終了します"));
            runRequest(false);
        });
        g_writeFd = state->fds[1];
        struct sigaction action {};
        action.sa_handler = onTerm;
        sigemptyset(&action.sa_mask);
        // A second SIGTERM ends the program at once, should the first one's quit not get through
        // (a modal dialog that cannot close, a hung step).
        action.sa_flags = SA_RESTART | SA_RESETHAND;
        state->handlerSet = ::sigaction(SIGTERM, &action, &state->previous) == 0;
    } else {
        PlatformLog::LogError(kSender, QStringLiteral("終了シグナルを受け取る準備ができません"));
    }
    installed() = std::move(state);
}

void Uninstall() {
    std::unique_ptr<Installed> state = std::move(installed());
    if (!state) return;
    QObject::disconnect(state->commit);
    if (state->handlerSet) ::sigaction(SIGTERM, &state->previous, nullptr);
    g_writeFd = -1;
    state->notifier.reset();
    for (int fd : state->fds)
        if (fd >= 0) ::close(fd);
}

}  // namespace SessionQuit
