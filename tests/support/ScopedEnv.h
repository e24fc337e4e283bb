#pragma once
// Environment variables set for a test's lifetime: each one's first value (or its absence) is
// kept and put back when the object goes (Restore puts them back earlier).
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <map>
#include <optional>
#include <string>

class ScopedEnv {
public:
    ScopedEnv() = default;
    ~ScopedEnv() { Restore(); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

    // Sets the variable to the path's file-system bytes.
    void Set(const char* name, const QString& value) { Set(name, QFile::encodeName(value)); }
    // Sets the variable to these bytes as they are.
    void Set(const char* name, const QByteArray& value) {
        Remember(name);
        qputenv(name, value);
    }
    void Set(const char* name, const char* value) { Set(name, QByteArray(value)); }
    void Unset(const char* name) {
        Remember(name);
        qunsetenv(name);
    }
    // A user's own folders inside `root`: home, config, data and runtime (and cache with
    // `withCache`) are made there, and HOME and the XDG folders' variables name them.
    void SetUserFolders(const QString& root, bool withCache = false) {
        struct Folder {
            const char* variable;
            const char* name;
        };
        static constexpr Folder kFolders[] = {{"HOME", "home"},
                                              {"XDG_CONFIG_HOME", "config"},
                                              {"XDG_DATA_HOME", "data"},
                                              {"XDG_RUNTIME_DIR", "runtime"},
                                              {"XDG_CACHE_HOME", "cache"}};
        for (const Folder& folder : kFolders) {
            if (!withCache && qstrcmp(folder.variable, "XDG_CACHE_HOME") == 0) continue;
            const QString path = root + QLatin1Char('/') + QLatin1String(folder.name);
            QDir().mkpath(path);
            Set(folder.variable, path);
        }
    }
    void Restore() {
        for (const auto& [name, value] : m_saved) {
            if (value)
                qputenv(name.c_str(), *value);
            else
                qunsetenv(name.c_str());
        }
        m_saved.clear();
    }

private:
    void Remember(const char* name) {
        if (!m_saved.count(name))
            m_saved[name] = qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name)) : std::nullopt;
    }
    std::map<std::string, std::optional<QByteArray>> m_saved;
};
