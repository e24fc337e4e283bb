#pragma once
// Where every module's service implementations and seams are filled: one install function per
// module (`<module>::InstallServices()`, declared in src/<module>/<Module>Install.h), called in
// the declared layer order (cmake/TavraLayers.cmake), so that a service that wraps another is
// installed after what it wraps. A module's install function fills only its own implementations:
// the seams and services of modules below it that its code serves. It answers an empty text,
// else what it found missing (a wrapper whose base is not installed); the run stops there.
// The application runs the sequence once, when its object is made (App::Create). Main thread.
#include <QString>

#include <vector>

struct AppModuleInstall {
    // The module's name, as in TAVRA_LAYERS.
    const char* Module;
    QString (*Install)();
};

// The program's install functions, in layer order; the modules that install nothing are not listed.
const std::vector<AppModuleInstall>& AppInstallSequence();
// Runs the steps in order; an empty text when all were in place, else the first step's answer
// prefixed with its module's name ("scripting: ..."), the later steps not run.
QString RunInstallSequence(const std::vector<AppModuleInstall>& steps);

namespace app {
// The application's own: the links of the feedback windows open through App::OpenUrl, the
// preferences window's version check (`PrefsVerCheck`: `AppPrefsVerCheck`), the application's
// share of the menus' enabling pass and the report of a picture that opened nothing (both to the
// application object of the time, App::Instance()).
QString InstallServices();
}  // namespace app
