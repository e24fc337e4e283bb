#pragma once
// Environment variables set for a test's lifetime: each one's first value (or its absence) is
// kept and put back when the object goes (Restore puts them back earlier).
#include <QByteArray>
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
    void Set(const char* name, const QString& value) {
        if (!m_saved.count(name))
            m_saved[name] = qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name)) : std::nullopt;
        qputenv(name, QFile::encodeName(value));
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
    std::map<std::string, std::optional<QByteArray>> m_saved;
};
