#pragma once
// The kept step of the repeat command ("直前の操作"): a copy of the last editing step posted by
// any picture window or by a folder window's batch edit. One place for the whole program, so
// both kinds of window (and the menu enabling, which shows the step's TaskName as the repeat
// item's caption) read and write the same step.
//
// The kept object is never run: whoever repeats it posts a fresh Task::Copy, so one step object
// never sits in two chains and the end of one run (a cancel included) never changes the next
// repeat.
//
// Threads: main thread in practice; the slot sits behind a mutex so a reader on another thread
// sees a whole pointer. Nothing here raises.
#include <QString>

#include <memory>

class PicEditTask;

namespace PicEditLastAction {
// The kept step; null before the first edit.
std::shared_ptr<PicEditTask> Get();
// Keeps the step (the caller hands a copy it no longer uses); null empties the slot.
void Set(std::shared_ptr<PicEditTask> step);
// The kept step's TaskName; empty without one.
QString Caption();
// A fresh copy of the kept step to post; null without one or when the copy fails.
std::shared_ptr<PicEditTask> FreshCopy();
}  // namespace PicEditLastAction
