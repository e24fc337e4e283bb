#pragma once
// The library's own workers for thumbnail jobs: at most one per core (and at most 8), started as
// jobs arrive, kept for the run. Never the host's or Qt's global pool: a host that fills those
// while it waits on a thumbnail must not starve its own job. Any thread may post.
#include <functional>

namespace Thumbex {
void Post(std::function<void()> job);
}  // namespace Thumbex
