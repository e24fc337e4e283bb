// Draws the pictures of the standard theme into the folder given as the only argument
// (normally resources/TavraLibrary/Theme/default; scripts/make-default-theme.sh runs it).
// With "--project-pictures <folder>" it draws the program's project pictures instead (normally
// into resources/), and the application icon into the folder's "icons" (hicolor sizes and SVG).
#include <QCoreApplication>
#include <QDir>
#include <QString>
#include <QTextStream>

#include "themeart/AppIconArt.h"
#include "themeart/DefaultThemeArt.h"
#include "themeart/ProjectPictureArt.h"

int main(int argc, char** argv) {
    // Only QImage is used, so no display is needed.
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = QCoreApplication::arguments();
    const bool project = args.size() == 3 && args[1] == QStringLiteral("--project-pictures");
    if ((args.size() != 2 && !project) || args.last().isEmpty()) {
        err << "usage: tavra_make_default_theme <theme folder>\n"
               "       tavra_make_default_theme --project-pictures <resources folder>\n";
        return 2;
    }
    QString error;
    bool drawn = false;
    if (project) {
        const QString icons = QDir(args[2]).filePath(QStringLiteral("icons"));
        drawn = ThemeArt::DrawProjectPictures(args[2], &error) && QDir().mkpath(icons) && ThemeArt::DrawAppIcons(icons, &error);
        if (!drawn && error.isEmpty()) error = icons + QStringLiteral(": cannot make the folder");
    } else {
        drawn = ThemeArt::DrawDefaultThemeArt(args[1], &error);
    }
    if (!drawn) {
        err << "tavra_make_default_theme: " << error << '\n';
        return 1;
    }
    return 0;
}
