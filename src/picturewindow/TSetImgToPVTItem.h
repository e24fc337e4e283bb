#pragma once
// Last step of an edit chain: pushes the edited picture onto the item's undo stack under the
// stack's lock key, marks the item edited and, when the item is its strip's selected tab, has the
// window show the new picture.
//
// The key is taken from the item's stack when the step is made (on the posting thread, before the
// chain is queued) and given back when the step is destroyed; 0 when the stack was locked then.
// A chain posted while the item's full picture was still being read (no stack yet) is given the
// key by the item when the stack is made (AdoptKey), so a chain posted after it cannot take the
// stack first.
// Codes: 4 without an item or when the input is not a picture; ErrStackLocked when the stack
// refuses the push (another key is out, or the item has no stack): the edit is not stored and the
// chain fails with that code, logged.
//
// Threads: made on the main thread, run and normally destroyed on a worker. The strip check and
// RedrawContents run on the main thread (a queued call holding the item weakly).
#include "framework/Runtime.h"
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>

#include "tasks/Task.h"

class PVTItem;
using PVTItemPtr = std::shared_ptr<PVTItem>;

class TSetImgToPVTItem : public Task, public RuntimeCounted<TSetImgToPVTItem> {
public:
    // The undo stack refused the edited picture.
    static constexpr int32_t ErrStackLocked = 104;

    explicit TSetImgToPVTItem(PVTItemPtr item);
    ~TSetImgToPVTItem() override;
    QString ClassName() const override { return QStringLiteral("TSetImgToPVTItem"); }

    // The key taken at construction (0 when none could be had).
    int32_t LockKey() const { return PStackLockKey.load(); }
    // The item hands over a key it took for this step (any thread); false, and nothing taken,
    // when the step has one already.
    bool AdoptKey(int32_t key);

protected:
    Variant RunTask(const Variant& input) override;

private:
    PVTItemPtr ParamPItem;
    std::atomic<int32_t> PStackLockKey{0};
};
