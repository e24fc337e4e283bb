/*
 * Moves the picture window settings between the atomic properties and one stored dictionary.
 * InitPVTPref sets the defaults, fetches the dictionary, keeps it in g_prefDict and lets
 * ReadSettings overwrite the defaults group by group. SavePVTPref later writes the properties into
 * that same dictionary and hands it back to the store. Loading has to come first: with nothing
 * held, saving hands over a new dictionary that lacks any unknown keys of the stored one.
 */
#include "picturewindow/PVTPref.h"

#include <QString>

#include <algorithm>
#include <exception>

#include "foundation/ErrMng.h"
#include "foundation/LogMng.h"
#include "settings/AppPref.h"

namespace PVTPref {
namespace {
const QString kSender = QStringLiteral("PVTPref");
// The same string is used twice: as the dictionary's name in the store and as the marker key
// inside it.
const QString kMarker = QString::fromLatin1(kPrefKey);
const QString kVersionKey = QStringLiteral("Version");
const QString kCompVersionKey = QStringLiteral("CompVersion");

// Main thread only (start-up and quit).
DictionaryPtr g_prefDict;

// Neither reader checks for the key or catches anything, so a standard exception from the lookup
// or the conversion ends ReadSettings and reaches the handler in InitPVTPref.
bool ReadBool(const Dictionary& d, const char* key) { return d.Value(QString::fromLatin1(key)).BooleanValue(); }
int32_t ReadInt(const Dictionary& d, const char* key) { return d.Value(QString::fromLatin1(key)).Int32Value(); }

// The version tests add up rather than exclude each other: version 101 reads the first two groups
// and leaves the third at its defaults, and a version below 100 reads nothing.
void ReadSettings(const Dictionary& d, int32_t version) {
    // Each value is taken as it is read, so a missing key leaves the earlier ones in place.
    if (version >= 100) {
        ShouldEnableEdit = ReadBool(d, "ShouldEnableEdit");
        ShouldEnableOverWriteExifPhoto = ReadBool(d, "ShouldEnableOverWriteExifPhoto");
        ShouldHidePanelWhenTabCountIs1 = ReadBool(d, "ShouldHidePanelWhenTabCountIs1");
        ShouldModifyExif = ReadBool(d, "ShouldModifyExif");
        ShouldUseMultiThread = ReadBool(d, "ShouldUseMultiThread");
        ShouldUseTab = ReadBool(d, "ShouldUseTab");
        // A hand-edited or damaged file must not give a tab height, a window without room for
        // a tab or an undo stack the program cannot hold.
        TabSize = std::clamp(ReadInt(d, "TabSize"), 0, 1);
        // A stored 0 becomes 1 and a stored 50 becomes 30.
        MaxTabCountPerWindow = std::clamp(ReadInt(d, "MaxTabCountPerWindow"), 1, 30);
        MaxUndoCount = std::clamp(ReadInt(d, "MaxUndoCount"), 1, 10);
    }
    if (version >= 101) {
        DefaultWindowWidth = ReadInt(d, "DefaultWindowWidth");
        DefaultWindowHeight = ReadInt(d, "DefaultWindowHeight");
    }
    if (version >= 102) {
        ShouldUseToolbar = ReadBool(d, "ShouldUseToolbar");
        ShouldUseDefaultOpenAsPicture = ReadBool(d, "ShouldUseDefaultOpenAsPicture");
        ShouldShowGuide = ReadBool(d, "ShouldShowGuide");
    }
}
}  // namespace

void ResetPVTPref() {
    ShouldEnableEdit = kDefaultShouldEnableEdit;
    ShouldEnableOverWriteExifPhoto = kDefaultShouldEnableOverWriteExifPhoto;
    ShouldHidePanelWhenTabCountIs1 = kDefaultShouldHidePanelWhenTabCountIs1;
    ShouldModifyExif = kDefaultShouldModifyExif;
    ShouldUseMultiThread = kDefaultShouldUseMultiThread;
    ShouldUseTab = kDefaultShouldUseTab;
    TabSize = kDefaultTabSize;
    MaxTabCountPerWindow = kDefaultMaxTabCountPerWindow;
    MaxUndoCount = kDefaultMaxUndoCount;
    DefaultWindowWidth = kDefaultDefaultWindowWidth;
    DefaultWindowHeight = kDefaultDefaultWindowHeight;
    ShouldUseToolbar = kDefaultShouldUseToolbar;
    // This name is a reference to TOpenImage::UseFrameworkReader, so resetting or loading it also
    // switches the reader used by the editing steps.
    ShouldUseDefaultOpenAsPicture = kDefaultShouldUseDefaultOpenAsPicture;
    ShouldShowGuide = kDefaultShouldShowGuide;
    g_prefDict.reset();
}

DictionaryPtr PrefDict() { return g_prefDict; }

void InitPVTPref() {
    ResetPVTPref();
    try {
        const DictionaryPtr dict = AppPref::AppPref_GetDict(kMarker);
        if (dict && dict->HasKey(kMarker)) {
            // Held before anything is read, so that after a failed read SavePVTPref still writes
            // into this dictionary and its other keys survive. A dictionary without the marker is
            // not held.
            g_prefDict = dict;
            const int32_t version = dict->Value(kVersionKey).Int32Value();
            // CompVersion decides whether the values are read at all, Version only how many.
            // Version 105 with CompVersion 102 is read in full; with CompVersion 103, or with
            // none, the defaults stay.
            if (dict->HasKey(kCompVersionKey) && dict->Value(kCompVersionKey).Int32Value() <= kVersion)
                ReadSettings(*dict, version);
        }
    } catch (const std::exception&) {
        ErrMng::LogError(kSender, QStringLiteral("PVTの初期設定読み込みに失敗しました"));
        return;
    }
    LogMng::AddToLog(kSender, QStringLiteral("PVTの初期設定読み込みが完了しました"));
}

void SavePVTPref() {
    DictionaryPtr dict = g_prefDict;
    // A dictionary without "CompVersion" is never read again; a fresh one lets the next start
    // read what is written now.
    if (dict && dict->HasKey(kCompVersionKey)) {
        const double stored = dict->Lookup(kVersionKey, double(kVersion)).DoubleValue();
        // The version is only ever raised: a stored 101 becomes 102, while a stored 105 stays, so
        // a newer dictionary is not relabelled as an older one.
        dict->SetValue(kVersionKey, std::max(double(kVersion), stored));
    } else {
        dict = NewDictionary();
        // InitPVTPref passes over a dictionary without this key, so a new one must carry it to be
        // read at the next start.
        dict->SetValue(kMarker, true);
        dict->SetValue(kVersionKey, kVersion);
        dict->SetValue(kCompVersionKey, kCompVersion);
        // Keeping the new dictionary makes a second save reuse it instead of building another.
        g_prefDict = dict;
    }
    dict->SetValue(QStringLiteral("ShouldEnableEdit"), ShouldEnableEdit.load());
    dict->SetValue(QStringLiteral("ShouldEnableOverWriteExifPhoto"), ShouldEnableOverWriteExifPhoto.load());
    dict->SetValue(QStringLiteral("ShouldHidePanelWhenTabCountIs1"), ShouldHidePanelWhenTabCountIs1.load());
    dict->SetValue(QStringLiteral("ShouldModifyExif"), ShouldModifyExif.load());
    dict->SetValue(QStringLiteral("ShouldUseMultiThread"), ShouldUseMultiThread.load());
    dict->SetValue(QStringLiteral("ShouldUseTab"), ShouldUseTab.load());
    dict->SetValue(QStringLiteral("TabSize"), TabSize.load());
    dict->SetValue(QStringLiteral("MaxTabCountPerWindow"), MaxTabCountPerWindow.load());
    dict->SetValue(QStringLiteral("MaxUndoCount"), MaxUndoCount.load());
    dict->SetValue(QStringLiteral("DefaultWindowWidth"), DefaultWindowWidth.load());
    dict->SetValue(QStringLiteral("DefaultWindowHeight"), DefaultWindowHeight.load());
    dict->SetValue(QStringLiteral("ShouldUseToolbar"), ShouldUseToolbar.load());
    dict->SetValue(QStringLiteral("ShouldUseDefaultOpenAsPicture"), ShouldUseDefaultOpenAsPicture.load());
    dict->SetValue(QStringLiteral("ShouldShowGuide"), ShouldShowGuide.load());
    AppPref::AppPref_SetDict(kMarker, dict);
}
}  // namespace PVTPref
