#pragma once
// The script settings: one dictionary shared by every script and context for the life of the
// program, never saved, beside the read-only system values "__System.Version" = "0005" and
// "__System.App" = "name=tAvra3&ver=f101", which always win over a stored value of their key.
// Keys compare without regard to letter case. Any thread may call (one mutex).
//
// The picture a graphics run draws on is not kept here: it travels with the run (TavraZUScript's
// chain), so runs on different threads never see each other's picture.
#include "framework/Variant.h"

#include <QString>

namespace TavraScriptMng {
void SetPref(const QString& key, const Variant& value);
// The value, or a null Variant for a key never stored.
Variant GetPref(const QString& key);
// Both dictionaries made anew (the first SetPref or GetPref does it).
void Init();
// Everything forgotten, as after a restart (tests).
void ResetForTesting();
}  // namespace TavraScriptMng
