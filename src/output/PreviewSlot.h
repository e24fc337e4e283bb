#pragma once
// One picture handed from a worker to the thread that waits for it (a mutex and a condition
// variable, which the thread sanitizer sees; std::future's futex it does not).
// Threads: Set on one thread, Get on another.
#include <condition_variable>
#include <mutex>

#include "framework/Picture.h"

class PreviewSlot {
public:
    void Set(PicturePtr picture) {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_picture = std::move(picture);
            m_ready = true;
        }
        m_done.notify_all();
    }
    // Whether Set ran (Get then answers at once).
    bool Ready() {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_ready;
    }
    // Waits until Set ran.
    PicturePtr Get() {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_done.wait(lock, [this] { return m_ready; });
        return m_picture;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    PicturePtr m_picture;
    bool m_ready = false;
};
