#pragma once
// A sandbox that is the freedesktop world of the applications while it lives: XDG_DATA_HOME
// ("home"), XDG_DATA_DIRS ("system", which links to the system's MIME database), XDG_CONFIG_HOME
// ("config") and XDG_CONFIG_DIRS ("etc") point into it and XDG_CURRENT_DESKTOP is empty; the
// variables are put back afterwards. WriteApp adds a .desktop file; Settle dates the folders
// and lists back, so the association cache trusts what it reads (a folder changed within the
// last second is read again at every call).
#include <QByteArray>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "support/Sandbox.h"
#include "support/ScopedEnv.h"
#include "support/UserFolders.h"

class DesktopAppsSandbox : public Sandbox {
public:
    DesktopAppsSandbox() {
        const QString mime = UserFolders::SystemData(QStringLiteral("mime"));
        EXPECT_FALSE(mime.isEmpty()) << "no shared MIME database";
        for (const char* dir : {"config", "etc", "home/applications", "system/applications"})
            MakeFolder(QString::fromLatin1(dir));
        if (!mime.isEmpty()) MakeLink(QStringLiteral("system/mime"), mime);
        m_env.Set("XDG_CONFIG_HOME", Path(QStringLiteral("config")));
        m_env.Set("XDG_CONFIG_DIRS", Path(QStringLiteral("etc")));
        m_env.Set("XDG_DATA_HOME", Path(QStringLiteral("home")));
        m_env.Set("XDG_DATA_DIRS", Path(QStringLiteral("system")));
        m_env.Set("XDG_CURRENT_DESKTOP", QString());
    }
    DesktopAppsSandbox(const DesktopAppsSandbox&) = delete;
    DesktopAppsSandbox& operator=(const DesktopAppsSandbox&) = delete;

    // "system/applications/<id>" with Name (and Name[ja] when given), the MIME types and Exec.
    FolderItem WriteApp(const QString& id, const QByteArray& name, const QByteArray& nameJa,
                        const QByteArray& mimeTypes, const QByteArray& exec = "viewer %f",
                        const QByteArray& extra = {}) const {
        QByteArray text = "[Desktop Entry]\nType=Application\nName=" + name + "\n";
        if (!nameJa.isEmpty()) text += "Name[ja]=" + nameJa + "\n";
        text += "Exec=" + exec + "\nIcon=" + id.section(QLatin1Char('.'), 0, 0).toUtf8() + "\nMimeType=" + mimeTypes +
                "\n" + extra;
        return MakeFile(QStringLiteral("system/applications/") + id, text);
    }
    QString AppPath(const QString& id) const { return Path(QStringLiteral("system/applications/") + id); }

    // The applications folders and the lists at a fixed time in the past plus `extraNs`.
    void Settle(int64_t extraNs = 0) const {
        const int64_t past = int64_t(1'600'000'000) * 1'000'000'000 + extraNs;
        for (const char* item : {"home/applications", "system/applications", "config/mimeapps.list",
                                 "etc/mimeapps.list", "home/applications/mimeapps.list",
                                 "system/applications/mimeapps.list"})
            if (QFile::exists(Path(QString::fromLatin1(item)))) SetModifiedNs(QString::fromLatin1(item), past);
    }

private:
    ScopedEnv m_env;
};
