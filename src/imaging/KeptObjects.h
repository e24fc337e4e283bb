#pragma once
// KeptObjects: the objects a decoder hands back between decodes, up to one per core, so that the
// next decode on any thread reuses their memory instead of faulting in fresh pages. Task workers
// end when their queue runs dry, so the objects are kept for the process, not per thread.
// Threads: any. The pool owns what it keeps; Put answers false when it is full, and the caller
// deletes the object.
#include <algorithm>
#include <mutex>
#include <thread>
#include <vector>

template <class T>
class KeptObjects {
public:
    // The most recently kept object, or nullptr.
    T* Take() {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_free.empty()) return nullptr;
        T* object = m_free.back();
        m_free.pop_back();
        return object;
    }
    // The kept object that `less` ranks highest, or nullptr.
    template <class Less>
    T* TakeBest(Less less) {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_free.empty()) return nullptr;
        const auto best = std::max_element(m_free.begin(), m_free.end(), less);
        T* object = *best;
        m_free.erase(best);
        return object;
    }
    bool Put(T* object) {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_free.size() >= m_keep) return false;
        m_free.push_back(object);
        return true;
    }
    // Deletes the kept objects beyond `keep` (the oldest first); answers how many went.
    size_t TrimTo(size_t keep) {
        std::vector<T*> gone;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            while (m_free.size() > keep) {
                gone.push_back(m_free.front());
                m_free.erase(m_free.begin());
            }
        }
        for (T* object : gone) delete object;
        return gone.size();
    }
    size_t Count() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_free.size();
    }

private:
    std::mutex m_mutex;
    std::vector<T*> m_free;
    const size_t m_keep = std::max(2u, std::thread::hardware_concurrency());
};
