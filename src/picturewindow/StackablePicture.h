#pragma once
// The undo and redo history of one opened picture: a fixed number of picture states (CPicture
// handles of the picture registry, oldest first) and the index of the current one.
//
// Lock key: an edit chain takes a random key (1 to 10000) when it is built and gives it back when
// its put-back step goes. While a key is out, Save, Undo, Redo and ChangePicture that do not
// present it are refused: nothing changes and ErrMng logs "このリソースは現在ロックされています"
// (sender "StackablePicture"). The keyless forms pass 0, the stored key of a free stack, so they
// work exactly while no key is out. The key is an ownership token, not a wait: nothing blocks on it.
//
// Memory: a state the stack moves off (and the current one on Release) stays registered and is
// marked released, so the registry writes it to the disk cache first when picture memory runs
// short, and reads it back when it becomes current again. While the budget has room an undo
// finds the other state in memory at once.
//
// Ownership: the stack owns its handles; a handle pushed out or replaced is dropped (its picture
// leaves the registry and its cache file is deleted). Held by std::shared_ptr by its PVTItem.
// Threads: every operation runs whole under the stack's own mutex, so the main thread (undo, redo,
// crop, menu enabling) and a worker (an edit chain's put-back) may call at the same time. The
// pictures it answers are shared: their user keeps to the one-thread-at-a-time rule of Picture.
// Failure: nothing raises; a state that cannot be read back answers nullptr.
#include "framework/Runtime.h"
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "framework/Picture.h"

class CPicture;

class StackablePicture : public RuntimeCounted<StackablePicture> {
public:
    // n + 1 slots, the first picture in slot 0 as the current state (n below 0 counts as 0).
    StackablePicture(const PicturePtr& firstPicture, int32_t undoCount);
    ~StackablePicture();
    StackablePicture(const StackablePicture&) = delete;
    StackablePicture& operator=(const StackablePicture&) = delete;

    // Opens a new current state after the present one, holding the same picture; a full stack
    // drops its oldest state. The slots after the new current state are emptied (no redo into an
    // abandoned line). Nothing happens when the current state gives no picture.
    void Save(int32_t key);
    void Save() { Save(0); }
    // The picture of the current state, read back from the disk cache when it was written out;
    // nullptr when the slot is empty or the picture cannot be read.
    PicturePtr Picture();
    // One state back / forward; nothing (and no log) when there is none.
    void Undo(int32_t key);
    void Undo() { Undo(0); }
    void Redo(int32_t key);
    void Redo() { Redo(0); }
    // Answered also while locked.
    bool EnableUndo() const;
    bool EnableRedo() const;
    // Replaces the current state by the picture (nullptr is ignored).
    void ChangePicture(int32_t key, const PicturePtr& picture);
    void ChangePicture(const PicturePtr& picture) { ChangePicture(0, picture); }
    // Marks the current state to be written out first when memory runs short; it stays current.
    void Release();
    // The size recorded by the current state's handle; 0 when the slot is empty. Never reads back.
    int32_t Width() const;
    int32_t Height() const;

    // A key from 1 to 10000; 0 (logged "ロック失敗（既にロックされています）：" and the key that is
    // out) when a key is already out.
    int32_t Lock();
    // Frees the stack when the key matches (logged "ロック解除：" and the key); else nothing.
    void UnLock(int32_t key);
    bool IsLocked() const;

    // ---- Reloadable first state (the owner can read the picture again from its file).
    // Marks the current state reloadable while it is the only state: the registry then drops it
    // instead of writing it to the disk cache when memory runs short. The mark goes as soon as a
    // key is taken or a state is saved (an edit starts from it).
    void MarkReloadable();
    // The current state was dropped by the registry: Picture() answers nullptr until the owner
    // restores it.
    bool CurrentDropped() const;
    // Puts the picture read again into a dropped current state (keyless: the content is the
    // same); nothing when the current state was not dropped or the picture is null.
    void RestoreDropped(const PicturePtr& picture);

    // ---- The state the file holds (what "edited" is measured against).
    // Marks the current state as the one the file holds (the picture read from it, or the one
    // just saved to it); the mark moves with its state when the oldest state is pushed out, and
    // goes when that state is replaced or abandoned by a new line of edits.
    void MarkClean();
    // Whether the current state is the marked one (an undo back to what the file holds).
    bool IsAtClean() const;

    // ---- For owners' tests and the developer's views.
    int32_t CurrentIndex() const;
    int32_t SlotCount() const;
    // Whether slot i holds a state.
    bool HasStateAt(int32_t index) const;
    // The registry ID of the handle in slot i; -1 for an empty slot or a bad index.
    int32_t StateIDAt(int32_t index) const;

    // The random source of Lock: a number in [0, 1). Tests install their own; an empty function
    // restores the default. Answers the previous one.
    using RandomSource = std::function<double()>;
    static RandomSource SetRandomSource(RandomSource source);

private:
    bool acceptKey(int32_t key) const;  // mutex held; logs a refusal
    void moveOff(CPicture* state);       // mutex held

    mutable std::mutex m_mutex;  // guards every field below
    std::vector<std::unique_ptr<CPicture>> m_slots;
    int32_t m_crIndex = 0;
    int32_t m_accessKey = 0;
    int32_t m_cleanIndex = -1;  // the state the file holds; -1 when none is
};
using StackablePicturePtr = std::shared_ptr<StackablePicture>;
