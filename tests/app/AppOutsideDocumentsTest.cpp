// Documents from outside the program (the command line, a second launch): damaged pictures end in
// their folder's window with the file selected and a message naming it and why, a missing path
// is told and the home folder opens, a folder already on show comes to the front instead of a
// second window, and activation opens no home window beside a picture window.
#include <QBuffer>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "picturewindow/PVTDB.h"
#include "picturewindow/PVTPref.h"
#include "platform/WindowOrder.h"
#include "support/MessageRecorder.h"
#include "support/ScopedAppBackGround.h"
#include "viewers/FolderViewerMng.h"
#include "viewers/ViewerInterface.h"
#include "viewers/ViewersTestSupport.h"
#include "support/ScopedReset.h"

namespace {

QByteArray OutsideEncoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format));
    return bytes;
}

QImage OutsidePattern(int w, int h) {
    QImage picture(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) picture.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
    return picture;
}

class AppOutsideDocumentsTest : public ::testing::Test {
protected:
    void SetUp() override {
        PVTDB::InitPVTDB();
        app->SetModuleTable({});
        app->InitTavra();
    }
    void TearDown() override {
        ViewerSandbox::CloseAll();
        PVTDB::ReleasePVTDB();
    }
    // Lets the opening tasks end and the main thread take what they handed over.
    void Settle() {
        ASSERT_TRUE(QTest::qWaitFor([this] { return !background.Manager()->IsRunning(); }, 20000));
        for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
    }
    FolderViewerMng::ViewerPtr OnlyViewer() {
        EXPECT_EQ(FolderViewerMng::ViewerMng_CountViewer(), 1);
        return FolderViewerMng::ViewerMng_GetViewerAtIndex(0);
    }

    ViewerXdgSandbox box;
    ScopedApp app;
    ScopedRecordingWindows windows;
    ScopedAppBackGround background;
    ScopedReset<&WindowOrder::ResetForTesting, &PVTPref::ResetPVTPref> fresh;
};

TEST_F(AppOutsideDocumentsTest, ADamagedPictureShowsInItsFoldersWindowWithAMessage) {
    const QByteArray jpeg = OutsideEncoded(OutsidePattern(640, 480), "JPEG");
    QByteArray png = OutsideEncoded(OutsidePattern(64, 48), "PNG");
    png[8 + 8 + 13] = char(png[8 + 8 + 13] ^ 0x5A);  // the header chunk's CRC
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"text.jpg", "This is a note, not a picture.\n", "画像として読める形式のファイルではありません"},
        {"empty.jpg", QByteArray(), "ファイルが空です"},
        {"cut.jpg", jpeg.left(jpeg.size() / 2), "壊れているか、途中で切れています"},
        {"crc.png", png, "壊れているか、途中で切れています"},
    };
    box.MakeFile(QStringLiteral("damaged/neighbour.txt"), "x");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ViewerSandbox::CloseAll();
        const FolderItem file = box.MakeFile(QStringLiteral("damaged/") + QString::fromLatin1(c.name), c.bytes);
        MessageRecorder messages;
        EXPECT_TRUE(app->OpenOutsideDocuments({file}));
        Settle();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !messages.asked.empty(); }, 20000)) << "no message";
        ASSERT_EQ(messages.asked.size(), 1u);
        EXPECT_EQ(messages.asked[0].message, QStringLiteral("画像「%1」を開けません").arg(QString::fromLatin1(c.name)));
        EXPECT_TRUE(messages.asked[0].explanation.contains(file.NativePath())) << messages.asked[0].explanation.toStdString();
        EXPECT_TRUE(messages.asked[0].explanation.contains(QString::fromUtf8(c.reason)))
            << messages.asked[0].explanation.toStdString();
        EXPECT_EQ(PVTDB::PVTDB_CountPanel(), 0) << "no picture window";
        const FolderViewerMng::ViewerPtr viewer = OnlyViewer();
        ASSERT_TRUE(viewer);
        EXPECT_EQ(viewer->Folder()->GetFolderItem().NativePathBytes(), box.Item(QStringLiteral("damaged")).NativePathBytes());
        const TvFList selection = viewer->Selection();
        ASSERT_EQ(selection.Count(), 1);
        EXPECT_EQ(selection.GetFileAtIndex(0)->GetFolderItem().NativePathBytes(), file.NativePathBytes());
        EXPECT_TRUE(viewer->ViewerWindow()->isVisible());
    }
}

TEST_F(AppOutsideDocumentsTest, AMissingPathIsToldOnceAndTheHomeFolderOpens) {
    MessageRecorder messages;
    const FolderItem missing = box.Item(QStringLiteral("nowhere/gone.jpg"));
    const FolderItem dangling = box.MakeLink(QStringLiteral("dangling.jpg"), box.Path(QStringLiteral("nowhere/x.jpg")));
    EXPECT_FALSE(app->OpenOutsideDocuments({missing, dangling}));
    const FolderViewerMng::ViewerPtr viewer = OnlyViewer();
    ASSERT_TRUE(viewer);
    EXPECT_EQ(viewer->Folder()->GetFolderItem().NativePathBytes(), box.Home().NativePathBytes());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !messages.asked.empty(); }, 20000));
    for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
    ASSERT_EQ(messages.asked.size(), 1u) << "told once";
    const QString text = messages.asked[0].explanation;
    EXPECT_TRUE(text.contains(QStringLiteral("「") + missing.NativePath() + QStringLiteral("」：ファイルまたはフォルダが見つかりません")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("「") + dangling.NativePath() + QStringLiteral("」：リンク先の項目が見つかりません")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("ホームフォルダを開きます"))) << text.toStdString();
}

// A second launch on a folder already on show: that window and tab come to the front, no
// duplicate window is made.
TEST_F(AppOutsideDocumentsTest, AFolderOnShowComesToTheFrontInsteadOfASecondWindow) {
    box.FolderOf(QStringLiteral("docs"), 2);
    box.FolderOf(QStringLiteral("other"), 1);
    const FolderViewerMng::ViewerPtr first = FolderViewerMng::OpenNewFolderViewer(box.Item(QStringLiteral("docs")));
    ASSERT_TRUE(first);
    ASSERT_TRUE(first->OpenTab(TavraFolderMng::NewTavraFolderForMainView(box.Item(QStringLiteral("other")))));
    const FolderViewerMng::ViewerPtr second = FolderViewerMng::OpenNewFolderViewer(box.Item(QStringLiteral("other")));
    ASSERT_TRUE(second);
    WindowOrder::BringToFront(second->ViewerWindow());
    ASSERT_EQ(first->Status()->StatusTable()->CrIndex(), 1);

    EXPECT_TRUE(app->OpenOutsideDocuments({box.Item(QStringLiteral("docs"))}));
    EXPECT_EQ(FolderViewerMng::ViewerMng_CountViewer(), 2) << "no duplicate window";
    EXPECT_EQ(first->Status()->StatusTable()->CrIndex(), 0) << "the tab on the folder is current";
    EXPECT_EQ(first->Folder()->GetFolderItem().NativePathBytes(), box.Item(QStringLiteral("docs")).NativePathBytes());
    EXPECT_EQ(WindowOrder::Window(0), first->ViewerWindow()) << "its window in front";

    // The front-most window showing it wins; a folder nobody shows opens a new window.
    EXPECT_TRUE(app->OpenOutsideDocuments({box.Item(QStringLiteral("other"))}));
    EXPECT_EQ(FolderViewerMng::ViewerMng_CountViewer(), 2);
    EXPECT_TRUE(app->OpenOutsideDocuments({box.MakeFolder(QStringLiteral("third"))}));
    EXPECT_EQ(FolderViewerMng::ViewerMng_CountViewer(), 3);
}

// A picture from the command line opens its picture window and nothing else: the activation
// that follows its window opens no home window beside it.
TEST_F(AppOutsideDocumentsTest, APictureAloneOpensNoFolderWindow) {
    const FolderItem photo = box.MakeFile(QStringLiteral("photos/photo.png"), OutsideEncoded(OutsidePattern(64, 48), "PNG"));
    MessageRecorder messages;
    EXPECT_TRUE(app->OpenOutsideDocuments({photo}));
    Settle();
    ASSERT_TRUE(QTest::qWaitFor([] { return PVTDB::PVTDB_CountPanel() == 1; }, 20000));
    app->Event_Activate();
    EXPECT_EQ(FolderViewerMng::ViewerMng_CountViewer(), 0);
    EXPECT_TRUE(messages.asked.empty());
}

}  // namespace
