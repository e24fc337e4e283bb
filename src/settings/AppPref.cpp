/*
 * Keeps one PrefMng in g_pm and routes free functions to it. InitAppPref creates it, SaveAppPref
 * adds the running version and writes it out, and ReleaseAppPref drops it without calling
 * SavePref. The accessors test g_pm first, so they may be called outside that span.
 */
#include "settings/AppPref.h"

#include "foundation/AppBase.h"
#include "foundation/AtomicSave.h"
#include "framework/Format.h"
#include "settings/PrefMng.h"
#include "settings/SpFolders.h"

#include <cmath>
#include <memory>

namespace {
const QString LastOpenVerKey = QStringLiteral("AppPref:LastOpenVer");
std::unique_ptr<PrefMng> g_pm;
}  // namespace

namespace AppPref {

void InitAppPref() {
    const FolderItem file = SpFolders::AppPrefFile();
    if (file.IsNull()) return;
    // Saves killed before their rename leave their temporary files beside the stores.
    AtomicSave::SweepFolder(file.Parent().NativePathBytes());
    g_pm = std::make_unique<PrefMng>();
    g_pm->InitWithFolderItem(file);
}

void SaveAppPref() {
    if (!g_pm) return;
    // Stored as text because LastOpenVer reads it through AppPref_GetPref, which answers "NOT
    // String data" for a number.
    g_pm->SetPref(LastOpenVerKey, Variant(QString::number(App()->VersionNum())));
    g_pm->SavePref();
}

void AppPref_SetPref(const QString& key, const QString& value) {
    if (g_pm) g_pm->SetPref(key, Variant(value));
}

QString AppPref_GetPref(const QString& key) {
    if (!g_pm) return QString();
    const Variant value = g_pm->GetPref(key);
    if (value.IsNull()) return QString();
    if (value.VarType() != Variant::TypeString) return QStringLiteral("NOT String data");
    return value.StringValue();
}

void AppPref_SetDict(const QString& key, const DictionaryPtr& value) {
    if (g_pm) g_pm->SetPref(key, value ? Variant(value) : Variant());
}

DictionaryPtr AppPref_GetDict(const QString& key) {
    if (!g_pm) return nullptr;
    return g_pm->GetPref(key).ObjectAs<Dictionary>();
}

int32_t LastOpenVer() {
    const double number = Val(AppPref_GetPref(LastOpenVerKey));
    // Tested before the cast, since converting a double outside int32_t is undefined. NaN fails
    // both comparisons and needs its own test.
    if (std::isnan(number) || number > 2147483647.0 || number < -2147483648.0) return 0;
    return int32_t(number);
}

// g_pm keeps ownership: the pointer dangles after ReleaseAppPref.
PrefMng* PM() { return g_pm.get(); }

void ReleaseAppPref() { g_pm.reset(); }

}  // namespace AppPref
