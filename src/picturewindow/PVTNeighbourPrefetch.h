#pragma once
// Warms the pictures of the tabs beside the shown one, so that an arrow-key switch finds its
// picture in memory: once the selected tab's picture is whole, the previous and the next tab
// (wrapping round, as the arrow keys do) start a background decode (PVTItem::Prefetch) while
// the picture memory budget has room for them beside what is counted and kept already.
// Items a strip prefetched earlier that are no longer neighbours of its selection are cancelled
// (PVTItem::CancelPrefetch), which also lets their kept pictures go: a newer call for the strip
// cancels older work. While the selected picture is still loading only the cancelling happens;
// the caller calls again when it is in.
// Main thread only (the items' sources belong to it).
#include <QSize>

#include <cstdint>

class PVTStrip;

// selected: the strip's selected index (no tab there: every prefetch of the strip is cancelled).
void PVTPrefetchNeighbours(PVTStrip* strip, int32_t selected);
// Cancels the strip's prefetches and forgets it (the strip is closing).
void PVTForgetNeighbourPrefetch(PVTStrip* strip);

namespace PVTNeighbourPrefetch {
// The items the strip has prefetch started for and not cancelled, for tests.
int32_t PrefetchedCount(PVTStrip* strip);
}  // namespace PVTNeighbourPrefetch
