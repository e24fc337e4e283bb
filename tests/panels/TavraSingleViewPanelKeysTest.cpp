// The single-picture panel's keys with Command, Shift, Backspace and the spaces, the buttons'
// visibility, the cursor over them, and a press on a button against one on the picture.
#include "panels/TavraSingleViewPanel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <gtest/gtest.h>

#include "SingleViewPanelFixture.h"
#include "framework/InputState.h"
#include "model/TavraPickUpFolder.h"
#include "commands/QuickLookService.h"

namespace {

// One table drives the key checks. A row shows an item in single view, sends one key with its
// modifiers held, then compares the return value, folder, redraw count, view mode, preview and
// panel position.
TEST_F(TavraSingleViewPanelTest, CommandArrowsBackspaceAndSpaceKeysActOnTheViewer) {
    Open(3, {QStringLiteral("sub/")});
    ScopedFakeInputState keys;
    const QString left(QChar(28)), right(QChar(29)), up(QChar(30)), down(QChar(31));
    const QString backspace(QChar(8)), enter(QChar(13));
    constexpr int kAny = -1;
    struct Case {
        const char* label;
        QString key;
        Qt::KeyboardModifiers modifiers;
        const char* shown;        // the item shown when the key comes
        // The value PostKeyEvent must return. In this table it is true just for the command+shift
        // arrows, the rows whose step is not 0.
        bool answer;
        int32_t step;             // where the panel is afterwards, from the item it showed
        int toList;               // 1 the page left the single view, 0 it stayed, kAny not checked
        int redraws;              // viewer redraws (with or without the items) the key asked for; kAny not checked
        const char* folderAfter;  // the viewer's folder afterwards
        bool quickLook;           // a preview of the shown item
    };
    // Qt reports the Command key on macOS as ControlModifier, so that flag stands for Command
    // throughout these tests.
    const Qt::KeyboardModifiers none = Qt::NoModifier, command = Qt::ControlModifier;
    const Qt::KeyboardModifiers commandShift = Qt::ControlModifier | Qt::ShiftModifier;
    const Case cases[] = {
        {"command+left", left, command, "p02.png", false, 0, 1, 1, "pics", false},
        {"command+up", up, command, "p02.png", false, 0, 1, 1, "pics", false},
        {"command+right (history forward)", right, command, "p02.png", false, 0, 0, 1, "pics", false},
        {"command+shift+left", left, commandShift, "p02.png", true, -1, 0, 1, "pics", false},
        {"command+shift+right", right, commandShift, "p02.png", true, 1, 0, 1, "pics", false},
        {"command+shift+up", up, commandShift, "p02.png", true, -1, 0, 1, "pics", false},
        {"backspace", backspace, none, "p02.png", false, 0, 1, 1, "pics", false},
        {"space", QStringLiteral(" "), none, "p02.png", false, 0, 0, 0, "pics", true},
        {"ideographic space", QStringLiteral("　"), none, "p02.png", false, 0, 0, 0, "pics", true},
        {"command+down on a folder", down, command, "sub", false, 0, kAny, kAny, "sub", false},
        {"return on a folder", enter, none, "sub", false, 0, kAny, kAny, "sub", false},
    };
    for (const Case& c : cases) {
        // The rows ending in "sub" leave the viewer in that folder, so the next row has to return
        // to "pics" before it looks up its item there.
        if (viewer->Folder()->GetFolderItem().Name() != QStringLiteral("pics")) {
            ASSERT_TRUE(viewer->Open(TavraFolderMng::NewTavraFolderForMainView(box.Item(QStringLiteral("pics")))));
        }
        const int32_t shown = NumberOf(QString::fromUtf8(c.shown));
        ASSERT_GT(shown, 0) << c.label;
        keys.SetModifiers(none);
        ShowItem(shown, {shown});
        // Rows such as command+left clear this flag, so it is set again here. Otherwise a later
        // row that expects to stay in single view would start in the list.
        viewer->Status()->GetStatus()->SingleView = true;
        // The modifiers are held around the key alone, so that showing the item and the checks
        // after the key run without them.
        keys.SetModifiers(c.modifiers);
        // Taken after ShowItem, so the difference below counts the redraws caused by the key and
        // not those of the setup.
        const int redraws = window->statusChanges;
        EXPECT_EQ(panel.PostKeyEvent(c.key), c.answer) << c.label;
        keys.SetModifiers(none);
        EXPECT_EQ(viewer->Folder()->GetFolderItem().Name(), QString::fromUtf8(c.folderAfter)) << c.label;
        if (c.redraws != kAny) { EXPECT_EQ(window->statusChanges - redraws, c.redraws) << c.label; }
        if (c.toList != kAny) { EXPECT_EQ(!viewer->Status()->GetStatus()->SingleView, c.toList == 1) << c.label; }
        EXPECT_EQ(QuickLookService::Current()->IsShown(), c.quickLook) << c.label;
        if (c.quickLook) { EXPECT_EQ(QuickLookService::Current()->ShownItem().Name(), QString::fromUtf8(c.shown)) << c.label; }
        // The preview opened by a space row would otherwise still be up in the next row.
        // Command+down, which follows the ideographic space, expects none.
        QuickLookService::Current()->Hide();
        // The step is counted in the numbering of "pics", so it means nothing once a row has
        // entered "sub". If p02.png were item 3, command+shift+left (step -1) would have to leave
        // the panel at 2.
        if (viewer->Folder()->GetFolderItem().Name() == QStringLiteral("pics")) {
            Follow();
            EXPECT_EQ(panel.FirstNum(), shown + c.step) << c.label;
        }
    }

    // Command+backspace moves the shown item to the Trash; plain backspace never does.
    ASSERT_TRUE(viewer->Open(TavraFolderMng::NewTavraFolderForMainView(box.Item(QStringLiteral("pics")))));
    const int32_t p02 = NumberOf(QStringLiteral("p02.png"));
    ShowItem(p02, {p02});
    // Confirms that the plain backspace row left the file on disk, and that its absence further
    // down is the work of command+backspace.
    EXPECT_TRUE(QFileInfo::exists(box.Path(QStringLiteral("pics/p02.png"))));
    keys.SetModifiers(command);
    EXPECT_FALSE(panel.PostKeyEvent(backspace));
    EXPECT_FALSE(QFileInfo::exists(box.Path(QStringLiteral("pics/p02.png"))));
    // The neighbour must survive: the key acts on the selected p02.png and not on the folder's
    // other pictures.
    EXPECT_TRUE(QFileInfo::exists(box.Path(QStringLiteral("pics/p01.png"))));
}

// The key returns false in all four rows, whether or not it leaves the single view, so the
// viewer's SingleView flag is what tells the outcomes apart.
TEST_F(TavraSingleViewPanelTest, CommandUpReturnsToTheListOnlyFromAnExistingFolderWithAParent) {
    Open(2);
    ScopedFakeInputState keys;
    box.MakeFolder(QStringLiteral("gone"));
    // The folder object has to be made while the directory still exists. Removing the directory
    // afterwards gives a valid object whose path is gone; rmdir succeeds because nothing was put
    // in it.
    const TavraFolderPtr gone = TavraFolderMng::NewTavraFolderForMainView(box.Item(QStringLiteral("gone")));
    ASSERT_TRUE(QDir().rmdir(box.Path(QStringLiteral("gone"))));
    struct Case {
        const char* label;
        TavraFolderPtr folder;
        bool toList;
    };
    const Case cases[] = {
        {"folder", viewer->Folder(), true},
        {"pickup", TavraPickUpFolder::ForFile(box.Item(QStringLiteral("home/Pics.pickup"))), false},
        {"root", TavraFolderMng::NewTavraFolderForMainView(FolderItem(QStringLiteral("/"))), false},
        {"missing folder", gone, false},
    };
    for (const Case& c : cases) {
        // A null folder could also keep the panel in single view, and the row would then pass
        // without testing its own kind of folder.
        ASSERT_TRUE(c.folder) << c.label;
        keys.SetModifiers(Qt::NoModifier);
        ShowItem(1, {1});
        viewer->Status()->GetStatus()->SingleView = true;
        // Replaces the folder of the panel alone, after ShowItem has set up the item, so the key
        // meets the row's folder while the viewer keeps its own.
        panel.SetFolder(c.folder);
        keys.SetModifiers(Qt::ControlModifier);
        EXPECT_FALSE(panel.PostKeyEvent(QString(QChar(30)))) << c.label;
        EXPECT_EQ(!viewer->Status()->GetStatus()->SingleView, c.toList) << c.label;
    }
}

TEST_F(TavraSingleViewPanelTest, OpenInEditorButtonOnlyForAnExistingPicture) {
    Open(2, {QStringLiteral("sub/"), QStringLiteral("notes.txt")});
    // Loads that never end by themselves, so that a step must cancel the pending one.
    panel.gated = true;
    struct Case {
        const char* name;
        bool removed;  // gone from disk after the folder was listed
        bool shown;
    };
    // The order matters to the checks after the loop: the first three rows start one load each,
    // and the removed p02.png comes last, so the newest load in the list is the one it had to
    // cancel.
    const Case cases[] = {
        {"p01.png", false, true},
        {"sub", false, false},
        {"notes.txt", false, false},
        {"p02.png", true, false},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        const int32_t n = NumberOf(name);
        ASSERT_GT(n, 0) << c.name;
        // Removed after the listing and after its number was looked up, so the item is still in
        // the folder and can be shown although its file is gone.
        if (c.removed) { ASSERT_TRUE(QFile::remove(box.Path(QStringLiteral("pics/") + name))); }
        ShowItem(n, {n});
        ASSERT_TRUE(panel.ShownItem()) << c.name;
        EXPECT_EQ(panel.ShownItem()->GetFolderItem().Name(), name);
        Shown();
        // Buttons are found by their Japanese captions: this one reads "open in the edit screen",
        // the next one "back to the list". The second stays visible in every row, so a missing
        // button row cannot pass for a hidden button.
        EXPECT_EQ(Button(QStringLiteral("編集画面で開く"))->Visible, c.shown) << c.name;
        EXPECT_TRUE(Button(QStringLiteral("一覧に戻る"))->Visible) << c.name;
    }
    // The missing item cancelled the load before it and started none: nothing can cover it.
    ASSERT_EQ(panel.gatedLoads.size(), 3u);
    EXPECT_TRUE(panel.gatedLoads.back()->IsCanceled());
    EXPECT_EQ(panel.CurrentLoader(), nullptr);
    // Neither a placeholder nor the previous item's picture may remain for a file that no longer
    // exists.
    EXPECT_EQ(panel.Image(), nullptr);
}

TEST_F(TavraSingleViewPanelTest, PointingHandOverAShownButtonAndTheViewsCursorElsewhere) {
    Open(2);
    ScopedFakeInputState keys;
    ShowItem(1, {1});
    // The cross hair is expected over the picture, so the test waits for the loaded one instead of
    // probing a placeholder.
    ASSERT_TRUE(WaitShown(1));
    Shown();
    // The fake pointer position is global and the event's is local to the panel. Both are set from
    // the same point, so they agree whichever one the panel reads.
    const auto moveTo = [&](QPoint p) {
        keys.SetPointerPosition(panel.mapToGlobal(p));
        panel.Event_MouseMove(p.x(), p.y());
        return panel.MouseCursorKind();
    };
    using Kind = KiriImgView::CursorKind;
    const KiriImgViewButtonPtr back = Button(QStringLiteral("一覧に戻る"));
    const KiriImgViewButtonPtr down = Button(QStringLiteral("▼"));
    ASSERT_TRUE(back->Visible && down->Visible);
    // Two pixels inside the first button's top left corner; the last button is probed two pixels
    // inside its bottom right corner, so both ends of the row are covered.
    EXPECT_EQ(moveTo(QPoint(back->Left + 2, back->Top + 2)), Kind::FingerPointer);
    EXPECT_EQ(moveTo(QPoint(panel.width() / 2, panel.height() / 2)), Kind::CrossHair);
    EXPECT_EQ(moveTo(QPoint(down->Left + down->Width() - 2, down->Top + down->Height() - 2)), Kind::FingerPointer);
    // Just below the row, outside the picture: the view's plain pointer.
    EXPECT_EQ(moveTo(QPoint(down->Left + 2, down->Top + down->Height() + 2)), Kind::StandardPointer);
}

// The place of the press decides who owns the whole drag. Both gestures end at the same point in
// the picture and differ in where they start.
TEST_F(TavraSingleViewPanelTest, APressOnAShownButtonIsTheButtonsElsewhereItStartsASelection) {
    Open(2);
    ScopedFakeInputState keys;
    ShowItem(1, {1});
    ASSERT_TRUE(WaitShown(1));
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    // The fake input state is changed before each matching Qt event, so a handler that asks for
    // the buttons or the pointer sees what the event says: left held during press and move,
    // nothing held at release.
    const auto gesture = [&](QPoint from, QPoint to) {
        keys.SetPointerPosition(panel.mapToGlobal(from));
        keys.SetMouseButtons(Qt::LeftButton);
        QTest::mousePress(&panel, Qt::LeftButton, {}, from);
        keys.SetPointerPosition(panel.mapToGlobal(to));
        QTest::mouseMove(&panel, to);
        keys.SetMouseButtons(Qt::NoButton);
        QTest::mouseRelease(&panel, Qt::LeftButton, {}, to);
    };
    const Coodinates::sRect picture = panel.ToViewRect(Coodinates::sRect{0, 0, 160, 100});
    const QPoint inside(picture.Left + 100, picture.Top + 70);
    gesture(QPoint(picture.Left + 20, picture.Top + 20), inside);
    // The drag runs from (20, 20) to (100, 70) within the picture, which gives a width of 100 - 20
    // = 80 and a height of 70 - 20 = 50. These numbers need one view pixel per picture pixel.
    EXPECT_EQ(panel.SelectionRect, (Coodinates::sRect{20, 20, 80, 50}));
    Shown();
    EXPECT_TRUE(Button(QStringLiteral("コピー"))->Visible);

    // Clears the first selection, so that the zero size checked below can be credited to the
    // second drag.
    panel.SelectNone();
    Shown();
    viewer->Status()->GetStatus()->SingleView = true;
    const KiriImgViewButtonPtr back = Button(QStringLiteral("一覧に戻る"));
    gesture(QPoint(back->Left + 3, back->Top + 3), inside);
    EXPECT_EQ(panel.SelectionRect.Width, 0);
    EXPECT_EQ(panel.SelectionRect.Height, 0);
    // The back button has acted although the release came over the picture, away from the button.
    EXPECT_FALSE(viewer->Status()->GetStatus()->SingleView);
}

}  // namespace
