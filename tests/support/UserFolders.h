#pragma once
// The user folders of a test: HOME and the XDG folders a user's settings, data, caches and
// sockets live in, as folders of one root ("home", "config", "data", "cache", "state" and
// "runtime", the last with mode 0700), and the machine's shared folders a test may read (the MIME
// database, the icon themes, the applications' entries), which XDG_DATA_DIRS and XDG_CONFIG_DIRS
// name. The test main gives every test process such a user (support/TestMain.cpp); fixtures give a
// test a fresh one (ScopedEnv::SetUserFolders, support/UserSettingsTest.h).
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <sys/stat.h>

namespace UserFolders {

struct Folder {
    const char* variable;
    const char* name;
};
inline constexpr Folder kFolders[] = {{"HOME", "home"},           {"XDG_CONFIG_HOME", "config"},
                                      {"XDG_DATA_HOME", "data"},    {"XDG_CACHE_HOME", "cache"},
                                      {"XDG_STATE_HOME", "state"},  {"XDG_RUNTIME_DIR", "runtime"}};

// The machine's own data and configuration folders, never a user's.
inline constexpr char kSystemDataDirs[] = "/usr/local/share:/usr/share";
inline constexpr char kSystemConfigDirs[] = "/etc/xdg";

// Makes the folders in `root` and hands each variable with its folder to `set`; false when a
// folder could not be made.
template <class Set>
bool Make(const QString& root, Set&& set) {
    bool made = true;
    for (const Folder& folder : kFolders) {
        const QString path = root + QLatin1Char('/') + QLatin1String(folder.name);
        made &= QDir().mkpath(path);
        if (qstrcmp(folder.variable, "XDG_RUNTIME_DIR") == 0)
            made &= ::chmod(QFile::encodeName(path).constData(), 0700) == 0;
        set(folder.variable, path);
    }
    return made;
}

// The first folder or file `relative` names under the system's data folders (XDG_DATA_DIRS),
// never under the user's own (XDG_DATA_HOME); empty when none has it.
inline QString SystemData(const QString& relative) {
    QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dirs.isEmpty()) dirs = QString::fromLatin1(kSystemDataDirs);
    for (const QString& dir : dirs.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (!QDir::isAbsolutePath(dir)) continue;
        const QString path = QDir::cleanPath(dir + QLatin1Char('/') + relative);
        if (QFileInfo::exists(path)) return path;
    }
    return QString();
}

}  // namespace UserFolders
