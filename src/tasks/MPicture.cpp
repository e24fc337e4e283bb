#include "tasks/MPicture.h"

#include <atomic>
#include <utility>

#include "tasks/MPicMng.h"

namespace {
std::atomic<int32_t> g_lastObjectNumber{0};
}  // namespace

int64_t MPicture::ByteSize(int64_t width, int64_t height, int64_t depth) {
    return width * height * depth / 8;
}

MPicture::MPicture(int width, int height, int depth) : Picture(width, height, false) {
    // The base leaves a null image for bad sides or when the pixels cannot be had: such a
    // picture was not made and counts nothing.
    if (IsNull() || depth < 1) return;
    m_memSize = ByteSize(width, height, depth);
    m_objectNumber = g_lastObjectNumber.fetch_add(1) + 1;
    MPicMng::RegistMPictureObjByItSelf(*this);
}

MPicture::MPicture(QImage pixels) : Picture(0, 0, false) {
    if (pixels.isNull() || pixels.format() != QImage::Format_ARGB32) return;
    Image() = std::move(pixels);
    m_memSize = ByteSize(Width(), Height(), 32);
    m_objectNumber = g_lastObjectNumber.fetch_add(1) + 1;
    MPicMng::RegistMPictureObjByItSelf(*this);
}

MPicture::~MPicture() {
    if (m_memSize != -1) MPicMng::UnRegistMPictureObjByItSelf(m_memSize);
}
