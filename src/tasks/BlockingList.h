#pragma once
// A list of objects whose every change happens under one lock (the list's own mutex).
// Ownership: the list holds its items (std::shared_ptr) until they are taken or cleared.
// Threads: any thread may call any operation at any time.
#include "framework/Object.h"

#include <cstdint>
#include <deque>
#include <mutex>

class BlockingList {
public:
    BlockingList() = default;
    virtual ~BlockingList() = default;
    BlockingList(const BlockingList&) = delete;
    BlockingList& operator=(const BlockingList&) = delete;

    // Appends at the end (Append calls Push).
    virtual void Push(const ObjectPtr& item);
    virtual void Append(const ObjectPtr& item);
    // Inserts at the front.
    virtual void Unshift(const ObjectPtr& item);
    // Removes and returns the last / the first item; nullptr when the list is empty.
    virtual ObjectPtr Pop();
    virtual ObjectPtr Shift();
    // The number of items (a snapshot: others may change the list right after).
    virtual int32_t Length() const;
    // Drops every item without telling it.
    virtual void Clear();

protected:
    mutable std::mutex _sem;
    std::deque<ObjectPtr> Arr;  // index 0 first; guarded by _sem

private:
    ObjectPtr _getAndRemove(bool fromEnd);
};
