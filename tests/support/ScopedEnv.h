#pragma once
// Environment variables set for a test's lifetime: each one's first value (or its absence) is
// kept and put back when the object goes (Restore puts them back earlier).
#include <QByteArray>
#include <QFile>
#include <QString>

#include "support/UserFolders.h"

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
    // A user's own folders inside `root` (support/UserFolders.h): HOME and the XDG folders'
    // variables name them.
    void SetUserFolders(const QString& root) {
        UserFolders::Make(root, [this](const char* variable, const QString& path) { Set(variable, path); });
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
