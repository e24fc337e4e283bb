#pragma once
// Runs a check in a forked child, for what the test process itself must not do: drop to another
// user (root reads every folder), or mount in a mount namespace of its own, which ends with the
// child so nothing stays mounted. The child reports through a pipe; GoogleTest assertions must
// not be used in it (they would stay in the child): use ChildChecks and let the parent assert on
// the report. Make the fixture before forking and keep the child to the operation under test.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

// The failures a child found; empty when all passed.
class ChildChecks {
public:
    void Expect(bool ok, const std::string& what) {
        if (!ok) m_failures += what + '\n';
    }
    template <typename A, typename B>
    void ExpectEq(const A& actual, const B& expected, const std::string& what) {
        if (!(actual == expected))
            m_failures += what + ": " + std::to_string(actual) + " instead of " + std::to_string(expected) + '\n';
    }
    const std::string& Failures() const { return m_failures; }

private:
    std::string m_failures;
};

struct ForkedReport {
    bool skipped = false;
    std::string text;  // the failures, or why the check could not run
};

// Prepares the child; answers "" or why the check cannot run here.
using ChildSetup = std::function<std::string()>;

inline ForkedReport RunForked(const ChildSetup& setup, const std::function<void(ChildChecks&)>& check) {
    ForkedReport report;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        report.text = "no pipe: " + std::string(std::strerror(errno));
        return report;
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        report.text = "no fork: " + std::string(std::strerror(errno));
        ::close(fds[0]);
        ::close(fds[1]);
        return report;
    }
    if (pid == 0) {
        ::close(fds[0]);
        // Threads the child starts (a pool's) take Qt's own event loop instead of glib's: the
        // locks glib keeps were copied as they stood at the fork, and another thread of the
        // parent may have held one.
        ::setenv("QT_NO_THREADED_GLIB", "1", 1);
        std::string out;
        const std::string reason = setup ? setup() : std::string();
        if (!reason.empty()) {
            out = "S" + reason;
        } else {
            ChildChecks checks;
            check(checks);
            out = "F" + checks.Failures();
        }
        for (size_t done = 0; done < out.size();) {
            const ssize_t n = ::write(fds[1], out.data() + done, out.size() - done);
            if (n <= 0) break;
            done += size_t(n);
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string in;
    char buffer[512];
    for (;;) {
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n > 0) {
            in.append(buffer, size_t(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        break;
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (in.empty()) {
        report.text = WIFSIGNALED(status) ? "the child died of signal " + std::to_string(WTERMSIG(status))
                                          : "the child reported nothing";
        return report;
    }
    report.skipped = in[0] == 'S';
    report.text = in.substr(1);
    return report;
}

// Drops the child to the user and group nobody (65534), without supplementary groups, when it
// runs as root; another user stays as it is.
inline std::string DropToUnprivileged() {
    if (::geteuid() != 0) return std::string();
    if (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0)
        return "cannot become nobody: " + std::string(std::strerror(errno));
    return std::string();
}

namespace forked_detail {
inline bool writeText(const char* path, const std::string& text) {
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    ::close(fd);
    return ok;
}
}  // namespace forked_detail

// Gives the child a mount namespace of its own, where it may mount (as root directly, else
// through a user namespace that maps this user to root); mounts made there never reach the
// rest of the system and go with the child.
inline std::string PrivateMounts() {
    if (::geteuid() == 0) {
        if (::unshare(CLONE_NEWNS) != 0) return "no mount namespace: " + std::string(std::strerror(errno));
    } else {
        const uid_t uid = ::geteuid();
        const gid_t gid = ::getegid();
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return "no user and mount namespace: " + std::string(std::strerror(errno));
        forked_detail::writeText("/proc/self/setgroups", "deny");
        if (!forked_detail::writeText("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
            !forked_detail::writeText("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
            return "cannot map the user into its namespace";
    }
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return "cannot make the mounts private: " + std::string(std::strerror(errno));
    return std::string();
}

// In a child with PrivateMounts: mounts a bind of `from` at `at`, or a tmpfs at `at` when `from`
// is empty. Answers "" or why it failed.
inline std::string MountInChild(const std::string& from, const std::string& at) {
    const int rc = from.empty() ? ::mount("tavra-test", at.c_str(), "tmpfs", 0, "size=1m")
                                : ::mount(from.c_str(), at.c_str(), nullptr, MS_BIND, nullptr);
    return rc == 0 ? std::string() : "cannot mount at " + at + ": " + std::strerror(errno);
}
