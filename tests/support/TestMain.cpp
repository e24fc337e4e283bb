// Test entry: a temporary folder of the process's own with a user of its own in it, a QApplication
// on the offscreen platform (unless a display platform is asked for), the program's font
// substitutions, then GoogleTest.
#include "framework/Fonts.h"
#include "framework/SaveAsDialog.h"
#include "support/UserFolders.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <system_error>
#include "support/Sanitizers.h"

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
    // The user is one of this process's own, in that folder: HOME and the XDG folders are made
    // there (support/UserFolders.h) before anything reads them, so no test sees the settings,
    // MIME types, applications or caches of whoever runs the tests, and the programs and tools a
    // test starts inherit the same folders. What the machine itself holds (the MIME database,
    // the icon themes) is read through XDG_DATA_DIRS, which names the system's folders only. The
    // session bus's address is left as it is. Fixtures give a test a fresh user of its own
    // (support/UserSettingsTest.h).
    const bool userMade =
        ownTemp.isValid() && UserFolders::Make(ownTemp.path() + QStringLiteral("/user"),
                                               [](const char* variable, const QString& path) {
                                                   qputenv(variable, QFile::encodeName(path));
                                               });
    if (!userMade) {
        std::fprintf(stderr, "no user folders of the tests' own could be made in %s\n",
                     qPrintable(QDir::tempPath()));
        std::error_code ignored;
        if (ownTemp.isValid()) std::filesystem::remove_all(QFile::encodeName(ownTemp.path()).toStdString(), ignored);
        return 1;
    }
    // Some tests fork a child of this process (support/ForkedCheck.h) while other threads run,
    // the session bus's among them, in glib's loop. glib's own slice allocator keeps a lock that
    // a fork copies as it stood, held for good where another thread had it: the child's first
    // thread then waited forever making its event loop. Through malloc, which the C library
    // keeps usable across a fork, glib's allocations take no lock of glib's own.
    qputenv("G_SLICE", "always-malloc");
    qputenv("XDG_DATA_DIRS", UserFolders::kSystemDataDirs);
    qputenv("XDG_CONFIG_DIRS", UserFolders::kSystemConfigDirs);
    QApplication app(argc, argv);
    InstallFrameworkFonts();
    // A save dialog that no test answers would wait for a user forever: it fails the test and
    // answers Cancel. Tests that expect one install their own answer (support/SaveAsScript.h).
    SaveAsDialog::SetResponder([](const SaveAsDialog::Request& request) {
        ADD_FAILURE() << "a save dialog no test expected: " << request.prompt.toStdString();
        return FolderItem();
    });
    const int result = RUN_ALL_TESTS();
#if TAVRA_TEST_TSAN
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
