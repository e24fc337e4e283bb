#pragma once
// The model's entries in the program-wide registries, made once at program start before any
// archive is read (main thread). Registering again replaces the earlier entries.
namespace ModelRegistry {
// The archive class numbers of the file and folder kinds: 1006 TavraFile (the folder kinds add
// their own numbers here as they come).
void RegisterArchiveClasses();
}  // namespace ModelRegistry
