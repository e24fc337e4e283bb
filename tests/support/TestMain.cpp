// Test entry: a temporary folder of the process's own, a QApplication on the offscreen platform
// (unless a display platform is asked for), the program's font substitutions, then GoogleTest.
#include "framework/Fonts.h"
#include "framework/SaveAsDialog.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <filesystem>
#include <system_error>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    // The tests' temporary files (sandboxes and all) go in a folder of this process's own. A search
    // for a moved item looks one folder above the old one, and a sandbox's folder is the old one
    // for its items: above it is then this folder, not the machine's shared temporary folder with
    // whatever it holds (a build tree, thousands of files). Others may pass through it, as through
    // the system's: tests that drop to an unprivileged user open their sandbox to others. It is
    // removed byte for byte at the end, since Qt's removal leaves names that are not UTF-8.
    QTemporaryDir ownTemp(QDir::tempPath() + QStringLiteral("/tavra-tests-XXXXXX"));
    ownTemp.setAutoRemove(false);
    if (ownTemp.isValid()) {
        QFile::setPermissions(ownTemp.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeGroup |
                                                  QFile::ExeOther);
        qputenv("TMPDIR", QFile::encodeName(ownTemp.path()));
    }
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
    std::error_code ignored;
    if (ownTemp.isValid()) std::filesystem::remove_all(QFile::encodeName(ownTemp.path()).toStdString(), ignored);
    return result;
}
