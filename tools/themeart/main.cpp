// Draws the pictures of the standard theme into the folder given as the only argument
// (normally resources/TavraLibrary/Theme/default; scripts/make-default-theme.sh runs it).
#include <QCoreApplication>
#include <QString>
#include <QTextStream>

#include "themeart/DefaultThemeArt.h"

int main(int argc, char** argv) {
    // Only QImage is used, so no display is needed.
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2 || args[1].isEmpty()) {
        err << "usage: tavra_make_default_theme <theme folder>\n";
        return 2;
    }
    QString error;
    if (!ThemeArt::DrawDefaultThemeArt(args[1], &error)) {
        err << "tavra_make_default_theme: " << error << '\n';
        return 1;
    }
    return 0;
}
