#pragma once
// The factory and the totals of managed pictures (MPicture). Size and Count follow the live
// managed pictures; the picture registry's memory budget (CPicMng, PictureMemoryMng) is measured
// against them. In debug mode every managed picture is also filed in a debug registry, which
// holds it strongly; Debug_GC, run every 5000 ms by a main-thread timer, drops the entries that
// only the registry still holds.
//
// Threads: any thread may call. The totals are atomic 64-bit values; the debug registry is
// guarded by a mutex. The collection timer is made on the main thread.
#include "tasks/MPicture.h"

#include <cstdint>
#include <memory>

namespace MPicMng {
// A white managed picture; nullptr when a side or the depth is below 1 (nothing logged) or when
// the picture cannot be made (no memory; nothing counted, nothing logged). A depth below 32 is
// logged through ErrMng::LogError("MPicture", "Depth < 32") and the picture is made all the same.
// The pixels are always 32-bit (framework Picture); the count uses the depth given.
std::shared_ptr<MPicture> NewMPicture(int32_t width, int32_t height, int32_t depth);
// The same picture of depth 32 for a caller that writes every pixel itself: the pixels are not
// filled, and from 4 MiB on they sit in a pooled buffer (PixelPool: huge pages, kept for the next
// picture), because the first touch of fresh memory costs more than most edits of it. With
// withMask the picture has a mask made the same way (unfilled, pooled): the caller writes every
// level too. nullptr as NewMPicture.
std::shared_ptr<MPicture> NewMPictureUnfilled(int32_t width, int32_t height, bool withMask = false);

// Counting, called by MPicture itself.
void RegistMPictureObjByItSelf(MPicture& picture);
void UnRegistMPictureObjByItSelf(int64_t bytes);

int64_t TotalPictureCount();
// Bytes of all live managed pictures.
int64_t TotalPictureMemorySize();

// The debug mode: switched on by the start-up options; while on, new managed pictures go to
// the debug registry.
bool IsDebugMode();
void SetDebugMode(bool on);

// The debug registry, in the order of registration (0-based indexes). 0, 0 and nullptr while
// there is no registry or the index is out of range.
int32_t Debug_Count();
int32_t Debug_GetIDAtIndex(int32_t index);
std::shared_ptr<MPicture> Debug_GetAtIndex(int32_t index);
std::shared_ptr<MPicture> Debug_GetByID(int32_t objectNumber);
// The collection pass: removes the entries no one but the registry holds. Nothing without a
// registry. The timer calls it; tests may call it directly.
void Debug_GC();
// The collection timer's tick: switches the timer off when the debug mode is off, then runs
// Debug_GC once more (main thread).
void Debug_TimerAction();
// Whether the collection timer exists and runs (main thread).
bool Debug_TimerIsActive();
}  // namespace MPicMng
