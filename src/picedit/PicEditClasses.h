#pragma once
// The one list of the editing steps and chain tasks the archive can make again by name, so that
// Task::Copy works for them (the repeat command's copy, the batch's copy per file). The
// application calls RegisterArchiveClasses at start-up, and the step makers before they hand out
// a step. The flip, the quarter turn and the rotation also take their archive class numbers
// (2003, 2006, 2005). Any thread; the first call registers, later ones do nothing.
namespace PicEditClasses {
void RegisterArchiveClasses();
}  // namespace PicEditClasses
