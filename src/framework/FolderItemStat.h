#pragma once
// The one stat of FolderItem, shared by its queries and its listing. Any thread.
#include "framework/FolderItem.h"

namespace FolderItemStat {
// One statx of `path` (relative to dirFd; AT_FDCWD for an absolute path) into s, links not
// followed; lstat where the kernel has no statx. False when the item cannot be reached.
bool At(int dirFd, const char* path, FolderItem::Stat& s);
}  // namespace FolderItemStat
