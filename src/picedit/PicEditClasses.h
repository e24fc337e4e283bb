#pragma once
// The editing steps and chain tasks the archive can make again by name, so that Task::Copy works
// for them (the repeat command's copy, the batch's copy per file). The application calls
// RegisterArchiveClasses once at start-up. Any thread; idempotent.
namespace PicEditClasses {
void RegisterArchiveClasses();
}  // namespace PicEditClasses
