/*
 * Forwards handle operations to the CPicMng registry under the ID obtained at registration,
 * keeping only the size, the byte count and two atomic flags here. Both constructors end in
 * registerPicture. Graphics and Mask fetch through Picture(true), so a reload and its failure flag
 * are handled in one place.
 */
#include "tasks/CPicture.h"

#include "tasks/CPicMng.h"
#include "tasks/MPicMng.h"

CPicture::CPicture(const PicturePtr& picture, int32_t /*depth*/) { registerPicture(picture); }

CPicture::CPicture(int32_t width, int32_t height, int32_t depth) {
    registerPicture(MPicMng::NewMPicture(width, height, depth));
}

CPicture::~CPicture() { CPicMng::UnRegistPicture(*this, m_id); }

void CPicture::registerPicture(const PicturePtr& picture) {
    if (!picture) return;
    m_width = picture->Width();
    m_height = picture->Height();
    // Widened before multiplying: 30000 x 20000 x 4 is 2,400,000,000, which no longer fits in 32
    // bits.
    m_memSize = int64_t(m_width) * int64_t(m_height) * 4;
    m_id = CPicMng::RegistPicture(*this, picture);
}

PicturePtr CPicture::Picture(bool readOnly) {
    if (!readOnly) m_changed.store(true);
    bool failed = false;
    PicturePtr picture = CPicMng::Picture(*this, m_id, &failed);
    m_readFailed.store(failed);
    return picture;
}

std::shared_ptr<::Graphics> CPicture::Graphics() {
    const PicturePtr picture = Picture(true);
    if (!picture) return nullptr;
    // Set only once a picture was obtained, whereas Picture(false) marks the handle even when it
    // returns nullptr.
    m_changed.store(true);
    return std::shared_ptr<::Graphics>(picture, &picture->Graphics());
}

PicturePtr CPicture::Mask() {
    const PicturePtr picture = Picture(true);
    if (!picture) return nullptr;
    m_changed.store(true);
    return picture->Mask(true);
}

bool CPicture::IsOnMemory() const { return CPicMng::IsPictureOnMemory(*this, m_id); }

void CPicture::Release() { CPicMng::ReleasePicture(*this, m_id, true); }

bool CPicture::ReleaseNow() { return CPicMng::ReleasePicture(*this, m_id, false); }

void CPicture::SetReloadable(bool reloadable) { CPicMng::SetReloadable(*this, m_id, reloadable); }

bool CPicture::IsReloadable() const { return CPicMng::IsReloadable(*this, m_id); }

bool CPicture::Dropped() const { return CPicMng::IsDropped(*this, m_id); }
