#pragma once
// All picture memory the program counts: managed pictures (MPicMng) plus registered pictures
// in memory that are not managed (CPicMng). The registry's budget is kept in the application
// preferences under "Class:PictureMemoryMng" (keys "Class:PictureMemoryMng", "Version",
// "CompVer", "MemMax"; "MemMax" is stored as an Int32, so a larger budget is stored as the
// largest Int32).
// Threads: the totals may be read on any thread; Init and Save run on the main thread (AppPref).
#include <cstdint>

namespace PictureMemoryMng {
int64_t GetTotalAllocatedMemoryByte();
int64_t GetTotalPictureCount();
// Reads the budget setting (after the preference store is open). A missing, foreign or newer
// setting, or a "MemMax" that is not a number, keeps the budget as it is.
void InitPictureMemoryMng();
// Writes the budget setting (at quit, before the preference file is written).
void SavePictureMemoryMng();
}  // namespace PictureMemoryMng
