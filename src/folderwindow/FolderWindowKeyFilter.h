#pragma once
// The key repeat filter every folder window shares: a key is dropped when it is the same key as
// the last one passed on (letter case ignored) and less than 60 ms went by on the microsecond
// clock since the panel finished handling that one. A held key whose repeats come faster thus
// reaches the panel at most once in 60 ms, counted from the end of its handling; another key
// always passes. One record for the whole process, so a key in one window also filters the same
// key in another.
//
// Main thread only (window key handlers). Nothing here raises; the sender may.
#include <QString>

#include <cstdint>
#include <functional>

class FolderWindowKeyFilter {
public:
    // The gap below which the same key is dropped, in microseconds.
    static constexpr double kRepeatGapUs = 60000.0;

    // Runs send with the key unless it is a repeat to drop; true when it ran. After send the
    // record takes the key and the clock read again, so a slow handler does not shorten the gap.
    // When send raises, the record stays as it was and the exception reaches the caller.
    static bool Pass(const QString& key, const std::function<void()>& send);

    static QString LastKey();
    static double LastTimeMs();
    // Back to the start: no key, time 0.
    static void Reset();
};
