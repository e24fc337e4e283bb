#pragma once
// The renamer's settings: one dictionary in "RenamerLib.pref" in the settings folder, whose
// "ScriptLibrary" is the library of named rules (name to rule text, names compared without regard
// to letter case, kept in insertion order). Read once at start, written at quit only when its
// archive differs from the bytes read, through SettingsFile (a temporary file and a rename).
// A file that cannot be read is kept aside and the settings start fresh; without a settings
// folder start and quit go on with nothing read or written.
// Threads: main thread.
#include "framework/Dictionary.h"

#include <QString>
#include <utility>
#include <vector>

class FolderItem;

namespace RenamerMng {
// Puts back what a batch stopped half way left (RenamerPlan::RecoverJournals), then reads the
// settings.
void InitRenamerMng();
void SaveRenamerMng();
// The library, made with the eleven presets when the settings hold none; the same object at every
// call (a throw-away empty one before InitRenamerMng).
DictionaryPtr ScriptLibrary();
// "RenamerLib.pref" in the settings folder; null without one.
FolderItem GetPrefFile();
// The whole settings (tests).
DictionaryPtr PrefDict();
// Forgets the settings, as before InitRenamerMng (tests).
void ReleaseRenamerMng();
// The presets in their order: name, rule.
const std::vector<std::pair<QString, QString>>& Presets();
}  // namespace RenamerMng
