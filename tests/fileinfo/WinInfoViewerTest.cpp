// The file information window: its name field (grey hidden extension, selected base, disabled
// for a display name that does not begin the name), the hide-extension box, renames only after an
// edit and only of the edited item, the comment written only when edited, the frame restored from
// its stored text on an injected screen, and the height that follows the information text.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <climits>
#include <unistd.h>
#include <memory>

#include "commands/Menu.h"
#include "commands/MenuDispatch.h"
#include "commands/MenuEnabling.h"
#include "commands/MenuHandlerTable.h"
#include "fileinfo/FileInfoMng.h"
#include "framework/Hook.h"
#include "framework/MenuItem.h"
#include "fileinfo/WinInfoViewer.h"
#include "model/BasicFileInfoFinder.h"
#include "model/TavraFile.h"
#include "settings/AppPref.h"
#include "settings/PrefsTestSupport.h"
#include "support/ExifJpeg.h"

#include <QImage>
#include "support/MessageRecorder.h"
#include "support/Sandbox.h"
#include "support/ScopedReset.h"

namespace {

// Fills the whole picture with one colour, so the preview made from it can be told from the
// grey-framed icon by comparing images.
QByteArray InfoPhoto(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(30, 140, 200));
    return exifjpeg::Jpeg(image);
}

// Every test gets a window that has run Init but is not shown. Tests that need it on screen call
// show() themselves, and the others read its widgets and counters unshown.
class WinInfoViewerTest : public PrefsTest::SandboxTest {
protected:
    // The order matters: the sandbox comes first, then the preferences, then the information
    // manager, which has to be initialised again whenever its script preference changes. The
    // screen is injected before Init, which places the window on it.
    void SetUp() override {
        PrefsTest::SandboxTest::SetUp();
        AppPref::InitAppPref();
        FileInfoMng::InitFileInfoMng();
        WinInfoViewer::SetScreenGeometry(QRect(0, 0, 1440, 900));
        window = new WinInfoViewer();
        window->Init(QString());
    }
    void TearDown() override {
        // The window goes while the sandbox and the injected screen are still in place. The
        // QPointer turns null if the window was destroyed earlier, and deleting null does nothing.
        delete window.data();
        // The screen geometry is static and would outlast this test, so the injected one is taken
        // back.
        WinInfoViewer::SetScreenGeometry(std::nullopt);
        PrefsTest::SandboxTest::TearDown();
    }
    // Wraps the item in a new TavraFile on each call, so targeting the same item twice still
    // counts as a change and refreshes. A test that wants to hand over the very same object again
    // keeps the returned pointer.
    std::shared_ptr<TavraFile> Target(const FolderItem& item) {
        auto file = TavraFile::New(item);
        window->SetInfo(file);
        return file;
    }
    // Replaces the whole name through key events rather than setText, because QLineEdit marks its
    // text as modified only for user input and setText clears that mark. Renaming depends on such
    // an edit.
    void Type(const QString& text) {
        window->NameEdit()->selectAll();
        QTest::keyClicks(window->NameEdit(), text);
    }
    // Lists the names in the order Children() gives them. The expected lists are written in
    // alphabetical order and compared whole, so both a stray rename and a changed order fail.
    QStringList Names() const {
        QStringList names;
        for (const FolderItem& child : files.Root().Children()) names << child.Name();
        return names;
    }

    Sandbox files;
    QPointer<WinInfoViewer> window;
    // Declared last and so destroyed first of the three, after TearDown has already deleted the
    // window.
    ScopedReset<&FileInfoMng::ReleaseFileInfoMng> freshInfo;
};

TEST(WinInfoViewerNameField, SplitsTheNameAsTheFieldShowsIt) {
    struct Case {
        const char* name;
        const char* display;
        bool hidden;
        const char* text;
        bool enabled;
        // A greyStart of -1 with length 0 means that nothing is drawn grey.
        int base, greyStart, greyLength;
    };
    // The grey part begins at the last dot: "archive.tar.gz" has a base of 11 and 3 grey
    // characters, ".gz". A lone dot at the end is not greyed, while ".profile" has an empty base
    // and is grey throughout. "Photo.JPG" shown as "photo" stays enabled, so the comparison
    // ignores case. "Urlaub" is not the start of "photo.jpg", so it is shown disabled, yet the
    // base of 5 is still that of the real name.
    const Case cases[] = {
        {"photo.jpg", "photo", true, "photo.jpg", true, 5, 5, 4},
        {"photo.jpg", "photo.jpg", false, "photo.jpg", true, 5, -1, 0},
        {"archive.tar.gz", "archive.tar", true, "archive.tar.gz", true, 11, 11, 3},
        {"file.", "file.", true, "file.", true, 4, -1, 0},
        {".profile", ".profile", true, ".profile", true, 0, 0, 8},
        {"README", "README", true, "README", true, 6, -1, 0},
        {"Photo.JPG", "photo", true, "Photo.JPG", true, 5, 5, 4},
        {"photo.jpg", "Urlaub", false, "Urlaub", false, 5, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WinInfoViewer::NameField f =
            WinInfoViewer::NameFieldOf(QString::fromUtf8(c.name), QString::fromUtf8(c.display), c.hidden);
        EXPECT_EQ(f.text, QString::fromUtf8(c.text));
        EXPECT_EQ(f.enabled, c.enabled);
        EXPECT_EQ(f.baseLength, c.base);
        EXPECT_EQ(f.greyStart, c.greyStart);
        EXPECT_EQ(f.greyLength, c.greyLength);
    }
}

TEST(WinInfoViewerFrame, TheStoredFrameIsClampedToTheScreen) {
    struct Case {
        const char* text;
        std::optional<int> left, top, width;
    };
    // The first two numbers are left and top, the fourth is the width, and no expected value
    // follows the third. On this 1440 by 900 screen left is held to 20..1240 and top to 0..700, so
    // 200 pixels remain to the right and below. The width is held to 220..400. Missing or
    // unreadable numbers act as 0 and are then clamped, giving 20, 0 and 220, whereas an empty
    // text leaves all three unset.
    const Case cases[] = {
        {"5000/5000/0/100", 1240, 700, 220},
        {"100/50", 100, 50, 220},
        {"-40/-9/412/313", 20, 0, 313},
        {"120/80/412/999", 120, 80, 400},
        {"x/y/z/w", 20, 0, 220},
        {"", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const WinInfoViewer::Frame f = WinInfoViewer::FrameOf(QString::fromUtf8(c.text), QRect(0, 0, 1440, 900));
        EXPECT_EQ(f.left, c.left);
        EXPECT_EQ(f.top, c.top);
        EXPECT_EQ(f.width, c.width);
    }
}

TEST_F(WinInfoViewerTest, InitPlacesTheWindowOnTheInjectedScreen) {
    // The fixture has already called Init with an empty text, so this window shows the unset case.
    EXPECT_EQ(window->width(), 313) << "an empty frame text keeps the designed width";
    auto placed = std::make_unique<WinInfoViewer>();
    placed->Init(QStringLiteral("5000/5000/0/100"));
    EXPECT_EQ(placed->width(), 220);
    EXPECT_EQ(placed->pos(), QPoint(1240, 700));
    EXPECT_TRUE(placed->windowFlags().testFlag(Qt::Tool));
    EXPECT_FALSE(placed->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(placed->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(placed->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    // The window is never shown here, so isVisible() would be false for any child. isVisibleTo
    // tells whether the area itself is hidden.
    EXPECT_FALSE(placed->CommentEdit()->isVisibleTo(placed.get())) << "the comment area exists hidden";
}

TEST_F(WinInfoViewerTest, APhotoWithItsExtensionHiddenShowsTheExtensionGrey) {
    FolderItem photo = files.MakeFile("photo.jpg", InfoPhoto(64, 48));
    // Set before the window gets the item, so the first refresh already sees the hidden extension.
    ASSERT_TRUE(photo.SetExtensionVisible(false));
    Target(photo);
    window->show();
    QLineEdit* field = window->NameEdit();
    EXPECT_EQ(field->text(), QStringLiteral("photo.jpg"));
    EXPECT_TRUE(field->isEnabled());
    EXPECT_EQ(field->selectedText(), QStringLiteral("photo"));
    EXPECT_EQ(window->GreyRange(), qMakePair(5, 4));
    EXPECT_TRUE(window->HideExtensionBox()->isChecked());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("photoの情報"));
    EXPECT_FALSE(window->AliasLabel()->isVisibleTo(window));

    // The grey reaches the screen: the darkest pixel right of the base is grey, not black.
    field->deselect();
    const QImage shot = field->grab().toImage();
    const QFontMetrics metrics(field->font());
    // The strip starts slightly right of the base, so the black edge of its last letter is not
    // taken for part of the extension. Its right end is kept inside the picture.
    const int from = 4 + metrics.horizontalAdvance(QStringLiteral("photo")) + 2;
    const int to = std::min(shot.width() - 1, from + metrics.horizontalAdvance(QStringLiteral(".jpg")));
    // Starts at white: if nothing were drawn in the strip it would stay near 255 and fail the
    // upper bound, and black text would fail the lower one. The loop leaves out the top and bottom
    // rows, where the field's border could be.
    int darkest = 255;
    for (int y = 2; y < shot.height() - 2; ++y)
        for (int x = from; x < to; ++x) darkest = std::min(darkest, qGray(shot.pixel(x, y)));
    EXPECT_GE(darkest, 100);
    EXPECT_LT(darkest, 200) << "the extension is drawn at all";
}

TEST_F(WinInfoViewerTest, TheBoxTogglesTheAttributeAndRefreshesOnce) {
    FolderItem photo = files.MakeFile("photo.jpg", InfoPhoto(64, 48));
    Target(photo);
    EXPECT_FALSE(window->HideExtensionBox()->isChecked());
    // Taken after Target, which refreshes too, so that only the clicks are counted.
    const int before = window->Refreshes();
    window->HideExtensionBox()->click();
    EXPECT_FALSE(photo.ExtensionVisible());
    EXPECT_EQ(window->Refreshes(), before + 1);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("photoの情報"));
    window->HideExtensionBox()->click();
    EXPECT_TRUE(photo.ExtensionVisible());
    EXPECT_EQ(window->Refreshes(), before + 2);
}

// An item whose attribute cannot be written (a symbolic link takes no user attribute): the box
// goes back to what is stored.
TEST_F(WinInfoViewerTest, TheBoxShowsWhatIsStoredWhenTheAttributeCannotBeWritten) {
    const FolderItem photo = files.MakeFile("photo.jpg", InfoPhoto(64, 48));
    const FolderItem link = files.Item("link.jpg");
    ASSERT_EQ(::symlink(photo.NativePathBytes().constData(), link.NativePathBytes().constData()), 0);
    // A precondition rather than the behaviour under test: if the link accepted the attribute, the
    // click below would simply succeed. The call is made on a temporary copy because link is
    // const.
    ASSERT_FALSE(FolderItem(link).SetExtensionVisible(false)) << "this file system takes attributes on links";
    Target(link);
    ASSERT_FALSE(window->HideExtensionBox()->isChecked());
    // A click flips the check box before its handler runs, so the window has to set it back after
    // the failed write.
    window->HideExtensionBox()->click();
    EXPECT_FALSE(window->HideExtensionBox()->isChecked());
    EXPECT_TRUE(link.ExtensionVisible());
}

// The window has no menu bar: the menu's keys typed in it (Ctrl+I in its name field) still run
// the menu's items.
TEST_F(WinInfoViewerTest, TheMenuKeysWorkWhileItIsInFront) {
    ScopedReset<&Menu::ResetForTesting> freshMenus;
    MenuBar* bar = Menu::Install();
    MenuItem* info = bar->Lookup(QStringLiteral("FileInfo"));
    ASSERT_TRUE(info);
    // The item is enabled from within the enabling handler, so it is enabled again whenever that
    // handler runs.
    ScopedHook<&MenuEnabling::SetApplicationEnablingHandler> scoped([info] { info->setEnabled(true); });
    int asked = 0;
    MenuDispatch::ApplicationHandlers().Add(QStringLiteral("FileInfo"), [&asked] {
        ++asked;
        return true;
    });
    Target(files.MakeFile("a.txt", "a"));
    window->show();
    QApplication::setActiveWindow(window);
    // Qt delivers shortcuts only to the active window, so the key must wait for the activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window->NameEdit(), Qt::Key_I, Qt::ControlModifier);
    EXPECT_EQ(asked, 1);
    // The handler holds a reference to the local counter, so it is replaced with an empty one
    // before the counter goes out of scope.
    MenuDispatch::ApplicationHandlers().Add(QStringLiteral("FileInfo"), {});
}

TEST_F(WinInfoViewerTest, RenamesFollowOnlyAnEditOfTheItemShown) {
    MessageRecorder messages;
    const FolderItem a = files.MakeFile("a.txt", "a");
    const FolderItem b = files.MakeFile("b.txt", "b");
    // 196 letters and ".txt" make a name of 200 characters.
    const QString longName = QString(196, QLatin1Char('n')) + QStringLiteral(".txt");
    const FolderItem longItem = files.MakeFile(longName, "n");

    // Return on the unchanged name, and targets passing through a long name, rename nothing.
    Target(a);
    QTest::keyClick(window->NameEdit(), Qt::Key_Return);
    // Each round enters and leaves the long name. Had the field cut it, the shortened text could
    // pass for an edit and rename the file on leaving.
    for (int round = 0; round < 3; ++round) {
        Target(longItem);
        EXPECT_EQ(window->NameEdit()->text(), longName) << "no name is cut";
        Target(b);
    }
    EXPECT_EQ(Names(), (QStringList{"a.txt", "b.txt", longName}));

    // A typed name is given to the item it was typed for when the next target arrives.
    Target(a);
    Type(QStringLiteral("renamed.txt"));
    Target(b);
    EXPECT_EQ(Names(), (QStringList{"b.txt", longName, "renamed.txt"}));
    EXPECT_EQ(window->NameEdit()->text(), QStringLiteral("b.txt"));

    // A refused name leaves the file as it was and tells why.
    Type(QStringLiteral("a/b"));
    QTest::keyClick(window->NameEdit(), Qt::Key_Return);
    EXPECT_FALSE(messages.Requests().empty());
    EXPECT_EQ(window->NameEdit()->text(), QStringLiteral("b.txt")) << "the field keeps the refused name";
    // The mark must be cleared along with the text. Otherwise the next change of target would try
    // to rename b.txt again.
    EXPECT_FALSE(window->NameEdit()->isModified());
    Target(longItem);
    EXPECT_EQ(Names(), (QStringList{"b.txt", longName, "renamed.txt"}));
}

TEST_F(WinInfoViewerTest, TheCommentIsWrittenOnlyWhenEditedAndToItsOwnItem) {
    const FolderItem a = files.MakeFile("a.txt", "a");
    const FolderItem b = files.MakeFile("b.txt", "b");
    // Written past the window, so the text seen below must have been read from the item.
    BasicFileInfo::FInfo_SetFileComment(a, QStringLiteral("only a"));
    Target(a);
    EXPECT_EQ(window->CommentEdit()->toPlainText(), QStringLiteral("only a"));
    Target(b);
    Target(a);
    Target(b);
    EXPECT_EQ(BasicFileInfo::FInfo_GetFileComment(b), QString()) << "browsing wrote a comment";

    window->CommentEdit()->selectAll();
    QTest::keyClicks(window->CommentEdit(), QStringLiteral("for b"));
    // Changing the target is what stores the edit, and it must go to b, the item being left, not
    // to a, the one arriving.
    Target(a);
    EXPECT_EQ(BasicFileInfo::FInfo_GetFileComment(b), QStringLiteral("for b"));
    EXPECT_EQ(BasicFileInfo::FInfo_GetFileComment(a), QStringLiteral("only a"));
}

TEST_F(WinInfoViewerTest, TheHeightFollowsTheInformationText) {
    AppPref::AppPref_SetPref(QStringLiteral("FileInfoMng:DefaultScript"), QStringLiteral("「一行だけ」"));
    // The manager is released and initialised again after the preference is set, so that it works
    // with the new script.
    FileInfoMng::ReleaseFileInfoMng();
    FileInfoMng::InitFileInfoMng();
    Target(files.MakeFile("one.txt", "x"));
    const QFontMetrics metrics(window->InfoLabel()->font());
    // Measures the line wrapped to the width left for the text, 78 less than the window's, with a
    // height too large to limit it.
    const int line = metrics.boundingRect(QRect(0, 0, window->width() - 78, INT_MAX / 2), Qt::TextWordWrap, QStringLiteral("一行だけ")).height();
    EXPECT_EQ(window->height(), line + 156);
    // Equal limits fix the height, so the user cannot drag it away from what the text needs.
    EXPECT_EQ(window->minimumHeight(), window->maximumHeight());

    AppPref::AppPref_SetPref(QStringLiteral("FileInfoMng:DefaultScript"), QStringLiteral("「一」[改行]「二」[改行]「三」"));
    FileInfoMng::ReleaseFileInfoMng();
    FileInfoMng::InitFileInfoMng();
    Target(files.MakeFile("three.txt", "x"));
    EXPECT_EQ(window->InfoLabel()->text(), QStringLiteral("一\n二\n三"));
    // A lower bound with three pixels of slack, since the measured height of a text need not be
    // exactly three line spacings.
    EXPECT_GE(window->height(), 3 * metrics.lineSpacing() + 156 - 3);
}

TEST_F(WinInfoViewerTest, TheIconComesAtOnceAndThePreviewFromTheWorker) {
    const FolderItem photo = files.MakeFile("photo.jpg", InfoPhoto(640, 480));
    // Connected before the target is set, so that no preview signal can be missed.
    QSignalSpy previews(window.data(), &WinInfoViewer::PreviewShown);
    Target(photo);
    // Read before the test lets the event loop run, while the icon is still the picture shown.
    const QImage icon = window->ShownPicture();
    ASSERT_EQ(icon.size(), QSize(64, 64));
    EXPECT_EQ(QColor(icon.pixel(0, 0)), QColor(204, 204, 204)) << "the icon's grey frame";
    ASSERT_TRUE(previews.wait(5000));
    const QImage preview = window->ShownPicture();
    EXPECT_EQ(preview.size(), QSize(64, 64));
    EXPECT_NE(preview, icon);

    // The same item again: no refresh, and a preview for an item left behind is dropped.
    const std::shared_ptr<TavraFile> shown = Target(photo);
    // Counted after the new target, so that handing over the same object again must add nothing.
    const int refreshes = window->Refreshes();
    window->SetInfo(shown);
    EXPECT_EQ(window->Refreshes(), refreshes);
    const FolderItem text = files.MakeFile("t.txt", "x");
    Target(photo);
    Target(text);
    // Waits out the full half second: neither the photos left behind nor the text file may produce
    // a preview.
    EXPECT_FALSE(previews.wait(500));
    EXPECT_EQ(window->Target(), text);
    // One refresh for the photo in its new TavraFile and one for the text file.
    EXPECT_EQ(window->Refreshes(), refreshes + 2);
}

}  // namespace
