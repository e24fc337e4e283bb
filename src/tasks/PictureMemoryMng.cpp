/*
 * Adds up bytes and counts over managed and registered pictures, and carries the registry's budget
 * from one run of the program to the next. Nothing is held here: the budget lives in CPicMng. Init
 * derives a default from physical memory and lets a stored value replace it; Save writes whatever
 * budget is then in force, so a default, once saved, comes back as a stored value.
 */
#include "tasks/PictureMemoryMng.h"

#include <unistd.h>

#include <algorithm>
#include <limits>

#include "framework/Dictionary.h"
#include "framework/Variant.h"
#include "settings/AppPref.h"
#include "tasks/CPicMng.h"
#include "tasks/MPicMng.h"

namespace {
const QString kKey = QStringLiteral("Class:PictureMemoryMng");
}  // namespace

namespace PictureMemoryMng {

int64_t GetTotalAllocatedMemoryByte() {
    return MPicMng::TotalPictureMemorySize() + CPicMng::PictureSizeNativeOnMemoryByte();
}

int64_t GetTotalPictureCount() { return MPicMng::TotalPictureCount() + CPicMng::GetCountNativeOnMemory(); }

int64_t DefaultBudgetByte(int64_t physicalBytes) {
    constexpr int64_t kLeast = 512LL * 1024 * 1024;
    constexpr int64_t kMost = 2048LL * 1024 * 1024;
    if (physicalBytes <= 0) return kLeast;
    // 8 GiB of memory gives 1 GiB; 2 GiB would give 256 MiB and is raised to 512 MiB.
    return std::clamp(physicalBytes / 8, kLeast, kMost);
}

int64_t PhysicalMemoryByte() {
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0) return 0;
    return int64_t(pages) * int64_t(pageSize);
}

void InitPictureMemoryMng() {
    // Set before the checks, so that each early return below leaves this default in force.
    CPicMng::SetMaxMemSizeByte(DefaultBudgetByte(PhysicalMemoryByte()));
    const DictionaryPtr dict = AppPref::AppPref_GetDict(kKey);
    if (!dict || !dict->HasKey(kKey) || !dict->HasKey(QStringLiteral("CompVer"))) return;
    if (dict->Value(QStringLiteral("CompVer")).Int32Value() > 100) return;
    if (!dict->HasKey(QStringLiteral("MemMax"))) return;
    const Variant memMax = dict->Value(QStringLiteral("MemMax"));
    if (!memMax.IsNumeric()) return;
    CPicMng::SetMaxMemSizeByte(memMax.Int32Value());
}

void SavePictureMemoryMng() {
    auto dict = std::make_shared<Dictionary>();
    dict->SetValue(kKey, Variant(true));
    dict->SetValue(QStringLiteral("Version"), Variant(int32_t(100)));
    dict->SetValue(QStringLiteral("CompVer"), Variant(int32_t(100)));
    // A 2 GiB budget is one byte above the largest Int32 and is stored as 2147483647; a bare cast
    // would make it negative.
    const int64_t memMax = std::min<int64_t>(CPicMng::GetMaxMemSizeByte(), std::numeric_limits<int32_t>::max());
    dict->SetValue(QStringLiteral("MemMax"), Variant(int32_t(memMax)));
    AppPref::AppPref_SetDict(kKey, dict);
}

}  // namespace PictureMemoryMng
