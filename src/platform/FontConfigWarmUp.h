#pragma once
// The system's font configuration (fontconfig's files and the caches of the installed fonts), read
// on a thread of its own from the very start of the program: the font database Qt builds on it,
// and through it the first text of the first window, would otherwise wait for that reading. The
// reading is fontconfig's own (its default configuration, which Qt then uses as it stands); it
// changes nothing. Start and Wait from any thread; Wait before the process ends.
namespace FontConfigWarmUp {

// Starts the reading; once, later calls do nothing.
void Start();
// Until the reading has ended (at once if it never started or has been waited for).
void Wait();

}  // namespace FontConfigWarmUp
