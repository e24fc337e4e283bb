// Screenshots of the script windows on a real display: the test window after each sample ran,
// the test picture the graphics sample drew, and the error list with three rows. Runs only when
// TAVRA_SCRIPTING_SCREENS names a folder (under xvfb-run with QT_QPA_PLATFORM=xcb); the shots
// are taken with ImageMagick's `import -window root`.
#include "ScriptingTestSupport.h"

#include "ViewersTestSupport.h"
#include "scripting/TSGraphicsTestWindow.h"

#include <QComboBox>
#include <QDeadlineTimer>
#include <QImage>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>

namespace {

class ScriptWindowScreensTest : public ScriptingTest {
protected:
    static void Settle(int ms = 600) {
        const QDeadlineTimer until(ms);
        while (!until.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    bool Shot(const QString& dir, const char* name) {
        Settle();
        const int rc = QProcess::execute(QStringLiteral("import"),
                                         {QStringLiteral("-window"), QStringLiteral("root"), dir + QLatin1Char('/') + QString::fromLatin1(name)});
        return rc == 0;
    }
};

TEST_F(ScriptWindowScreensTest, TheScriptWindowsOnADisplay) {
    const QString dir = qEnvironmentVariable("TAVRA_SCRIPTING_SCREENS");
    if (dir.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("import")).isEmpty())
        GTEST_SKIP() << "set TAVRA_SCRIPTING_SCREENS and run on a display with ImageMagick";
    ViewerXdgSandbox box;
    ScopedRecordingWindows windows;
    box.MakeFolder(QStringLiteral("写真"));
    // The picture the graphics sample asks for.
    QImage photo(400, 300, QImage::Format_RGB32);
    {
        QPainter p(&photo);
        p.fillRect(photo.rect(), QColor(30, 60, 120));
        p.setBrush(QColor(240, 200, 40));
        p.drawEllipse(QPoint(300, 80), 50, 50);
    }
    ASSERT_TRUE(photo.save(box.Path(QStringLiteral("photo.png"))));

    TavraScriptWindow* window = TavraScriptWindow::Instance();
    window->move(20, 20);
    window->show();
    folderAnswer = box.Path(QStringLiteral("写真"));
    window->PushButton1()->click();
    ASSERT_EQ(messages.Requests().size(), 1u);
    // The folder window the sample opened goes to the lower right, the script window in front.
    ASSERT_EQ(FolderViewerMng::ViewerMng_CountViewer(), 1);
    if (QWidget* opened = FolderViewerMng::ViewerMng_GetViewerAtIndex(0)->ViewerWindow()) {
        opened->setWindowTitle(QStringLiteral("写真"));
        opened->setGeometry(700, 560, 500, 300);
    }
    window->raise();
    EXPECT_TRUE(Shot(dir, "script-window-folderviewer.png"));

    window->PopupMenu1()->setCurrentIndex(1);
    window->PopupMenu1_Change(1);
    fileAnswer = box.Path(QStringLiteral("photo.png"));
    window->PushButton1()->click();
    Settle();
    TSGraphicsTestWindow* testWindow = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* t = qobject_cast<TSGraphicsTestWindow*>(w); t && t->isVisible()) testWindow = t;
    ASSERT_NE(testWindow, nullptr);
    ASSERT_FALSE(testWindow->Backdrop().isNull());
    testWindow->move(660, 60);
    window->raise();
    testWindow->raise();
    EXPECT_TRUE(Shot(dir, "script-window-graphics.png"));
    testWindow->Backdrop().save(dir + QStringLiteral("/graphics-test-picture.png"));
    testWindow->raise();
    EXPECT_TRUE(Shot(dir, "graphics-test-window.png"));

    // Three compile errors.
    window->PopupMenu1()->setCurrentIndex(5);
    window->EditField1()->setPlainText(QStringLiteral("x = 1\nDim ok As Integer\ny = \"a\" - \"b\"\nGoTo L"));
    window->PushButton1()->click();
    TSErrListWindow* list = TSErrListWindow::Current();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->RowCount(), 3);
    list->move(700, 420);
    list->raise();
    EXPECT_TRUE(Shot(dir, "error-list.png"));
    delete testWindow;
}

}  // namespace
