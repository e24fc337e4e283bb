// The quick preview: our own window (toggled by the folder windows' command, replaced by another
// file, hidden by an empty path, Space and Escape, and at quit) with its three kinds of content,
// and GNOME's previewer asked over a private session bus when it is there.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include "FakePreviewer.h"
#include "ViewersTestSupport.h"
#include "fileinfo/FileInfoServices.h"
#include "fileinfo/QuickPreviewWindow.h"
#include "fileinfo/TavraQuickLookMng.h"
#include "fileinfo/ShiftJis.h"
#include "support/ExifJpeg.h"
#include "support/RecordingServices.h"
#include "viewers/ViewerOptionalFuncsInterface.h"
#include "support/QtWaits.h"

namespace {

// Drives the quick preview through the static calls of TavraQuickLookMng and checks the window or
// the bus requests that result. The manager's state is shared by the whole process, so the fixture
// resets it and its bus around each test, while the bus tests inject and remove their own
// connection. Text can be read right after Show, but a picture is decoded later and has to be
// awaited through PictureReady. Requests to the desktop previewer are just as asynchronous, so
// those tests poll with a timeout.
QByteArray PreviewPhoto(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(200, 90, 40));
    return exifjpeg::Jpeg(image);
}

class QuickLookTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Ending the manager first drops what an earlier test left showing. The connection set
        // next is looked up by a name nobody connected, so it is a disconnected one and previews
        // stay in our own window.
        TavraQuickLookMng::TerminateTavraQuickLookMng();
        // No desktop previewer: a bus without one.
        TavraQuickLookMng::SetBus(QDBusConnection(QStringLiteral("tavra-no-bus")));
    }
    void TearDown() override {
        TavraQuickLookMng::TerminateTavraQuickLookMng();
        TavraQuickLookMng::SetBus(std::nullopt);
    }
    // Null until a preview has needed the window. Hiding keeps it, so tests may still read it
    // afterwards.
    static QuickPreviewWindow* Window() { return TavraQuickLookMng::Window(); }

    // Destroyed after TearDown, so the files outlast the manager's use of them.
    ViewerSandbox box;
};

TEST_F(QuickLookTest, NothingShowsBeforeTheFirstPreview) {
    // Hiding with nothing shown must neither fail nor create the window.
    TavraQuickLookMng::Hide();
    EXPECT_FALSE(TavraQuickLookMng::IsShown());
    EXPECT_EQ(Window(), nullptr) << "no window made for nothing";
    TavraQuickLookMng::Show(FolderItem());
    TavraQuickLookMng::Show(box.Item(QStringLiteral("missing.jpg")));
    EXPECT_FALSE(TavraQuickLookMng::IsShown());
}

TEST_F(QuickLookTest, TheViewerCommandTogglesOurWindow) {
    QuickLookService::Scoped service(std::make_shared<QuickLookServices>());
    ScopedRecordingWindows windows;
    const TavraFolderPtr folder = box.FolderOf(QStringLiteral("d"), 3);
    const ViewerInterfacePtr viewer = ViewerInterface::New();
    ASSERT_TRUE(viewer->Open(folder));
    // Index 2 is the last of the three files, f002.txt, whose content "x" is expected below.
    folder->SetSelect(2, true);

    ViewerOptionalFuncsInterface::ViewerOFI_QuickLook(viewer);
    ASSERT_TRUE(TavraQuickLookMng::IsShown());
    ASSERT_NE(Window(), nullptr);
    EXPECT_TRUE(Window()->isVisible());
    EXPECT_EQ(Window()->File(), box.Item(QStringLiteral("d/f002.txt")));
    EXPECT_EQ(Window()->ShownText(), QStringLiteral("x"));
    // The same command on the same selection closes the preview instead of loading it again. The
    // window is only hidden, so it can still be asked for its visibility.
    ViewerOptionalFuncsInterface::ViewerOFI_QuickLook(viewer);
    EXPECT_FALSE(TavraQuickLookMng::IsShown());
    EXPECT_FALSE(Window()->isVisible());
}

TEST_F(QuickLookTest, AnotherFileReplacesTheFirstAndKeysOrAnEmptyPathClose) {
    const FolderItem first = box.MakeFile(QStringLiteral("one.txt"), "one");
    const FolderItem second = box.MakeFile(QStringLiteral("two.txt"), "two");
    TavraQuickLookMng::Show(first);
    QuickPreviewWindow* window = Window();
    // Show takes a native path as well as a FolderItem, and both must end in the same window.
    TavraQuickLookMng::Show(second.NativePath());
    EXPECT_EQ(Window(), window) << "one window";
    EXPECT_EQ(window->ShownText(), QStringLiteral("two"));
    EXPECT_EQ(TavraQuickLookMng::ShownItem(), second);

    // Each key closes the preview, so it is opened again every round. The pointer from the first
    // Show stays usable because closing only hides the window.
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Escape}) {
        TavraQuickLookMng::Show(first);
        ASSERT_TRUE(TavraQuickLookMng::IsShown());
        QTest::keyClick(window, key);
        EXPECT_FALSE(TavraQuickLookMng::IsShown()) << key;
    }
    TavraQuickLookMng::Show(first);
    // The Show just before makes this check meaningful: the empty path has something to hide.
    TavraQuickLookMng::Show(QString());
    EXPECT_FALSE(TavraQuickLookMng::IsShown());
    TavraQuickLookMng::Show(first);
    TavraQuickLookMng::TerminateTavraQuickLookMng();
    EXPECT_FALSE(TavraQuickLookMng::IsShown()) << "quitting hides";
}

TEST_F(QuickLookTest, EachKindOfFileShowsAsWhatItIs) {
    // The text is empty for pictures and icons. As the cases share one window, this also catches
    // text left over from the case before.
    struct Case {
        const char* name;
        QByteArray bytes;
        QuickPreviewWindow::Content content;
        const char* text;
    };
    // Neither name nor bytes decide alone. damaged.jpg keeps only the first 300 bytes of a good
    // photo and falls back to the icon. binary.txt has a text name but binary content, and
    // data.bin is 4096 printable letters under a name not taken for text; both show the icon. The
    // explicit length 13 keeps the zero bytes inside the literal.
    const Case cases[] = {
        {"photo.jpg", PreviewPhoto(1200, 800), QuickPreviewWindow::Content::Picture, ""},
        {"damaged.jpg", PreviewPhoto(1200, 800).left(300), QuickPreviewWindow::Content::Icon, ""},
        {"huge.png", QByteArray::fromHex("89504e470d0a1a0a0000000d49484452000186a0000186a00806000000"), QuickPreviewWindow::Content::Icon, ""},
        {"note.txt", QByteArray("行一\nline two\n"), QuickPreviewWindow::Content::Text, "行一\nline two\n"},
        {"sjis.txt", ShiftJis::FromUnicode(QStringLiteral("日本語のテキスト")), QuickPreviewWindow::Content::Text, "日本語のテキスト"},
        {"binary.txt", QByteArray("\x7f" "ELF\x02\x01\x01\0\0\0\x01\xff\xfe", 13), QuickPreviewWindow::Content::Icon, ""},
        {"data.bin", QByteArray(4096, 'z'), QuickPreviewWindow::Content::Icon, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FolderItem file = box.MakeFile(QString::fromUtf8(c.name), c.bytes);
        TavraQuickLookMng::Show(file);
        QuickPreviewWindow* window = Window();
        ASSERT_NE(window, nullptr);
        if (c.content == QuickPreviewWindow::Content::Picture) {
            // The spy may be made after Show because the signal arrives only through the event
            // loop, which wait() runs.
            QSignalSpy ready(window, &QuickPreviewWindow::PictureReady);
            ASSERT_TRUE(ready.wait(10000));
            // Holds when neither side exceeds the original: 900x600 bounded to itself is equal,
            // whereas 1500x1000 would be compared with 1200x800 and fail.
            EXPECT_EQ(window->ShownPicture().size(), QSize(1200, 800).boundedTo(window->ShownPicture().size()));
            // A null image has the size 0x0 and would pass the comparison above.
            EXPECT_FALSE(window->ShownPicture().isNull());
        } else if (window->Decoding()) {
            // A decode that fails also ends with PictureReady, and the content is final only then.
            QSignalSpy ready(window, &QuickPreviewWindow::PictureReady);
            ASSERT_TRUE(ready.wait(10000));
        }
        EXPECT_EQ(window->Shown(), c.content);
        EXPECT_EQ(window->ShownText(), QString::fromUtf8(c.text));
    }
}

// A transparent PNG shows over the grey the picture views show behind a picture, its alpha
// blended, not flattened on white.
TEST_F(QuickLookTest, ATransparentPictureShowsOverThePictureViewsGrey) {
    QImage image(40, 20, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // Left half fully transparent, right half red at alpha 128, so one picture tests both the bare
    // background and the blend.
    for (int y = 0; y < 20; ++y)
        for (int x = 20; x < 40; ++x) image.setPixelColor(x, y, QColor(255, 0, 0, 128));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "PNG"));
    TavraQuickLookMng::Show(box.MakeFile(QStringLiteral("clear.png"), png));
    QuickPreviewWindow* window = Window();
    ASSERT_NE(window, nullptr);
    QSignalSpy ready(window, &QuickPreviewWindow::PictureReady);
    ASSERT_TRUE(ready.wait(10000));
    const QImage shown = window->ShownPicture();
    // A small picture is not scaled, so x = 5 and x = 30 surely fall in the left and right halves.
    ASSERT_EQ(shown.size(), QSize(40, 20));
    EXPECT_EQ(shown.pixelColor(5, 10), QColor(128, 128, 128));
    // Alpha 128 of 255 is about 0.502. Red gives 255 * 0.502 + 128 * 0.498, about 191, and green
    // and blue 128 * 0.498, about 64; the tolerance of 2 covers rounding.
    const QColor half = shown.pixelColor(30, 10);
    EXPECT_NEAR(half.red(), 191, 2);
    EXPECT_NEAR(half.green(), 64, 2);
    EXPECT_NEAR(half.blue(), 64, 2);
    EXPECT_EQ(half.alpha(), 255);
}

TEST(QuickLookTextTest, TextIsUtf8ElseShiftJisAndNeverBinary) {
    // Each character takes three bytes, so 7 bytes hold two whole ones and one byte of the third.
    // The split tail is dropped and does not turn the text over to Shift_JIS.
    const QByteArray cut = QStringLiteral("あいう").toUtf8().left(7);  // the last character split
    EXPECT_EQ(QuickPreviewWindow::TextOf(cut), QStringLiteral("あい"));
    EXPECT_EQ(QuickPreviewWindow::TextOf(ShiftJis::FromUnicode(QStringLiteral("かな"))), QStringLiteral("かな"));
    // The length is needed: without it the array would end at the zero byte and hold plain "a".
    EXPECT_EQ(QuickPreviewWindow::TextOf(QByteArray("a\0b", 3)), std::nullopt);
    // Valid UTF-8 without a zero byte, yet control characters are enough to refuse it.
    EXPECT_EQ(QuickPreviewWindow::TextOf(QByteArray("\x01\x02\x03\x04", 4)), std::nullopt);
}

TEST(QuickLookBusTest, TheDesktopPreviewerIsAskedOverTheSessionBus) {
    Sandbox files;
    // The space and the # must be percent-encoded in the URI; a bare # would begin a fragment.
    const FolderItem photo = files.MakeFile(QStringLiteral("a b#.jpg"), PreviewPhoto(64, 48));
    PrivateBus bus(true);
    ASSERT_TRUE(bus.Ready()) << "dbus-daemon (package dbus) is needed";
    TavraQuickLookMng::SetBus(bus.Client());

    EXPECT_FALSE(TavraQuickLookMng::IsShown());
    TavraQuickLookMng::Show(photo);
    const QString uri = QUrl::fromLocalFile(photo.NativePath()).toString(QUrl::FullyEncoded);
    QTRY_VERIFY_WITH_TIMEOUT(!bus.previewer.Calls().isEmpty(), 5000);
    EXPECT_EQ(bus.previewer.Calls().first(), QStringLiteral("ShowFile %1 [] false").arg(uri));
    EXPECT_TRUE(uri.contains(QStringLiteral("a%20b%23.jpg")));
    EXPECT_EQ(TavraQuickLookMng::Window(), nullptr) << "our window stays away";
    // With no window of our own, this answer comes from the previewer.
    EXPECT_TRUE(TavraQuickLookMng::IsShown());

    // The user closed the previewer: Visible tells.
    bus.previewer.SetVisible(false);
    EXPECT_FALSE(TavraQuickLookMng::IsShown());
    // Visible again, so that Hide has something to close.
    bus.previewer.SetVisible(true);

    TavraQuickLookMng::Hide();
    QTRY_COMPARE_WITH_TIMEOUT(bus.previewer.Calls().size(), 2, 5000);
    EXPECT_EQ(bus.previewer.Calls().last(), QStringLiteral("Close"));
    EXPECT_FALSE(TavraQuickLookMng::IsShown());

    TavraQuickLookMng::Show(photo);
    // Waiting for the third call before ending the manager makes sure the fourth is the Close that
    // ending sends.
    QTRY_COMPARE_WITH_TIMEOUT(bus.previewer.Calls().size(), 3, 5000);
    TavraQuickLookMng::TerminateTavraQuickLookMng();
    QTRY_COMPARE_WITH_TIMEOUT(bus.previewer.Calls().size(), 4, 5000);
    EXPECT_EQ(bus.previewer.Calls().last(), QStringLiteral("Close")) << "quitting hides";
    TavraQuickLookMng::SetBus(std::nullopt);
}

// A previewer on the bus that fails the request: the file comes up in our own window.
TEST(QuickLookBusTest, AFailedPreviewerRequestFallsBackToOurWindow) {
    Sandbox files;
    const FolderItem note = files.MakeFile(QStringLiteral("note.txt"), "hello");
    PrivateBus bus(true, false);
    ASSERT_TRUE(bus.Ready()) << "dbus-daemon (package dbus) is needed";
    // A window left visible by an earlier test would satisfy the wait below before the request had
    // failed.
    TavraQuickLookMng::TerminateTavraQuickLookMng();
    TavraQuickLookMng::SetBus(bus.Client());

    TavraQuickLookMng::Show(note);
    // The fallback comes only once the error reply is back. Until then Window() may be null, hence
    // the check before isVisible().
    QTRY_VERIFY_WITH_TIMEOUT(TavraQuickLookMng::Window() && TavraQuickLookMng::Window()->isVisible(), 5000);
    EXPECT_EQ(TavraQuickLookMng::Window()->ShownText(), QStringLiteral("hello"));
    EXPECT_TRUE(TavraQuickLookMng::IsShown());
    EXPECT_EQ(TavraQuickLookMng::ShownItem(), note);

    TavraQuickLookMng::TerminateTavraQuickLookMng();
    TavraQuickLookMng::SetBus(std::nullopt);
}

}  // namespace
