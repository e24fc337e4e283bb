// Storage of the decoders' large byte arrays: from a mebibyte up in the platform's huge-page
// mapping (2 MiB boundaries, advised), smaller arrays from the heap.
#include <gtest/gtest.h>

#include <cstdint>

#include "imaging/LargeMemory.h"
#include "support/ProcessMappings.h"

namespace {

TEST(LargeMemory, ArraysFromAMebibyteUpLiveInHugePageMappings) {
    struct Case {
        size_t bytes;
        bool mapped;
    };
    // The two middle sizes stand on either side of the threshold. The last is no multiple of the
    // huge page, so its final 3 bytes lie in a sixth page.
    const Case cases[] = {
        {1000, false},
        {LargeMemory::kHugeFrom - 1, false},
        {LargeMemory::kHugeFrom, true},
        {5 * HugePageMapping::kHugePage + 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        auto* p = static_cast<uint8_t*>(LargeMemory::Allocate(c.bytes));
        ASSERT_NE(p, nullptr);
        p[0] = 1;
        p[c.bytes - 1] = 2;
        const bool aligned = reinterpret_cast<uintptr_t>(p) % HugePageMapping::kHugePage == 0;
        // A heap block may land on such a boundary by chance, so alignment is checked only for the
        // mapped sizes.
        if (c.mapped) {
            EXPECT_TRUE(aligned);
        }
        // A kernel without transparent huge pages cannot report the hg flag, so the mapping is
        // looked up only where the flag can tell the two stores apart.
        if (KernelHasTransparentHugePages()) {
            const std::optional<ProcessMapping> mapping = ProcessMappingAt(p + c.bytes - 1);
            ASSERT_TRUE(mapping);
            EXPECT_EQ(mapping->HasFlag("hg"), c.mapped);
        }
        LargeMemory::Release(p, c.bytes);
    }
}

TEST(LargeMemory, AVectorOfFileBytesTakesAMapping) {
    LargeBytes bytes;
    bytes.resize(3 * HugePageMapping::kHugePage);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(bytes.data()) % HugePageMapping::kHugePage, 0u);
    bytes.back() = 7;
    EXPECT_EQ(bytes.back(), 7);
}

}  // namespace
