#pragma once
// The online version check's module: its three settings (check interval in days, last check
// date, ignored version), their storage under "VerCheckMng" in the application preferences, the
// start-up timer and the checks themselves.
//
// "LastCheckDate" counts seconds from the Unix epoch. A stored dictionary that lacks a key keeps
// that key's default. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <QObject>
#include <QString>

#include "framework/Dictionary.h"

class AppVerChecker;

namespace VerCheckMng {
// Settings (module properties).
int32_t CheckIntervalDay();
void SetCheckIntervalDay(int32_t days);
// Seconds from the epoch of the last check that reached the server; nullopt before
// InitVerCheckMng, 0 for never.
std::optional<double> LastCheckDate();
void SetLastCheckDate(std::optional<double> seconds);
QString IgnoreVer();
void SetIgnoreVer(const QString& version);
// Back to the values of a fresh start (7, none, empty): tests.
void ResetSettings();

// Reads the settings from a stored dictionary (null: none) as InitVerCheckMng does, without
// the timer.
void LoadSettings(const DictionaryPtr& stored);
// The dictionary SaveVerCheckMng stores: "ClassName", "Version", "CompVer", "IgnoreVer",
// "CheckIntervalDay", "LastCheckDate", in this order.
DictionaryPtr SettingsDict();

// Start-up: reads the settings and arms the single-shot timer that runs CheckIfNeed.
void InitVerCheckMng();
// Quit: stores the settings (open new-version windows give their choice first).
void SaveVerCheckMng();
// Starts a check now; the request is under way when it returns. WithUI makes a checker that
// reports its outcome (AppVerCheckerUI). The caller may drop the answer.
std::shared_ptr<AppVerChecker> CheckNow(bool showCheckingUI, bool withUI);
// Starts a check without progress window when it is due.
void CheckIfNeed();
// The last check date becomes now.
void SetCheckedDate();

// The clock (seconds from the epoch) and the start-up delay (10 s): tests set them. An empty
// clock restores the system's; SetClock answers the previous one.
std::function<double()> SetClock(std::function<double()> now);
double Now();
void SetStartDelayMs(int milliseconds);
}  // namespace VerCheckMng

// The start-up timer: fires once, runs CheckIfNeed (swallowing its failure) and lets itself go.
class BackgroundVerChecker : public QObject {
    Q_OBJECT
public:
    explicit BackgroundVerChecker(int milliseconds);

private:
    void Event_Action();
};
