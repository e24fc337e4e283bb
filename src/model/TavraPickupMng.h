#pragma once
// TavraPickupMng: the three pickup settings and, once per start, the removal of the working
// pickups (the ".pickup" files in SpFolders::Pickups) that have outlived the auto-saving term.
// Settings are stored in the application preferences under "Class:TavraPickupMng".
//
// Expiry rules: the term counts whole days from the creation (birth) time of the file; a term
// below 1 day counts as 1 day, and the limit is computed in 64-bit seconds, so no term makes a
// pickup made today expire, and a huge term expires nothing. Only regular files directly in the
// working folder whose names end in ".pickup" (letter case ignored) expire; folders, links and
// the items of sub-folders never do. Where the file system keeps no birth time the modification
// time stands in; a file whose times cannot be read at all never expires. A file expires only
// when it is strictly older than the limit.
//
// The current date is the system time moved on by as far as the installed Clock has moved away
// from the real one (so a test's FakeClock moves it too).
//
// Main thread only (the question is a modal box). InitTavraPickupMng never raises: a failure is
// logged as "ERROR@Init" under "TavraPickupMng" and ends the step.
#include <cstdint>
#include <functional>
#include <vector>

class FolderItem;

namespace TavraPickupMng {
// The settings, read and set through these accessors. Main thread.
// Days a working pickup survives, counted from the creation of its file (default 7).
int32_t AutoSavingTerms();
void SetAutoSavingTerms(int32_t value);
// 0 ask, then delete; 1 ask, then move to the Trash; 2 delete without asking; 3 move to the
// Trash without asking (default 0).
int32_t OldPickupRemovingMethod();
void SetOldPickupRemovingMethod(int32_t value);
// Whether the items shown in a pickup can be dragged out of the folder panel (default false).
bool IsEnablePickupItemDragging();
void SetIsEnablePickupItemDragging(bool value);

// Reads the settings, removes the temporary files of killed saves from the working pickups
// folder (AtomicSave::SweepFolder) and runs the expiry pass (start-up).
void InitTavraPickupMng();
// Stores the settings dictionary (quit). Exceptions reach the caller.
void SaveTavraPickupMng();

// The term in seconds: max(days, 1) days, in 64 bits.
int64_t TermSeconds(int32_t days);
// The current date and time in whole seconds since 1970 (see above).
int64_t CurrentSeconds();
// The creation time of the item in whole seconds since 1970 (birth time, else the modification
// time); false when the item is no regular file or its times cannot be read.
bool PickupCreationSeconds(const FolderItem& item, int64_t& seconds);
// The expired pickups directly in the folder, in folder order, for the given time and term.
std::vector<FolderItem> ExpiredPickups(const FolderItem& folder, int64_t nowSeconds, int32_t termDays);

// Opens a folder in a new folder window; the expiry pass shows the working folder before it
// asks. The program installs TavraViewersMng::OpenFolderItem at start-up; an empty function
// does nothing and answers 0. Answers the previous opener.
using FolderOpener = std::function<int32_t(const FolderItem&)>;
FolderOpener SetFolderOpener(FolderOpener opener);
// Opens a folder (a pickup's file, say) through the installed opener; 0 without one.
int32_t OpenWithFolderOpener(const FolderItem& folder);
}  // namespace TavraPickupMng
