/*
 * Keeps the picture window's settings in process-wide atomics and carries them between the
 * program's preference store and the code that reads them. InitPVTPref first puts defaults in
 * place, then lets ReadSettings overwrite them from the stored dictionary as far as its version
 * allows. The accessors afterwards work on memory alone, so a changed setting reaches the store
 * through SavePVTPref. The dictionary found at start is held in g_prefDict, and saving writes into
 * that same object.
 */
#include "picturewindow/PVTPref.h"

#include <QString>

#include <algorithm>
#include <atomic>
#include <exception>

#include "foundation/ErrMng.h"
#include "foundation/LogMng.h"
#include "settings/AppPref.h"

namespace PVTPref {
namespace {
const QString kSender = QStringLiteral("PVTPref");
// Serves twice: as the name the dictionary is filed under in AppPref, and as a key inside it that
// InitPVTPref requires before accepting the dictionary.
const QString kMarker = QString::fromLatin1(kPrefKey);
const QString kVersionKey = QStringLiteral("Version");
const QString kCompVersionKey = QStringLiteral("CompVersion");

// The settings behind the accessors (PVTPref.h), from program start on their defaults.
struct PVTPrefValues {
    // Each setting is atomic by itself, so a reader on another thread gets a whole value. Nothing
    // ties two settings together: a width and a height read in turn may come from different
    // updates.
    std::atomic<bool> ShouldEnableEdit{kDefaultShouldEnableEdit};
    std::atomic<bool> ShouldEnableOverWriteExifPhoto{kDefaultShouldEnableOverWriteExifPhoto};
    std::atomic<bool> ShouldHidePanelWhenTabCountIs1{kDefaultShouldHidePanelWhenTabCountIs1};
    std::atomic<bool> ShouldModifyExif{kDefaultShouldModifyExif};
    std::atomic<bool> ShouldUseMultiThread{kDefaultShouldUseMultiThread};
    std::atomic<bool> ShouldUseTab{kDefaultShouldUseTab};
    std::atomic<int32_t> TabSize{kDefaultTabSize};
    std::atomic<int32_t> MaxTabCountPerWindow{kDefaultMaxTabCountPerWindow};
    std::atomic<int32_t> MaxUndoCount{kDefaultMaxUndoCount};
    std::atomic<int32_t> DefaultWindowWidth{kDefaultDefaultWindowWidth};
    std::atomic<int32_t> DefaultWindowHeight{kDefaultDefaultWindowHeight};
    std::atomic<bool> ShouldUseToolbar{kDefaultShouldUseToolbar};
    std::atomic<bool> ShouldShowGuide{kDefaultShouldShowGuide};
};

// A function-local static is built on the first call, so an accessor used while other globals are
// still being initialised finds the defaults already set.
PVTPrefValues& pvtPrefValues() {
    static PVTPrefValues values;
    return values;
}

// Main thread only (start-up and quit).
DictionaryPtr g_prefDict;

// ReadBool and ReadInt do not catch: an exception from the dictionary leaves ReadSettings too and
// ends in InitPVTPref's handler.
bool ReadBool(const Dictionary& d, const char* key) { return d.Value(QString::fromLatin1(key)).BooleanValue(); }
int32_t ReadInt(const Dictionary& d, const char* key) { return d.Value(QString::fromLatin1(key)).Int32Value(); }

// The version blocks add up. A file of version 101 fills the first two and leaves the settings of
// the third on the defaults from ResetPVTPref; one below 100 fills none. A new setting needs a
// block with a higher number, or older files would be asked for a key they never had.
void ReadSettings(const Dictionary& d, int32_t version) {
    // Each value is taken as it is read, so a missing key leaves the earlier ones in place.
    if (version >= 100) {
        SetShouldEnableEdit(ReadBool(d, "ShouldEnableEdit"));
        SetShouldEnableOverWriteExifPhoto(ReadBool(d, "ShouldEnableOverWriteExifPhoto"));
        SetShouldHidePanelWhenTabCountIs1(ReadBool(d, "ShouldHidePanelWhenTabCountIs1"));
        SetShouldModifyExif(ReadBool(d, "ShouldModifyExif"));
        SetShouldUseMultiThread(ReadBool(d, "ShouldUseMultiThread"));
        SetShouldUseTab(ReadBool(d, "ShouldUseTab"));
        // A hand-edited or damaged file must not give a tab height, a window without room for
        // a tab or an undo stack the program cannot hold.
        SetTabSize(std::clamp(ReadInt(d, "TabSize"), 0, 1));
        // Out-of-range numbers move to the nearest end: a stored 0 becomes 1 and a stored 50
        // becomes 30.
        SetMaxTabCountPerWindow(std::clamp(ReadInt(d, "MaxTabCountPerWindow"), 1, 30));
        SetMaxUndoCount(std::clamp(ReadInt(d, "MaxUndoCount"), 1, 10));
    }
    if (version >= 101) {
        SetDefaultWindowWidth(ReadInt(d, "DefaultWindowWidth"));
        SetDefaultWindowHeight(ReadInt(d, "DefaultWindowHeight"));
    }
    if (version >= 102) {
        SetShouldUseToolbar(ReadBool(d, "ShouldUseToolbar"));
        SetShouldUseDefaultOpenAsPicture(ReadBool(d, "ShouldUseDefaultOpenAsPicture"));
        SetShouldShowGuide(ReadBool(d, "ShouldShowGuide"));
    }
}
}  // namespace

bool ShouldEnableEdit() { return pvtPrefValues().ShouldEnableEdit.load(); }
void SetShouldEnableEdit(bool value) { pvtPrefValues().ShouldEnableEdit.store(value); }
bool ShouldEnableOverWriteExifPhoto() { return pvtPrefValues().ShouldEnableOverWriteExifPhoto.load(); }
void SetShouldEnableOverWriteExifPhoto(bool value) { pvtPrefValues().ShouldEnableOverWriteExifPhoto.store(value); }
bool ShouldHidePanelWhenTabCountIs1() { return pvtPrefValues().ShouldHidePanelWhenTabCountIs1.load(); }
void SetShouldHidePanelWhenTabCountIs1(bool value) { pvtPrefValues().ShouldHidePanelWhenTabCountIs1.store(value); }
bool ShouldModifyExif() { return pvtPrefValues().ShouldModifyExif.load(); }
void SetShouldModifyExif(bool value) { pvtPrefValues().ShouldModifyExif.store(value); }
bool ShouldUseMultiThread() { return pvtPrefValues().ShouldUseMultiThread.load(); }
void SetShouldUseMultiThread(bool value) { pvtPrefValues().ShouldUseMultiThread.store(value); }
bool ShouldUseTab() { return pvtPrefValues().ShouldUseTab.load(); }
void SetShouldUseTab(bool value) { pvtPrefValues().ShouldUseTab.store(value); }
int32_t TabSize() { return pvtPrefValues().TabSize.load(); }
// Stores the number as given. The 0 to 1 range is applied in ReadSettings, so other callers must
// keep to it themselves. The same goes for the tab and undo counts below.
void SetTabSize(int32_t value) { pvtPrefValues().TabSize.store(value); }
int32_t MaxTabCountPerWindow() { return pvtPrefValues().MaxTabCountPerWindow.load(); }
void SetMaxTabCountPerWindow(int32_t value) { pvtPrefValues().MaxTabCountPerWindow.store(value); }
int32_t MaxUndoCount() { return pvtPrefValues().MaxUndoCount.load(); }
void SetMaxUndoCount(int32_t value) { pvtPrefValues().MaxUndoCount.store(value); }
int32_t DefaultWindowWidth() { return pvtPrefValues().DefaultWindowWidth.load(); }
void SetDefaultWindowWidth(int32_t value) { pvtPrefValues().DefaultWindowWidth.store(value); }
int32_t DefaultWindowHeight() { return pvtPrefValues().DefaultWindowHeight.load(); }
void SetDefaultWindowHeight(int32_t value) { pvtPrefValues().DefaultWindowHeight.store(value); }
bool ShouldUseToolbar() { return pvtPrefValues().ShouldUseToolbar.load(); }
void SetShouldUseToolbar(bool value) { pvtPrefValues().ShouldUseToolbar.store(value); }
// This setting lives in TOpenImage, not in PVTPrefValues, so there is no second copy to keep in
// step.
bool ShouldUseDefaultOpenAsPicture() { return TOpenImage::UseFrameworkReader(); }
void SetShouldUseDefaultOpenAsPicture(bool value) { TOpenImage::SetUseFrameworkReader(value); }
bool ShouldShowGuide() { return pvtPrefValues().ShouldShowGuide.load(); }
void SetShouldShowGuide(bool value) { pvtPrefValues().ShouldShowGuide.store(value); }

// Also lets go of the held dictionary, so a save straight after a reset builds a new one.
void ResetPVTPref() {
    SetShouldEnableEdit(kDefaultShouldEnableEdit);
    SetShouldEnableOverWriteExifPhoto(kDefaultShouldEnableOverWriteExifPhoto);
    SetShouldHidePanelWhenTabCountIs1(kDefaultShouldHidePanelWhenTabCountIs1);
    SetShouldModifyExif(kDefaultShouldModifyExif);
    SetShouldUseMultiThread(kDefaultShouldUseMultiThread);
    SetShouldUseTab(kDefaultShouldUseTab);
    SetTabSize(kDefaultTabSize);
    SetMaxTabCountPerWindow(kDefaultMaxTabCountPerWindow);
    SetMaxUndoCount(kDefaultMaxUndoCount);
    SetDefaultWindowWidth(kDefaultDefaultWindowWidth);
    SetDefaultWindowHeight(kDefaultDefaultWindowHeight);
    SetShouldUseToolbar(kDefaultShouldUseToolbar);
    SetShouldUseDefaultOpenAsPicture(kDefaultShouldUseDefaultOpenAsPicture);
    SetShouldShowGuide(kDefaultShouldShowGuide);
    g_prefDict.reset();
}

DictionaryPtr PrefDict() { return g_prefDict; }

void InitPVTPref() {
    ResetPVTPref();
    try {
        const DictionaryPtr dict = AppPref::AppPref_GetDict(kMarker);
        if (dict && dict->HasKey(kMarker)) {
            // Held before the compatibility test, so a dictionary whose settings are not read can
            // still be the one SavePVTPref writes into. Keys this code does not know stay in it.
            g_prefDict = dict;
            const int32_t version = dict->Value(kVersionKey).Int32Value();
            // CompVersion is the lowest program version able to read the file. If kVersion were
            // 102, a file with Version 105 and CompVersion 100 would be read, and one with
            // CompVersion 103 would leave the defaults.
            if (dict->HasKey(kCompVersionKey) && dict->Value(kCompVersionKey).Int32Value() <= kVersion)
                ReadSettings(*dict, version);
        }
    } catch (const std::exception&) {
        // Settings read before the failure keep their stored values, and the rest stay on
        // defaults.
        ErrMng::LogError(kSender, QStringLiteral("PVTの初期設定読み込みに失敗しました"));
        return;
    }
    // Reached as well when no usable dictionary was found and the defaults stand.
    LogMng::AddToLog(kSender, QStringLiteral("PVTの初期設定読み込みが完了しました"));
}

void SavePVTPref() {
    DictionaryPtr dict = g_prefDict;
    // A dictionary without "CompVersion" is never read again; a fresh one lets the next start
    // read what is written now.
    if (dict && dict->HasKey(kCompVersionKey)) {
        // The version never goes down: with kVersion 102, a stored 105 stays 105 and a stored 101
        // becomes 102. A missing version counts as kVersion.
        const double stored = dict->Lookup(kVersionKey, double(kVersion)).DoubleValue();
        dict->SetValue(kVersionKey, std::max(double(kVersion), stored));
    } else {
        dict = NewDictionary();
        dict->SetValue(kMarker, true);
        dict->SetValue(kVersionKey, kVersion);
        dict->SetValue(kCompVersionKey, kCompVersion);
        // Held so that a later save in this run updates this dictionary.
        g_prefDict = dict;
    }
    // The key names from here on must match those in ReadSettings letter for letter.
    dict->SetValue(QStringLiteral("ShouldEnableEdit"), ShouldEnableEdit());
    dict->SetValue(QStringLiteral("ShouldEnableOverWriteExifPhoto"), ShouldEnableOverWriteExifPhoto());
    dict->SetValue(QStringLiteral("ShouldHidePanelWhenTabCountIs1"), ShouldHidePanelWhenTabCountIs1());
    dict->SetValue(QStringLiteral("ShouldModifyExif"), ShouldModifyExif());
    dict->SetValue(QStringLiteral("ShouldUseMultiThread"), ShouldUseMultiThread());
    dict->SetValue(QStringLiteral("ShouldUseTab"), ShouldUseTab());
    dict->SetValue(QStringLiteral("TabSize"), TabSize());
    dict->SetValue(QStringLiteral("MaxTabCountPerWindow"), MaxTabCountPerWindow());
    dict->SetValue(QStringLiteral("MaxUndoCount"), MaxUndoCount());
    dict->SetValue(QStringLiteral("DefaultWindowWidth"), DefaultWindowWidth());
    dict->SetValue(QStringLiteral("DefaultWindowHeight"), DefaultWindowHeight());
    dict->SetValue(QStringLiteral("ShouldUseToolbar"), ShouldUseToolbar());
    dict->SetValue(QStringLiteral("ShouldUseDefaultOpenAsPicture"), ShouldUseDefaultOpenAsPicture());
    dict->SetValue(QStringLiteral("ShouldShowGuide"), ShouldShowGuide());
    AppPref::AppPref_SetDict(kMarker, dict);
}
}  // namespace PVTPref
