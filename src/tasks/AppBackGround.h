#pragma once
// The application's shared background task manager: one worker thread, priority 5, progress
// window shown. Made on first use and kept for the process; work that belongs to no window
// (opening pictures, converting files, batch edits, exports) goes here.
//
// Threads: main thread (the manager's window and timer live there). Tests install their own
// manager, or nullptr to have a fresh one made on the next call.
#include <memory>

class TaskMng;

std::shared_ptr<TaskMng> AppBackGround();
// Replaces the shared manager; answers the previous one (which may be null).
std::shared_ptr<TaskMng> SetAppBackGround(std::shared_ptr<TaskMng> manager);
