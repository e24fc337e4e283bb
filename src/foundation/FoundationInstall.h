#pragma once
// What the foundation module installs for the modules below it: the error loggers of framework and platform (`ErrMng`), the script engine's road to the main thread (`MainThread`) and the decoders' warnings into the debug log (`LogMng`).
// The application calls it once at start-up, in layer order (app/AppInstall.cpp); it answers an
// empty text (nothing it needs is missing). Main thread.
#include <QString>

namespace foundation {
QString InstallServices();
}  // namespace foundation
