// Provisional: replaced by the log window implementation.
#include "foundation/LogMng.h"

#include "framework/Format.h"

#include <atomic>

namespace {
std::atomic<bool> g_on{false};
}

namespace LogMng {
bool LogMng_ShouldShowLog() { return g_on.load(); }
void SetLogMng_ShouldShowLog(bool on) { g_on.store(on); }
void AddToLog(const QString&, const QString&) {}
void AddToLogAsErr(const QString&, const QString&) {}
QString TimeText(double microseconds) { return Format(microseconds / 1000.0, QStringLiteral("000000000")) + QStringLiteral("ms"); }
WinTavraLog* CurrentWindow() { return nullptr; }
void FlushPending() {}
}  // namespace LogMng
