#pragma once
// The picture window's warm-up: what the process's first picture window would otherwise pay on
// its way to the first frame, done once while the program waits after start-up (App::InitTavra
// posts it). The first window would load the image readers and its project pictures, the fonts of
// its tab texts, menu bar and tool bar (a face file each, and the text shaper's tables per face and
// script), and polish its slider, label and bars; later windows find all of it loaded. The
// warm-up goes the same ways (the tab is composed by PVTTabDrawer::ComposeTab, the bar is filled by
// FillMenuBar and measured as the window measures its own), so it loads what the window will ask
// for, whatever fonts the desktop gives.
//
// Steps: first one on a pool thread (the image readers, the tab pictures, a small JPEG decoded
// as an opening's reduced picture is, its chunks on the program's thread pool: the decoder's code
// and the pool's threads; a tab composed there: the font configuration and fallback lists that
// all threads share), then the main thread's, one
// per event-loop turn, each a few milliseconds (the longest loads one font face), so the windows
// already shown stay responsive. Nothing it makes stays but Qt's caches and the project pictures'
// cache: its widgets and pictures are deleted at once. A failing step is logged (ErrMng, sender
// "PVTWarmUp") and passed over.
//
// Threads: call from the main thread (fonts' faces and shapers are kept per thread).
#include <QByteArray>

namespace PVTWarmUp {

// Starts the steps. A call while they run, or after they ran, does nothing; without a widget
// application nothing starts.
void Start();
// Whether every step has run.
bool Done();
// The steps run so far, and how many there are.
int StepsRun();
int StepCount();

// Forgets the steps run (tests); a step of an earlier start still queued does nothing.
void ResetForTesting();

// The small JPEG the pool thread's step decodes (a baseline 256 x 192 file).
QByteArray SampleJpeg();

}  // namespace PVTWarmUp
