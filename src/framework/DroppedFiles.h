#pragma once
// The local files a drag carries, in its order: the file URLs of its uri-list, each path taken by
// its bytes (percent-decoded, not through a QString) so that names that are not UTF-8 reach the
// right file. Web and other addresses are no files and are left out. Any thread; pure.
#include <vector>

#include "framework/FolderItem.h"

class QMimeData;

std::vector<FolderItem> DroppedLocalFiles(const QMimeData* data);
