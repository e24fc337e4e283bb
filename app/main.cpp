/*
 * Creates the Qt application before installing the framework fonts, then exits with status 0.
 */
#include "framework/Fonts.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tavra"));
    QCoreApplication::setApplicationVersion(QStringLiteral("4.0.0"));
    InstallFrameworkFonts();
    return 0;
}
