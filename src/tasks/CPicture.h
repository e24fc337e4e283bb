#pragma once
// A handle on a picture registered with the picture registry (CPicMng). While the program's
// picture memory is near its budget the registry may move the picture to the disk cache; the
// handle brings it back on the next Picture() call. Destroying the handle removes the entry and
// its cache file.
//
// Ownership: the handle is not copied; owners keep it by value or in a smart pointer. The
// registry holds a strong reference to the picture while it is in memory.
// Threads: any thread may use a handle (the registry is locked), but the picture itself is used
// by one thread at a time, as every Picture.
// Failure: a handle made without a picture (nullptr, or a managed picture that could not be
// made) has ID -1: Picture() answers nullptr, IsOnMemory() false, and nothing is counted.
// A picture that cannot be read back from the cache makes Picture() answer nullptr and
// ReadFailed() true (the failure is logged once through ErrMng); the next call tries again.
#include "framework/Runtime.h"
#include "framework/Picture.h"

#include <atomic>
#include <cstdint>
#include <memory>

class CPicture : public RuntimeCounted<CPicture> {
public:
    // Registers the picture (nullptr: ID -1). The depth is accepted and not used: the registry
    // counts 4 bytes per pixel.
    explicit CPicture(const PicturePtr& picture, int32_t depth = 32);
    // Registers a new managed picture (MPicMng::NewMPicture) of that size.
    CPicture(int32_t width, int32_t height, int32_t depth);
    CPicture(const CPicture&) = delete;
    CPicture& operator=(const CPicture&) = delete;
    ~CPicture();

    // The picture, reloaded from the cache when it was moved out; nullptr when there is none or
    // it cannot be read back. readOnly false marks the handle changed.
    PicturePtr Picture(bool readOnly);
    // The picture's drawing object (marks the handle changed); nullptr without a picture. The
    // pointer shares ownership of the picture, so an eviction meanwhile cannot free it.
    std::shared_ptr<::Graphics> Graphics();
    // The picture's mask, made when it has none (marks the handle changed); nullptr without a
    // picture.
    PicturePtr Mask();

    // The size when the handle was made; never reloads.
    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }
    // Bytes counted for the picture: width x height x 4; 0 without a picture.
    int64_t MemSize() const { return m_memSize; }

    bool Initted() const { return m_id > 0; }
    bool IsCorrectID(int32_t id) const { return id == m_id; }
    int32_t ID() const { return m_id; }
    bool IsOnMemory() const;

    // Asks to be moved to the disk cache first at the next eviction pass.
    void Release();
    // Writes the picture to the disk cache and drops it from memory now. True when the picture
    // is on disk afterwards (also when it already was); false when there is none or the write
    // failed (logged; the picture then stays in memory).
    bool ReleaseNow();

    // The owner can make this picture again (its file): when evicted it is dropped, never
    // written to the disk cache, and Picture() answers nullptr with Dropped() true from then on.
    void SetReloadable(bool reloadable);
    bool IsReloadable() const;
    // The registry dropped the reloadable picture; the owner replaces the handle.
    bool Dropped() const;

    // Set by write access (Picture(false), Graphics, Mask); the registry never reads it.
    bool IsChanged() const { return m_changed.load(); }
    void SetChanged(bool changed) { m_changed.store(changed); }
    // The last Picture() call found the picture on disk and could not read it back.
    bool ReadFailed() const { return m_readFailed.load(); }

private:
    void registerPicture(const PicturePtr& picture);

    int64_t m_memSize = 0;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_id = -1;
    std::atomic<bool> m_changed{false};
    std::atomic<bool> m_readFailed{false};
};
