#pragma once
// The preferences window's road to the version check (prefswindow's PrefsVerCheck over
// feedback's VerCheckMng), installed with the version-check module. Main thread only.
#include "prefswindow/PrefsVerCheck.h"

class AppPrefsVerCheck : public PrefsVerCheck {
public:
    int32_t CheckIntervalDay() override;
    void SetCheckIntervalDay(int32_t days) override;
    double LastCheckDate() override;
    void CheckNow(bool showCheckingUI, bool withUI) override;
};
