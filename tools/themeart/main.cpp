// Draws the pictures of the standard theme into the folder given as the only argument
// (normally resources/TavraLibrary/Theme/default; scripts/make-default-theme.sh runs it).
// With "--project-pictures <folder>" it draws the program's project pictures instead (normally
// into resources/).
#include <QCoreApplication>
#include <QString>
#include <QTextStream>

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
    const bool drawn = project ? ThemeArt::DrawProjectPictures(args[2], &error) : ThemeArt::DrawDefaultThemeArt(args[1], &error);
    if (!drawn) {
        err << "tavra_make_default_theme: " << error << '\n';
        return 1;
    }
    return 0;
}
