#pragma once
// Qt's image-format plug-ins, loaded ahead on a helper thread. Qt loads them once for the
// process, every one of them with its libraries (TIFF, WebP, SVG...), for the first picture read
// through Qt without its format, and for the list of readable formats; a window's first frame
// needs none of them, and their loading beside its making slows it. Whoever asks Qt meanwhile gets
// the same answers: Qt's loader serves both threads. The owner's thread only; the loader waits for
// its thread when it goes.
#include <atomic>
#include <thread>

class ImagePlugins {
public:
    ImagePlugins() = default;
    ImagePlugins(const ImagePlugins&) = delete;
    ImagePlugins& operator=(const ImagePlugins&) = delete;
    ~ImagePlugins() { Wait(); }

    // Starts the loading; once, later calls do nothing.
    void LoadInBackground();
    bool Loaded() const { return m_loaded.load(std::memory_order_acquire); }
    void Wait();

private:
    std::thread m_thread;
    std::atomic<bool> m_loaded{false};
};
