#pragma once
// A developer's profiler. Code marks a named point with CheckEnter and closes it with
// CheckLeave, which records one split (the time since the entry, in microseconds of the clock in
// force); StopAndReport shows, per name, the average split and the count, then forgets everything.
// Main thread: Start and StopAndReport show modal message boxes. The marks may come from any
// thread; the module state is guarded.
#include <QString>
#include <functional>

namespace DebugStopwatch {
// Remembers the entry time of the point; a point already entered keeps its first time.
void CheckEnter(const QString& name);
// Records the split now − entry time under the name and forgets the entry time. Nothing happens
// for a point that was not entered.
void CheckLeave(const QString& name);
// Records a split of the given length directly.
void RecordSplit(const QString& name, double microseconds);
// Shows "DebugStopwatch : Start Profiling", then forgets all entry times (the splits stay).
void Start();
// Shows one line per name, "name : 1,500.25microsec (2times)", the lines joined by carriage
// returns; then forgets the entry times and the splits.
void StopAndReport();

// The plain modal message box Start and StopAndReport show their text in. Tests replace it to
// read the text. nullptr restores the real box. Returns the previous function.
using MessageBoxFunction = std::function<void(const QString& text)>;
MessageBoxFunction SetMessageBox(MessageBoxFunction function);
}  // namespace DebugStopwatch
