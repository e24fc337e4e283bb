#pragma once
// Shared by the pickup tests: a sandbox whose HOME and XDG folders lie in a temporary folder (so
// the settings folder, the working pickups folder and the trash are the test's own), the
// application store opened there, the archive class of plain file items, a capture of the
// system-log lines and a scripted message box.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/ModMessage.h"
#include "support/MessageRecorder.h"
#include "support/UserSettingsTest.h"
#include "framework/FolderItem.h"
#include "model/ModelRegistry.h"
#include "settings/AppPref.h"
#include "settings/DictionaryServices.h"
#include "settings/SpFolders.h"
#include "support/SyslogLines.h"

namespace PickupTest {

inline QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

inline void WriteBytes(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// The system-log line ErrMng::LogError writes.
inline QString ErrLine(const QString& sender, const QString& message) {
    return QStringLiteral("[err] sender=") + sender + QStringLiteral(",msg=") + message;
}

// Answers the message boxes with a chosen caption (the action caption when none is chosen) and
// keeps what was asked.
using Answers = MessageRecorder;

class PickupSandbox : public UserSettingsTest {
protected:
    void SetUp() override {
        UserSettingsTest::SetUp();
        ModelRegistry::RegisterArchiveClasses();
    }

    FolderItem Item(const QString& relative) const { return FolderItem(Path(relative)); }
    // A file under "files/" with the contents.
    FolderItem MakeFile(const QString& relative, const QByteArray& contents = "x") const {
        const QString path = Path(QStringLiteral("files/") + relative);
        WriteBytes(path, contents);
        return FolderItem(path);
    }
    FolderItem Working() const { return SpFolders::Pickups(); }

    SyslogLines syslog;
    Answers answers;
};

}  // namespace PickupTest
