#pragma once
// Where the viewer commands post their background work: the application's shared background
// manager (AppBackGround). Tests replace the poster to keep the posted task instead.
//
// Threads: main thread.
#include <functional>

#include "tasks/Task.h"

namespace ViewerOFIPost {
void ToBackGround(const TaskPtr& task);

using Poster = std::function<void(const TaskPtr& task)>;
// Replaces the posting; an empty poster posts to AppBackGround again. Answers the previous one.
Poster SetPoster(Poster poster);
}  // namespace ViewerOFIPost
