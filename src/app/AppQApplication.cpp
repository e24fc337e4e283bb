#include "app/AppQApplication.h"

#include "app/App.h"
#include "app/ProjectResources.h"
#include "foundation/ErrMng.h"
#include "framework/Exceptions.h"
#include "framework/Fonts.h"

AppQApplication::AppQApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("Tavra"));
    setApplicationDisplayName(QStringLiteral("タヴラ"));
    setApplicationVersion(QStringLiteral("4.0.0"));
    setOrganizationDomain(QStringLiteral("korvane.com"));
    InstallFrameworkFonts();
    setWindowIcon(ProjectResources::ApplicationIcon());
}

bool AppQApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        const RuntimeException exception = ToRuntimeException(std::current_exception());
        if (auto* app = App::Instance())
            app->Event_UnhandledException(exception);
        else
            ErrMng::Error(exception);
    }
    return false;
}
