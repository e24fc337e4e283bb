/*
 * Makes one shared gate on first use and computes decode shares.
 */
#include "output/OutputDecodeGate.h"

#include "tasks/PictureMemoryMng.h"

namespace OutputDecodeGate {

DecodeMemoryGate& Gate() {
    static DecodeMemoryGate gate(PictureMemoryMng::DefaultBudgetByte(PictureMemoryMng::PhysicalMemoryByte()));
    return gate;
}

int64_t ShareFor(int64_t width, int64_t height, int64_t fileBytes) {
    if (width <= 0 || height <= 0) return 0;
    // A 4000 x 3000 picture in a 5,000,000-byte file takes 96,000,000 + 5,000,000 = 101,000,000
    // bytes.
    return width * height * 4 * 2 + (fileBytes > 0 ? fileBytes : 0);
}

}  // namespace OutputDecodeGate
