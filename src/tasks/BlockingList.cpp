#include "tasks/BlockingList.h"

void BlockingList::Push(const ObjectPtr& item) {
    std::lock_guard lock(_sem);
    Arr.push_back(item);
}

void BlockingList::Append(const ObjectPtr& item) { Push(item); }

void BlockingList::Unshift(const ObjectPtr& item) {
    std::lock_guard lock(_sem);
    Arr.push_front(item);
}

ObjectPtr BlockingList::Pop() { return _getAndRemove(true); }

ObjectPtr BlockingList::Shift() { return _getAndRemove(false); }

ObjectPtr BlockingList::_getAndRemove(bool fromEnd) {
    std::lock_guard lock(_sem);
    if (Arr.empty()) return nullptr;
    ObjectPtr item;
    if (fromEnd) {
        item = std::move(Arr.back());
        Arr.pop_back();
    } else {
        item = std::move(Arr.front());
        Arr.pop_front();
    }
    return item;
}

int32_t BlockingList::Length() const {
    // Under the lock so that the reading is race-free; it is still only a snapshot.
    std::lock_guard lock(_sem);
    return int32_t(Arr.size());
}

void BlockingList::Clear() {
    std::deque<ObjectPtr> dropped;
    {
        std::lock_guard lock(_sem);
        dropped.swap(Arr);
    }
    // The items go away here, outside the lock: a destructor may post or log.
}
