// Test entry: a QApplication on the offscreen platform (unless a display platform is asked for),
// the program's font substitutions, then GoogleTest.
#include "framework/Fonts.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    InstallFrameworkFonts();
    return RUN_ALL_TESTS();
}
