#pragma once
// The menu bar's named items as the viewers reach them until the application shell owns the
// menu bar. The last picture edit step ("MPicLastAction"'s tag): the batch edit stores a copy of
// its step here, and the command that repeats the last edit takes it from here.
//
// Threads: main thread only.
#include <memory>

class Task;

namespace MenuItemRegistry {

// The step of the last edit, or null.
std::shared_ptr<Task> LastActionTag();
void SetLastActionTag(std::shared_ptr<Task> step);

}  // namespace MenuItemRegistry
