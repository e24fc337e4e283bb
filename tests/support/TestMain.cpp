// Test entry: a QApplication on the offscreen platform (unless a display platform is asked for),
// the program's font substitutions, then GoogleTest.
#include "framework/Fonts.h"
#include "framework/SaveAsDialog.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    InstallFrameworkFonts();
    // A save dialog that no test answers would wait for a user forever: it fails the test and
    // answers Cancel. Tests that expect one install their own answer (support/SaveAsScript.h).
    SaveAsDialog::SetResponder([](const SaveAsDialog::Request& request) {
        ADD_FAILURE() << "a save dialog no test expected: " << request.prompt.toStdString();
        return FolderItem();
    });
    const int result = RUN_ALL_TESTS();
#if defined(__SANITIZE_THREAD__)
    // A task manager its owner dropped lives on until its poll timer (500 ms apart at most) sees
    // its threads idle. The thread sanitizer reports threads still unjoined at exit, so windows
    // left open close as at quit and the last tests' managers get one more poll to go.
    QApplication::closeAllWindows();
    const QDeadlineTimer settle(700);
    while (!settle.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(5);
    }
#endif
    return result;
}
