#pragma once
// The settings of the picture windows and of picture editing: module properties with built-in
// defaults, read once at start-up (InitPVTPref, after the folder windows are restored) and written
// once at quit (SavePVTPref) as the dictionary "Class:PVTPref" of the application preference store.
// In between, the preferences window and the picture windows read and write them through the
// accessors below.
//
// Stored form: "Class:PVTPref" = true (the marker), "Version" (Int32 102 when made here; a read
// dictionary keeps its own, raised to at least 102 as a Double), "CompVersion" (Int32 100; values
// are read only while it is at most 102), one key per setting (Boolean or Int32). Keys this module
// does not know survive, since the read dictionary is written back.
//
// Values read from the store are kept within their ranges: MaxUndoCount 1 to 10,
// MaxTabCountPerWindow 1 to 30, TabSize 0 or 1 (as the preferences window keeps them).
// The properties hold their defaults from program start, so code that runs before InitPVTPref
// (and tests) sees sensible values.
//
// Threads: InitPVTPref and SavePVTPref on the main thread; the properties are atomics behind their
// accessors, set by the main thread and read from any thread.
#include <atomic>
#include <cstdint>

#include "framework/Dictionary.h"
#include "picedit/TOpenImage.h"

namespace PVTPref {
// Defaults.
constexpr bool kDefaultShouldEnableEdit = true;
constexpr bool kDefaultShouldEnableOverWriteExifPhoto = false;
constexpr bool kDefaultShouldHidePanelWhenTabCountIs1 = false;
constexpr bool kDefaultShouldModifyExif = false;
constexpr bool kDefaultShouldUseMultiThread = false;
constexpr bool kDefaultShouldUseTab = true;
constexpr int32_t kDefaultTabSize = 0;
constexpr int32_t kDefaultMaxTabCountPerWindow = 20;
constexpr int32_t kDefaultMaxUndoCount = 3;
constexpr int32_t kDefaultDefaultWindowWidth = 720;
constexpr int32_t kDefaultDefaultWindowHeight = 580;
constexpr bool kDefaultShouldUseToolbar = false;
constexpr bool kDefaultShouldUseDefaultOpenAsPicture = false;
constexpr bool kDefaultShouldShowGuide = false;

// The version this module writes, and the key of its dictionary.
constexpr int32_t kVersion = 102;
constexpr int32_t kCompVersion = 100;
inline constexpr const char* kPrefKey = "Class:PVTPref";

// Since version 100.
bool ShouldEnableEdit();
void SetShouldEnableEdit(bool value);
bool ShouldEnableOverWriteExifPhoto();
void SetShouldEnableOverWriteExifPhoto(bool value);
bool ShouldHidePanelWhenTabCountIs1();
void SetShouldHidePanelWhenTabCountIs1(bool value);
bool ShouldModifyExif();
void SetShouldModifyExif(bool value);
bool ShouldUseMultiThread();
void SetShouldUseMultiThread(bool value);
bool ShouldUseTab();
void SetShouldUseTab(bool value);
// 0 large tabs (36 px, with a status line), 1 small tabs (20 px).
int32_t TabSize();
void SetTabSize(int32_t value);
int32_t MaxTabCountPerWindow();
void SetMaxTabCountPerWindow(int32_t value);
// Undo steps: a newly opened picture's stack holds this number + 1 states.
int32_t MaxUndoCount();
void SetMaxUndoCount(int32_t value);
// Since version 101.
int32_t DefaultWindowWidth();
void SetDefaultWindowWidth(int32_t value);
int32_t DefaultWindowHeight();
void SetDefaultWindowHeight(int32_t value);
// Since version 102.
bool ShouldUseToolbar();
void SetShouldUseToolbar(bool value);
// The reading road of picture files: the editing steps' own switch (TOpenImage::UseFrameworkReader),
// kept and stored here.
bool ShouldUseDefaultOpenAsPicture();
void SetShouldUseDefaultOpenAsPicture(bool value);
bool ShouldShowGuide();
void SetShouldShowGuide(bool value);

// Start-up: defaults, then the stored values as far as the stored version allows. Logs
// "PVTの初期設定読み込みが完了しました", or on a failed read ErrMng "PVTの初期設定読み込みに失敗しました"
// (sender "PVTPref"; the values read before the failure stay).
void InitPVTPref();
// Quit: writes every setting into the held dictionary (or a new one) and hands it to the store.
void SavePVTPref();

// ---- For tests.
// Every setting back to its default; the held dictionary is dropped.
void ResetPVTPref();
// The dictionary held since InitPVTPref; null when none was read.
DictionaryPtr PrefDict();
}  // namespace PVTPref
