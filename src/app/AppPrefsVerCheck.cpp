/*
 * Passes each call straight on to VerCheckMng and keeps no state of its own.
 */
#include "app/AppPrefsVerCheck.h"

#include "feedback/VerCheckMng.h"

int32_t AppPrefsVerCheck::CheckIntervalDay() { return VerCheckMng::CheckIntervalDay(); }

void AppPrefsVerCheck::SetCheckIntervalDay(int32_t days) { VerCheckMng::SetCheckIntervalDay(days); }

// An empty answer from VerCheckMng becomes 0.0.
double AppPrefsVerCheck::LastCheckDate() { return VerCheckMng::LastCheckDate().value_or(0.0); }

void AppPrefsVerCheck::CheckNow(bool showCheckingUI, bool withUI) { VerCheckMng::CheckNow(showCheckingUI, withUI); }
