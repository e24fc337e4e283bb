#include "platform/ImagePlugins.h"

#include <QImageReader>

void ImagePlugins::LoadInBackground() {
    if (m_thread.joinable() || Loaded()) return;
    // A thread of its own, not a pool job: it runs at the start, while the pool's threads are started.
    m_thread = std::thread([this] {
        (void)QImageReader::supportedImageFormats();
        m_loaded.store(true, std::memory_order_release);
    });
}

void ImagePlugins::Wait() {
    if (m_thread.joinable()) m_thread.join();
}
