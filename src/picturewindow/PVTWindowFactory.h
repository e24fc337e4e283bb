#pragma once
// Making a new picture window: an installable maker, so that the registry does not depend on the
// window class. The picture window installs its maker at start-up; tests install fakes.
//
// A made window has run its open handler: it is sized from the preferences and shown, and its
// strip has registered itself with the registry (PVTDB_RegistPanelSelf). The window owns itself
// (it is destroyed when it closes); the maker's caller does not delete it.
// Threads: main thread.
#include <functional>

class PVTWindow;

namespace PVTWindowFactory {
using Maker = std::function<PVTWindow*()>;
// Installs the maker (an empty function removes it); answers the previous one.
Maker Install(Maker maker);
// A new picture window; nullptr when no maker is installed or the maker made none.
PVTWindow* MakeWindow();
}  // namespace PVTWindowFactory
