#pragma once
// The task classes that the archive can make again by name ("Task", "TaskGroup"), so that Copy
// works for them. The application calls RegisterArchiveClasses once at start-up; task kinds
// register themselves the same way (ArchiveService::RegisterClass). Any thread; idempotent.
namespace TaskClasses {
void RegisterArchiveClasses();
}  // namespace TaskClasses
