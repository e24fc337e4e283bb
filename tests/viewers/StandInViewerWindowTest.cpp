// The stand-in folder window: what it shows, its picture, and closing it closes its viewer.
#include <QDir>
#include <QImage>
#include <QTest>

#include "viewers/StandInViewerWindow.h"
#include "ViewersTestSupport.h"

namespace {

// Opens temporary folders in viewers and checks the window from both ends: what it displays after
// a status change and a redraw, and what is left of its viewer once the window is closed. The
// helper creates the screens directory before saving the grabbed picture there, because
// QImage::save does not create missing directories. The closing test keeps a second viewer open,
// so that the count and the viewer left at index 0 show which one was removed.
void saveViewerScreen(const QImage& image, const char* name) {
    QDir().mkpath(QStringLiteral(TAVRA_SCREENS_DIR));
    ASSERT_TRUE(image.save(QStringLiteral(TAVRA_SCREENS_DIR "/") + QLatin1String(name)));
}

TEST(StandInViewerWindowTest, ShowsThePageNamePathAndCountAndIsPictured) {
    ViewerSandbox box;
    const ViewerInterfacePtr viewer = ViewerInterface::New();
    auto* window = dynamic_cast<StandInViewerWindow*>(viewer->ViewerWindow());
    ASSERT_TRUE(window) << "the default factory makes the stand-in";
    ASSERT_TRUE(viewer->Open(box.FolderOf(QStringLiteral("写真 2024"), 12)));
    viewer->Status()->GetStatus()->InfoText = QStringLiteral("検索");
    viewer->Status()->ContainerWidth = 420;
    viewer->Status()->ContainerHeight = 140;
    viewer->Redraw();
    QTRY_COMPARE(window->windowTitle(), QStringLiteral("写真 2024 - 検索"));
    EXPECT_EQ(window->PathText(), box.Path(QStringLiteral("写真 2024")));
    EXPECT_EQ(window->CountText(), QStringLiteral("12 項目"));
    EXPECT_EQ(window->size(), QSize(420, 140));
    const QImage shot = window->grab().toImage();
    EXPECT_EQ(shot.size(), QSize(420, 140));
    saveViewerScreen(shot, "viewer_standin_window.png");
}

TEST(StandInViewerWindowTest, ClosingTheWindowUnregistersItsViewer) {
    ViewerSandbox box;
    const ViewerInterfacePtr viewer = ViewerInterface::New();
    const ViewerInterfacePtr other = ViewerInterface::New();
    ASSERT_TRUE(viewer->Open(box.FolderOf(QStringLiteral("c"), 1)));
    // A QPointer turns null by itself when Qt destroys the window, so the wait below can see the
    // deletion without reading a dangling pointer.
    QPointer<ViewerBaseWindow> window = viewer->ViewerWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_EQ(FolderViewerMng::ViewerMng_CountViewer(), 2);
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(viewer->IsClosed());
    EXPECT_FALSE(viewer->ViewerWindow());
    EXPECT_EQ(FolderViewerMng::ViewerMng_CountViewer(), 1);
    EXPECT_EQ(FolderViewerMng::ViewerMng_GetViewerAtIndex(0), other);
    QTRY_VERIFY(!window);  // deleted once closed
    viewer->Redraw(true);
    EXPECT_FALSE(viewer->Show());
}

}  // namespace
