#pragma once
// What the preferences window's advanced page asks of the version check, which lives above this
// module (feedback): the check interval in days (read and written), the date of the last check
// and a check at once. The application installs the implementation over VerCheckMng at start-up.
//
// Default: a stand-in that keeps the interval in memory for the session only (7 at start), knows
// of no check (0 seconds) and logs that the check is not built. It never touches a file.
// Threads: main thread only.
#include <cstdint>

#include "commands/Service.h"

class PrefsVerCheck : public Service<PrefsVerCheck> {
public:
    virtual int32_t CheckIntervalDay();
    virtual void SetCheckIntervalDay(int32_t days);
    // Seconds from the epoch of the last check; 0 (or less) when none was made.
    virtual double LastCheckDate();
    // Starts a check now; the caller keeps nothing of it.
    virtual void CheckNow(bool showCheckingUI, bool withUI);

private:
    int32_t m_interval = 7;
};
