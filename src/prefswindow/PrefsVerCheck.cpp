/*
 * Keeps the check interval in memory, reports no last check, and passes a requested check to
 * ServiceLog::NotBuilt instead of running it.
 */
#include "prefswindow/PrefsVerCheck.h"

#include <QString>

int32_t PrefsVerCheck::CheckIntervalDay() { return m_interval; }

void PrefsVerCheck::SetCheckIntervalDay(int32_t days) { m_interval = days; }

double PrefsVerCheck::LastCheckDate() { return 0.0; }

void PrefsVerCheck::CheckNow(bool, bool) {
    ServiceLog::NotBuilt(QStringLiteral("WinAppPref"), QStringLiteral("VerCheckMng"));
}
