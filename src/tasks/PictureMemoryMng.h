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
// The default budget for a machine with this much physical memory: one eighth of it, at least
// 512 MiB and at most 2 GiB (the registry's own 96 MiB would not hold one 24-megapixel picture).
// An unknown size (0 or less) gives the least.
int64_t DefaultBudgetByte(int64_t physicalBytes);
// The physical memory of this machine in bytes; 0 when the system does not say.
int64_t PhysicalMemoryByte();
// Sets the default budget for this machine, then reads the budget setting (after the
// preference store is open): a stored "MemMax" wins. A missing, foreign or newer setting, or a
// "MemMax" that is not a number, leaves the default.
void InitPictureMemoryMng();
// Writes the budget setting (at quit, before the preference file is written).
void SavePictureMemoryMng();
}  // namespace PictureMemoryMng
