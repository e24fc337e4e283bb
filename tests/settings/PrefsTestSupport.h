#pragma once
// Shared by the preference, dictionary file, location and settings document tests: a user of the
// test's own in a temporary folder, a capture of the message boxes, the
// debug-log rows and the system log, a fake application object, and file helpers.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <sys/resource.h>
#include <vector>

#include "foundation/ErrorTestSupport.h"
#include "foundation/ModMessage.h"
#include "support/MessageRecorder.h"
#include "support/ScopedEnv.h"
#include "support/UserSettingsTest.h"
#include "settings/AppPref.h"
#include "settings/SpFolders.h"
#include "framework/Hook.h"

namespace PrefsTest {

using ::ScopedEnv;

// Answers every message box with its cancel-like button ("続行" for the unexpected-error dialog)
// or else its first button, and keeps what was asked.
class MessageCapture : public MessageRecorder {
public:
    MessageCapture()
        : MessageRecorder([](const MessageRequest& r) {
              if (r.buttons.contains(QStringLiteral("続行"))) return QStringLiteral("続行");
              return r.buttons.isEmpty() ? QString() : r.buttons.front();
          }) {}
};

// A fake application object with a chosen version number.
class VersionApp : public AppBase {
public:
    explicit VersionApp(int32_t version) : m_version(version), m_previous(App()) { SetApp(this); }
    ~VersionApp() override { SetApp(m_previous); }
    int32_t VersionNum() const override { return m_version; }
    void SleepCurrentThread(int32_t) override {}
    void Quit(int32_t code) override { quits.push_back(code); }
    std::vector<int32_t> quits;

private:
    int32_t m_version;
    AppBase* m_previous;
};

// Logging on for a scope; Rows() answers the rows of the log window as "sender|message".
class LogRows {
public:
    LogRows() {
        ResetLog();
        LogMng::SetLogMng_ShouldShowLog(true);
    }
    ~LogRows() { ResetLog(); }
    QStringList Rows() const {
        LogMng::FlushPending();
        QStringList rows;
        if (WinTavraLog* window = LogMng::CurrentWindow())
            for (int i = 0; i < window->RowCount(); ++i)
                rows << window->CellText(i, 1) + QLatin1Char('|') + window->CellText(i, 2);
        return rows;
    }
};

// A user of the test's own (support/UserSettingsTest.h) whose preferences the test opens itself,
// with no folder factory before and after, the system log and the message boxes captured.
class SandboxTest : public UserSettingsTest {
protected:
    SandboxTest() : UserSettingsTest(TestUser::Prefs::Closed) {}

    SyslogCapture syslog;
    MessageCapture messages;

private:
    ScopedHook<&SpFolders::SetFolderFactory> m_noFolderFactory;
};

inline QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Files in the folder whose names begin with the prefix.
inline QStringList FilesStartingWith(const QString& folder, const QString& prefix) {
    return QDir(folder).entryList({prefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden, QDir::Name);
}

// Limits the size of every file this process writes for a scope, so a write fails midway (the
// limit holds for root too). SIGXFSZ is ignored meanwhile, so the write fails with EFBIG.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }

private:
    rlimit m_saved{};
    void (*m_handler)(int) = nullptr;
};

// The archive of the empty dictionary.
inline QByteArray EmptyArchive() { return QByteArray::fromHex("000000060384"); }

}  // namespace PrefsTest
