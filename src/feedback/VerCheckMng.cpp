/*
 * Keeps the version check's settings in one state object, loads and saves them through AppPref,
 * and decides when a check runs. InitVerCheckMng loads the settings and starts a one-shot timer;
 * when it fires, CheckIfNeed compares the last check's date with the clock and may call CheckNow.
 * Saving writes whatever the state holds, so it must follow loading, or defaults would replace the
 * stored values.
 */
#include "feedback/VerCheckMng.h"

#include <QDateTime>
#include <QTimer>

#include "feedback/AppVerChecker.h"
#include "feedback/VerCheckRules.h"
#include "feedback/WinVerCheckResp.h"
#include "foundation/ErrMng.h"
#include "framework/Exceptions.h"
#include "framework/Hook.h"
#include "settings/AppPref.h"

namespace {
struct VerCheckState {
    int32_t checkIntervalDay = 7;
    // Seconds since the epoch, as Now gives them. Empty means no date is known; it is saved as 0.0
    // and so comes back as 0.0, not as empty.
    std::optional<double> lastCheckDate;
    QString ignoreVer;
    Hook<std::function<double()>> clock;
    // Read once by InitVerCheckMng, so a change after that does not move a timer already running.
    int startDelayMs = 10000;
};

VerCheckState& VerCheckModule() {
    static VerCheckState state;
    return state;
}

const QString kVerCheckDictName = QStringLiteral("VerCheckMng");
}  // namespace

namespace VerCheckMng {

int32_t CheckIntervalDay() { return VerCheckModule().checkIntervalDay; }

void SetCheckIntervalDay(int32_t days) { VerCheckModule().checkIntervalDay = days; }

std::optional<double> LastCheckDate() { return VerCheckModule().lastCheckDate; }

void SetLastCheckDate(std::optional<double> seconds) { VerCheckModule().lastCheckDate = seconds; }

QString IgnoreVer() { return VerCheckModule().ignoreVer; }

void SetIgnoreVer(const QString& version) { VerCheckModule().ignoreVer = version; }

// Restores only what is stored; the clock and the start delay stay as set.
void ResetSettings() {
    VerCheckState& state = VerCheckModule();
    state.checkIntervalDay = 7;
    state.lastCheckDate.reset();
    state.ignoreVer.clear();
}

void LoadSettings(const DictionaryPtr& stored) {
    VerCheckState& state = VerCheckModule();
    // SettingsDict writes CompVer 100, so its own dictionaries pass, while one marked 101 is not
    // read. That path sets the date and interval but leaves ignoreVer alone.
    if (!stored || !stored->HasKey(QStringLiteral("CompVer")) ||
        stored->Value(QStringLiteral("CompVer")).Int32Value() > 100) {
        state.lastCheckDate = 0.0;
        state.checkIntervalDay = 7;
        return;
    }
    // A key the dictionary lacks keeps its default (interval 7, no date, nothing ignored).
    state.ignoreVer = stored->Lookup(QStringLiteral("IgnoreVer"), state.ignoreVer).StringValue();
    state.checkIntervalDay = stored->Lookup(QStringLiteral("CheckIntervalDay"), 7).Int32Value();
    state.lastCheckDate = stored->Lookup(QStringLiteral("LastCheckDate"), 0.0).DoubleValue();
}

DictionaryPtr SettingsDict() {
    const VerCheckState& state = VerCheckModule();
    auto dict = std::make_shared<Dictionary>();
    dict->SetValue(QStringLiteral("ClassName"), QStringLiteral("VerCheckMng"));
    dict->SetValue(QStringLiteral("Version"), int32_t(100));
    dict->SetValue(QStringLiteral("CompVer"), int32_t(100));
    dict->SetValue(QStringLiteral("IgnoreVer"), state.ignoreVer);
    dict->SetValue(QStringLiteral("CheckIntervalDay"), state.checkIntervalDay);
    dict->SetValue(QStringLiteral("LastCheckDate"), state.lastCheckDate.value_or(0.0));
    return dict;
}

void InitVerCheckMng() {
    LoadSettings(AppPref::AppPref_GetDict(kVerCheckDictName));
    // Nothing keeps this pointer: the object deletes itself at the end of Event_Action.
    new BackgroundVerChecker(VerCheckModule().startDelayMs);
}

void SaveVerCheckMng() {
    // Must come before SettingsDict, so that choices made in windows still open get into the saved
    // dictionary.
    WinVerCheckResp::StoreChoicesOfOpenWindows();
    AppPref::AppPref_SetDict(kVerCheckDictName, SettingsDict());
}

std::shared_ptr<AppVerChecker> CheckNow(bool showCheckingUI, bool withUI) {
    std::shared_ptr<AppVerChecker> checker =
        withUI ? std::shared_ptr<AppVerChecker>(std::make_shared<AppVerCheckerUI>()) : std::make_shared<AppVerChecker>();
    // Called only once a shared_ptr owns the checker, as it requires. The outcome comes later from
    // the event loop, so the caller can still set Complete on the returned checker.
    checker->Constructor(showCheckingUI);
    return checker;
}

void CheckIfNeed() {
    const double now = Now();
    const VerCheckState& state = VerCheckModule();
    // Without the checking window, a check that finds no update or fails shows no message box. The
    // date is not touched here; SetCheckedDate moves it.
    if (VerCheckRules::IsDue(state.checkIntervalDay, state.lastCheckDate, now)) CheckNow(false, true);
}

void SetCheckedDate() { VerCheckModule().lastCheckDate = Now(); }

std::function<double()> SetClock(std::function<double()> now) { return VerCheckModule().clock.Set(std::move(now)); }

double Now() {
    const VerCheckState& state = VerCheckModule();
    if (const std::function<double()> clock = state.clock.Get()) return clock();
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

void SetStartDelayMs(int milliseconds) { VerCheckModule().startDelayMs = milliseconds; }

}  // namespace VerCheckMng

BackgroundVerChecker::BackgroundVerChecker(int milliseconds) {
    // The timer is a child of this object, so it cannot fire after the object is gone.
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, &BackgroundVerChecker::Event_Action);
    timer->start(milliseconds);
}

void BackgroundVerChecker::Event_Action() {
    try {
        VerCheckMng::CheckIfNeed();
    } catch (const RuntimeException& e) {
        ErrMng::LogError(QStringLiteral("VerCheckMng"), e.Message());
    }
    // Placed after the try block so a logged failure also ends the object. Deletion is deferred
    // because the child timer is still delivering its signal.
    deleteLater();
}
