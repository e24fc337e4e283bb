#pragma once
// What the preferences window's advanced page asks of the version check, which lives above this
// module (feedback): the check interval in days (read and written), the date of the last check
// and a check at once. The application installs the implementation over VerCheckMng at start-up
// (app's AppPrefsVerCheck).
//
// Threads: main thread only.
#include <cstdint>

#include "commands/Service.h"

class PrefsVerCheck : public Service<PrefsVerCheck> {
public:
    virtual int32_t CheckIntervalDay() = 0;
    virtual void SetCheckIntervalDay(int32_t days) = 0;
    // Seconds from the epoch of the last check; 0 (or less) when none was made.
    virtual double LastCheckDate() = 0;
    // Starts a check now; the caller keeps nothing of it.
    virtual void CheckNow(bool showCheckingUI, bool withUI) = 0;
};
