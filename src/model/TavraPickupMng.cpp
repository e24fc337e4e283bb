/*
 * Keeps three settings in one process-wide record and, at start-up, loads them and clears outlived
 * pickup files from the working folder. InitTavraPickupMng puts in defaults, overlays the stored
 * dictionary, sweeps temporary files and then runs the expiry pass, which needs the settings
 * already loaded. That pass gathers the expired files first and asks or removes afterwards, so the
 * folder is not changed while it is being listed. SaveTavraPickupMng writes back the same keys
 * that ReadSettings looks for.
 */
#include "model/TavraPickupMng.h"

#include <QString>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <utility>

#include "foundation/AtomicSave.h"
#include "foundation/ErrMng.h"
#include "foundation/ModMessage.h"
#include "framework/Clock.h"
#include "framework/Dictionary.h"
#include "framework/Exceptions.h"
#include "framework/FolderItem.h"
#include "framework/Hook.h"
#include "model/FileAction.h"
#include "settings/AppPref.h"
#include "settings/SpFolders.h"

namespace TavraPickupMng {

namespace {
// The settings behind the module's accessors.
struct TavraPickupMngPrefs {
    int32_t AutoSavingTerms = 0;
    int32_t OldPickupRemovingMethod = 0;
    bool IsEnablePickupItemDragging = false;
};

// The record is built on first use, so the accessors work even before InitTavraPickupMng; until
// then they answer 0, 0 and false, not the start-up defaults.
TavraPickupMngPrefs& tavraPickupMngPrefs() {
    static TavraPickupMngPrefs prefs;
    return prefs;
}
const QString kPickupMngSender = QStringLiteral("TavraPickupMng");
const QString kDictKey = QStringLiteral("Class:TavraPickupMng");
constexpr int32_t kPickupMngVersion = 100;
constexpr int64_t kSecondsPerDay = 24 * 3600;

Hook<FolderOpener> g_opener;

// C++ division rounds toward zero, which would move times before 1970 up a second. Here -1 by
// 1,000,000 gives q = 0 with remainder -1 and differing signs, so the answer is -1. The divisor
// must not be 0.
int64_t FloorDiv(int64_t value, int64_t by) {
    const int64_t q = value / by;
    return (value % by != 0 && (value < 0) != (by < 0)) ? q - 1 : q;
}

int32_t OpenFolder(const FolderItem& folder) {
    const FolderOpener opener = g_opener.Get();
    return opener ? opener(folder) : 0;
}

// The question of the asking methods; true when the user chose "削除".
bool AskForRemoval(const std::vector<FolderItem>& expired, bool toTrash) {
    const QString message =
        toTrash ? QStringLiteral("「作業中のピックアップ」内に自動保存期限の切れた項目があります。これをゴミ箱に捨ててよろしいですか？")
                : QStringLiteral("「作業中のピックアップ」内に自動保存期限の切れた項目があります。これを消去してよろしいですか？");
    // One item per line: the first carries the label, the later ones five full-width spaces, the
    // label's own width, so the names line up.
    QString explanation;
    for (size_t i = 0; i < expired.size(); ++i) {
        explanation += i == 0 ? QStringLiteral("対象項目：") : QStringLiteral("　　　　　");
        explanation += expired[i].DisplayName() + QLatin1Char('\r');
    }
    explanation += QStringLiteral(
        "今後もこのピックアップを利用する場合、「保留」したうえで対象ピックアップを「作業中のピックアップ」の外に移動します。");
    return ModMessage::Msg_ShowMessage(message, explanation, QStringLiteral("削除"), QStringLiteral("保留"), 2);
}

void ReadSettings() {
    const DictionaryPtr dict = AppPref::AppPref_GetDict(kDictKey);
    // The dictionary must hold its own name as a key, the mark SaveTavraPickupMng sets; without it
    // the defaults stay.
    if (!dict || !dict->HasKey(kDictKey)) return;
    // A missing key raises KeyNotFoundException, which ends the start-up step.
    if (dict->Value(QStringLiteral("Info:LeastVer")).Int32Value() > kPickupMngVersion) return;
    // Values are stored one by one, so a key missing further down leaves the earlier ones in
    // force, and the exception skips the sweep and the expiry pass.
    tavraPickupMngPrefs().AutoSavingTerms = dict->Value(QStringLiteral("AutoSavingTerms")).Int32Value();
    tavraPickupMngPrefs().OldPickupRemovingMethod = dict->Value(QStringLiteral("OldPickupRemovingMethod")).Int32Value();
    tavraPickupMngPrefs().IsEnablePickupItemDragging = dict->Value(QStringLiteral("IsEnablePickupItemDragging")).BooleanValue();
}

void RemoveExpired() {
    const int64_t now = CurrentSeconds();
    const FolderItem folder = SpFolders::Pickups();
    if (folder.IsNull() || !folder.Directory()) return;
    const std::vector<FolderItem> expired = ExpiredPickups(folder, now, tavraPickupMngPrefs().AutoSavingTerms);
    if (expired.empty()) return;
    // Odd values mean the Trash, and values up to 1 ask first: 3 gives remainder 1 and fails the
    // test below, so it moves files to the Trash unasked.
    const bool toTrash = tavraPickupMngPrefs().OldPickupRemovingMethod % 2 != 0;
    if (tavraPickupMngPrefs().OldPickupRemovingMethod <= 1) {
        OpenFolder(folder);
        // After a refusal nothing is remembered: pickups left in the folder are found and asked
        // about again at the next start.
        if (!AskForRemoval(expired, toTrash)) return;
    }
    if (toTrash) {
        FileAction::MoveFilesToTrash(expired);
    } else {
        for (const FolderItem& item : expired) FileAction::DeleteFolder(item, false);
    }
}
}  // namespace

int32_t AutoSavingTerms() { return tavraPickupMngPrefs().AutoSavingTerms; }
void SetAutoSavingTerms(int32_t value) { tavraPickupMngPrefs().AutoSavingTerms = value; }
int32_t OldPickupRemovingMethod() { return tavraPickupMngPrefs().OldPickupRemovingMethod; }
void SetOldPickupRemovingMethod(int32_t value) { tavraPickupMngPrefs().OldPickupRemovingMethod = value; }
bool IsEnablePickupItemDragging() { return tavraPickupMngPrefs().IsEnablePickupItemDragging; }
void SetIsEnablePickupItemDragging(bool value) { tavraPickupMngPrefs().IsEnablePickupItemDragging = value; }

void InitTavraPickupMng() {
    try {
        // Set before reading, so that absent or too new stored settings leave a term of 7 days and
        // the asking method.
        tavraPickupMngPrefs().AutoSavingTerms = 7;
        tavraPickupMngPrefs().OldPickupRemovingMethod = 0;
        ReadSettings();
        // Saves killed before their rename leave their temporary files beside the working pickups.
        const FolderItem working = SpFolders::Pickups();
        if (!working.IsNull()) AtomicSave::SweepFolder(working.NativePathBytes());
        RemoveExpired();
    } catch (...) {
        // Steps finished before the failure keep their effect, such as settings already read.
        ErrMng::LogError(kPickupMngSender, QStringLiteral("ERROR@Init"));
    }
}

void SaveTavraPickupMng() {
    const DictionaryPtr dict = NewDictionary();
    dict->SetValue(kDictKey, true);
    // This is the number ReadSettings compares with its own version: a build whose constant is
    // lower than the stored one ignores the whole dictionary.
    dict->SetValue(QStringLiteral("Info:LeastVer"), kPickupMngVersion);
    dict->SetValue(QStringLiteral("Info:Version"), kPickupMngVersion);
    dict->SetValue(QStringLiteral("AutoSavingTerms"), tavraPickupMngPrefs().AutoSavingTerms);
    dict->SetValue(QStringLiteral("OldPickupRemovingMethod"), tavraPickupMngPrefs().OldPickupRemovingMethod);
    dict->SetValue(QStringLiteral("IsEnablePickupItemDragging"), tavraPickupMngPrefs().IsEnablePickupItemDragging);
    AppPref::AppPref_SetDict(kDictKey, dict);
}

// Widened before multiplying, since 32 bits would overflow from 24,856 days on. 7 gives 604,800; 0
// and -3 both give 86,400.
int64_t TermSeconds(int32_t days) { return int64_t(days < 1 ? 1 : days) * kSecondsPerDay; }

int64_t CurrentSeconds() {
    timespec wall{};
    clock_gettime(CLOCK_REALTIME, &wall);
    const int64_t wallUs = int64_t(wall.tv_sec) * 1'000'000 + wall.tv_nsec / 1000;
    // With the real clock installed this is close to zero; a clock set 8 days ahead adds 691,200
    // seconds to the system time.
    const int64_t shiftUs = Clock::Current().Microseconds() - RealClock().Microseconds();
    return FloorDiv(wallUs + shiftUs, 1'000'000);
}

bool PickupCreationSeconds(const FolderItem& item, int64_t& seconds) {
    if (item.IsNull()) return false;
    struct statx sx {};
    // A link is examined itself, not its target, so it fails the regular-file test below. The mask
    // is checked for each field because statx may succeed without supplying everything requested.
    if (::statx(AT_FDCWD, item.NativePathBytes().constData(), AT_SYMLINK_NOFOLLOW,
                STATX_TYPE | STATX_BTIME | STATX_MTIME, &sx) != 0)
        return false;
    if (!(sx.stx_mask & STATX_TYPE) || !S_ISREG(sx.stx_mode)) return false;
    // Some file systems answer a zero birth time they do not keep.
    if ((sx.stx_mask & STATX_BTIME) && (sx.stx_btime.tv_sec != 0 || sx.stx_btime.tv_nsec != 0)) {
        seconds = sx.stx_btime.tv_sec;
        return true;
    }
    if (sx.stx_mask & STATX_MTIME) {
        seconds = sx.stx_mtime.tv_sec;
        return true;
    }
    return false;
}

std::vector<FolderItem> ExpiredPickups(const FolderItem& folder, int64_t nowSeconds, int32_t termDays) {
    std::vector<FolderItem> expired;
    // With now = 1,000,000 and a term of 7 days the limit is 395,200: a file created at 395,199
    // expires, one created at 395,200 stays.
    const int64_t limit = nowSeconds - TermSeconds(termDays);
    for (const FolderItem::ListEntry& entry : folder.ListEntries(FolderItem::ListDetail::Names)) {
        if (!entry.item.Name().endsWith(QStringLiteral(".pickup"), Qt::CaseInsensitive)) continue;
        int64_t created = 0;
        // The skip matters: the initial 0 would otherwise pass for a date in 1970 and count as
        // expired.
        if (!PickupCreationSeconds(entry.item, created)) continue;
        if (created < limit) expired.push_back(entry.item);
    }
    return expired;
}

int32_t OpenWithFolderOpener(const FolderItem& folder) { return OpenFolder(folder); }

FolderOpener SetFolderOpener(FolderOpener opener) {
    // The previous opener is handed back so that a caller can reinstall it later.
    return g_opener.Set(std::move(opener));
}

}  // namespace TavraPickupMng
