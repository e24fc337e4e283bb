#pragma once
// The memory the decoders keep between decodes, and its trimming: the coefficient arenas of
// progressive JPEGs (CoefficientArena, up to one per core, 96 MiB each once used), the
// thumbnailer's buffer sets (PreviewScratch), the free pixel buffers (PixelPool) and the byte
// scratch of file contents and pixels (ByteScratch, LargeScratch). A burst of decodes on every
// core leaves one of each per core; once no decode has ended for kIdleMicros (the injectable
// Clock), each pool keeps one for the next decode and lets the rest go.
// The trimming runs on a thread of its own that looks once a second, started by the program at
// start-up (StartTrimming: the application's seams) and ended with the application object
// (StopTrimming); tests and benchmarks call TrimIfIdle themselves or start it.
// Threads: any; the pools keep their own locks, the times are atomics.
#include <cstddef>
#include <cstdint>

namespace Workspaces {

constexpr int64_t kIdleMicros = 3'000'000;

// A decode ended now.
void NoteUse();
// Trims the pools to one of each when no decode ended for kIdleMicros and they were not trimmed
// since; answers whether it trimmed.
bool TrimIfIdle();
// Trims every pool to `keep` of each now.
void TrimTo(size_t keep);
// Starts the trimming thread (once until stopped; later calls do nothing). With an application
// object, the thread ends as the application does.
void StartTrimming();
// Ends the trimming thread and joins it (nothing when it does not run). Not from a post routine's
// own trimming look.
void StopTrimming();
// The trimming thread runs.
bool Trimming();

// What the pools hold now.
struct Kept {
    size_t arenas = 0;
    size_t previewSets = 0;
    int pixelBuffers = 0;
    size_t byteScratch = 0;
    size_t largeScratch = 0;
};
Kept Count();

}  // namespace Workspaces
