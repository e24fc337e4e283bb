#pragma once
// The application's preference store: one PrefMng on "tavra4.pref" in the settings folder
// (SpFolders::AppPrefFile). Opened at start-up before any module reads its settings, saved last
// at quit. Until InitAppPref has found the file every call does nothing and answers "", null
// or 0. Main thread only.
#include <QString>

#include "framework/Dictionary.h"

#include <cstdint>

class PrefMng;

namespace AppPref {
// Opens the store on SpFolders::AppPrefFile (creating the file when missing), after removing the
// temporary files of killed saves from the settings folder (AtomicSave::SweepFolder).
void InitAppPref();
// Stores App()->VersionNum() under "AppPref:LastOpenVer" and writes the file.
void SaveAppPref();
void AppPref_SetPref(const QString& key, const QString& value);
// The text setting; "" when missing; "NOT String data" for a value that is no text.
QString AppPref_GetPref(const QString& key);
// A null dictionary is stored as the text " " (and reads back as null).
void AppPref_SetDict(const QString& key, const DictionaryPtr& value);
// The dictionary setting; null when missing or not a dictionary.
DictionaryPtr AppPref_GetDict(const QString& key);
// The version number stored at the last quit; 0 when missing or not a number.
int32_t LastOpenVer();

// The store, or nullptr before InitAppPref.
PrefMng* PM();
// Drops the store (module finalisation at quit; tests start over with it).
void ReleaseAppPref();
}  // namespace AppPref
