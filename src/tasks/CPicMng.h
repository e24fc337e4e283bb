#pragma once
// The picture registry: keeps the registered pictures (CPicture handles) within the picture
// memory budget by writing the least recently used ones to the disk cache and dropping them
// from memory. The eviction pass runs at each registration and each reload, when all picture
// memory (PictureMemoryMng::GetTotalAllocatedMemoryByte) reaches 90 % of the budget; it moves
// released entries first (reloadable ones before the others, each largest first), then entries
// unused for more than five seconds
// (access times from the injectable Clock), until the registered pictures in memory fall below
// 70 % of the budget. The pass leaves alone an entry whose pixels something else still holds (a
// Picture() result kept, a QImage sharing the data): writing it would free nothing. An entry its
// owner marked reloadable (the owner can read it again from its file) is dropped, never written:
// its Picture() then answers nullptr with *dropped set until the owner replaces the handle.
//
// Disk cache: one folder per process, $XDG_CACHE_HOME/tavra/TavraCPicFolder/<process id>/
// (else ~/.cache/...), mode 0700, one file per moved picture named by its ID. InitCPicMng
// removes the folders of processes that no longer run; TerminateCPicMng removes our own.
//
// Threads: any thread may call; the module state is guarded by one mutex, held while a cache
// file is written or read. The totals are atomic and read without waiting. Failures of the
// cache are logged through ErrMng::LogError (sender "CPicMng") and never thrown: a picture that
// cannot be written stays in memory, one that cannot be read back is answered as nullptr.
#include <QString>

#include <cstdint>

#include "framework/Picture.h"

class CPicture;
class FolderItem;

namespace CPicMng {
// The budget when nothing else is set (96 MiB) and the least budget (8 MiB).
constexpr int64_t kDefaultMaxMemSize = 100'663'296;
constexpr int64_t kLeastMaxMemSize = 8'388'608;

// Start-up: empties the tables, makes the cache folder under the default root and sets the
// default budget. Earlier IDs are never given again. The folder is made by a job on the program's
// pool (the disk's answers would hold the start back); whatever needs it first waits for it.
void InitCPicMng();
// The same with the cache under another root (the folder that holds the per-process folders);
// tests use it. A null root leaves the registry without a disk cache (pictures stay in memory).
void InitCPicMngAt(const FolderItem& cacheRoot);
// Quit: deletes this process's cache folder; later moves fail softly (pictures stay in memory).
void TerminateCPicMng();
// $XDG_CACHE_HOME/tavra/TavraCPicFolder (absolute XDG_CACHE_HOME only, else $HOME/.cache/...);
// the null item when neither can be had.
FolderItem DefaultCacheRoot();
// This process's cache folder; the null item when there is none.
FolderItem CashFolder();

// The registry's side of the handles; CPicture calls these. The handle must own the ID.
int32_t RegistPicture(const CPicture& handle, const PicturePtr& picture);
void UnRegistPicture(const CPicture& handle, int32_t id);
// later: marks the entry to be moved first at the next pass (answers true); otherwise moves it
// now (true when it is on disk afterwards).
bool ReleasePicture(const CPicture& handle, int32_t id, bool later);
// Moves the entry's picture to disk now; true when it is on disk afterwards.
bool ReleasePicture(int32_t id);
// The picture, reloaded when on disk; *readFailed (when given) tells a failed reload, *dropped
// (when given) an entry the pass dropped as reloadable (answered nullptr, nothing logged).
PicturePtr Picture(const CPicture& handle, int32_t id, bool* readFailed = nullptr, bool* dropped = nullptr);
// Reloadable entries are dropped instead of written when evicted.
void SetReloadable(const CPicture& handle, int32_t id, bool reloadable);
bool IsReloadable(const CPicture& handle, int32_t id);
bool IsDropped(const CPicture& handle, int32_t id);
bool IsPictureOnMemory(const CPicture& handle, int32_t id);
// The cache file of the entry (empty before its first move).
QString CacheFilePath(int32_t id);

// The eviction pass.
void CheckFreeMem();

int32_t Count();
int32_t CountOnDisk();
// Entries dropped as reloadable (neither in memory nor on disk).
int32_t CountDropped();
// Picture bytes written to the disk cache since InitCPicMng (every write counted).
int64_t BytesWrittenToDisk();
int64_t PictureSizeOnMemoryByte();
int64_t PictureSizeOnMemoryCashableByte();
int64_t PictureSizeNativeOnMemoryByte();
int32_t GetCountNativeOnMemory();
int64_t PictureSizeOnDiskByte();
int64_t GetMaxMemSizeByte();
// Budget = the larger of 8 MiB and the value.
void SetMaxMemSizeByte(int64_t bytes);
}  // namespace CPicMng
