#pragma once
// The system questions the program asks: Gestalt selectors (the system version, "sysv") and the
// free heap memory. DefaultSystemInfo answers "sysv" with 0x1099, the newest system version its
// callers know, so they take their path for a modern system. Tests install a fake; a fake may raise FunctionNotFoundException to
// stand for a missing system function. Any thread may ask; installing is done by tests up front.
#include <QString>
#include <cstdint>

class SystemInfo {
public:
    virtual ~SystemInfo() = default;
    // Answers whether the four-character selector is known; its value goes to result.
    virtual bool Gestalt(const QString& selector, int32_t& result) = 0;
    // Free bytes available to the program, at most 2147483647.
    virtual int32_t FreeMem() = 0;

    // The provider in force; the default one unless a test installed another.
    static SystemInfo& Current();
    // Installs a provider (nullptr restores the default). The caller keeps it alive while installed.
    static void Install(SystemInfo* info);
};

class DefaultSystemInfo : public SystemInfo {
public:
    bool Gestalt(const QString& selector, int32_t& result) override;
    int32_t FreeMem() override;
};
