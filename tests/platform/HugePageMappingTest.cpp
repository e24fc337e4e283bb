// The one huge-page mapping of the program's large buffers: at 2 MiB boundaries, of the size
// asked, advised for huge pages, its fresh pages reading zero.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/HugePageMapping.h"
#include "support/ProcessMappings.h"

namespace {

using HugePageMapping::kHugePage;

TEST(HugePageMapping, MapsAlignedAdvisedBuffersOfTheAskedSize) {
    for (const size_t bytes : {kHugePage, 3 * kHugePage, 48 * kHugePage}) {
        SCOPED_TRACE(bytes);
        uint8_t* base = HugePageMapping::MapAligned(bytes);
        ASSERT_NE(base, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(base) % kHugePage, 0u);
        // Fresh pages read zero (nothing here writes them) and every byte up to the end is ours.
        EXPECT_EQ(base[0], 0);
        EXPECT_EQ(base[bytes / 2], 0);
        EXPECT_EQ(base[bytes - 1], 0);
        base[0] = 1;
        base[bytes - 1] = 2;
        EXPECT_EQ(base[0] + base[bytes - 1], 3);
        if (KernelHasTransparentHugePages()) {
            // The advice covers the whole buffer (a neighbouring mapping with the same advice may
            // have been merged with it).
            const std::optional<ProcessMapping> mapping = ProcessMappingAt(base);
            ASSERT_TRUE(mapping);
            EXPECT_TRUE(mapping->HasFlag("hg"));
            EXPECT_LE(mapping->from, reinterpret_cast<uintptr_t>(base));
            EXPECT_GE(mapping->to, reinterpret_cast<uintptr_t>(base) + bytes);
        }
        HugePageMapping::Unmap(base, bytes);
    }
}

TEST(HugePageMapping, SizesNoMappingCanHoldAnswerNothing) {
    EXPECT_EQ(HugePageMapping::MapAligned(0), nullptr);
    EXPECT_EQ(HugePageMapping::MapAligned(SIZE_MAX - kHugePage / 2), nullptr);
    EXPECT_EQ(HugePageMapping::RoundUp(1, kHugePage), kHugePage);
    EXPECT_EQ(HugePageMapping::RoundUp(kHugePage, kHugePage), kHugePage);
    EXPECT_EQ(HugePageMapping::RoundUp(kHugePage + 1, kHugePage), 2 * kHugePage);
    HugePageMapping::Unmap(nullptr, kHugePage);  // nothing to give back
}

}  // namespace
