#pragma once
// Runs a command-line tool (pdfinfo, pdftoppm and the like) and collects its standard output.
//
// Not through QProcess: Qt starts its child in a clone that shares the test's memory, and the
// thread-local state of the thread that started it, until the exec; the calls the child makes
// meanwhile go through the thread sanitizer's wrappers and leave that thread's bookkeeping
// behind, so the sanitizer no longer sees its locks and reports the next hand-over to a worker
// as a race. posix_spawn's child runs only the C library's own code before the exec.
// Its standard error is dropped; the input is empty.
#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>
#include <QStringList>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

extern char** environ;

struct ToolResult {
    int exitCode = -1;  // -1: not started, killed or timed out
    QByteArray output;
};

inline ToolResult RunTool(const QString& program, const QStringList& arguments, int timeoutMs = 60000) {
    ToolResult result;
    std::vector<QByteArray> words{program.toLocal8Bit()};
    for (const QString& a : arguments) words.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
        ::close(out[0]);
        return result;
    }
    const QDeadlineTimer deadline(timeoutMs);
    bool timedOut = false;
    char buffer[65536];
    for (;;) {
        pollfd ready{out[0], POLLIN, 0};
        const int waited = ::poll(&ready, 1, int(deadline.remainingTime()));
        if (waited == 0) {
            timedOut = true;
            break;
        }
        if (waited < 0) {
            if (errno == EINTR) continue;
            break;
        }
        const ssize_t got = ::read(out[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        result.output.append(buffer, qsizetype(got));
    }
    ::close(out[0]);
    if (timedOut) ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!timedOut && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    return result;
}
