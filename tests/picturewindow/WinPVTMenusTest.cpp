// The picture window's menus: the enabling pass over window states (every item it names: enabled,
// visible, text, check mark), the handlers reached through the real shortcuts, and the view
// commands' effects on the view and the settings.
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "PVTTestFiles.h"
#include "foundation/ModMessage.h"
#include "foundation/WinAsk.h"
#include "framework/InputState.h"
#include "framework/MenuItem.h"
#include "model/ProjectPictures.h"
#include "controls/KiriImgViewEdit.h"
#include "picedit/PicEditLastAction.h"
#include "commands/PicEditStepFactory.h"
#include "support/TestEditSteps.h"
#include "picedit/PicEditTask.h"
#include "picturewindow/PVTPictureFixture.h"
#include "picturewindow/PVTDB.h"
#include "picturewindow/PVTItem.h"
#include "picturewindow/PVTPanel.h"
#include "picturewindow/PVTPref.h"
#include "picturewindow/StackablePicture.h"
#include "picturewindow/WinPVT.h"
#include "picturewindow/WinPVTCommands.h"
#include "picturewindow/WinPVTMenus.h"
#include "support/Sandbox.h"
#include "tasks/CPicMng.h"
#include "tasks/TaskMng.h"
#include "tasks/TaskMngTestSupport.h"
#include "commands/Menu.h"
#include "commands/MPicMenuItems.h"
#include "picedit/PictureFilterMenu.h"
#include "commands/MenuAccessors.h"
#include "commands/MenuClasses.h"
#include "commands/MenuEnabling.h"
#include "support/QtWaits.h"
#include "support/ScopedReset.h"

namespace {

// A picture file of the format, w x h, with a left and a right half of two colours.
FolderItem MenusMakeImageFile(const Sandbox& box, const QString& relative, const char* format, int w = 40, int h = 30) {
    // The format is passed apart from the file's extension, so a caller can put PNG bytes under a
    // name such as "anim.gif" or "old.pict". The tests use this to show that the type named by the
    // file, not its content, decides what can be saved.
    return MakeHalvesFile(box, relative, w, h, format, -1);
}

// The registry, preferences, picture memory and a fresh menu bar for each window; no application
// handler, so the window's share of the pass is all that sets the items.
class WinPVTMenusTest : public PVTPictureFixture {
protected:
    // Hands the base 512 * 1024 * 1024 = 536,870,912; the LL suffix makes the multiplication run
    // in 64 bits.
    WinPVTMenusTest() : PVTPictureFixture(512LL * 1024 * 1024) {}

public:
    // This and the helpers below are public because the setup functions in the case table are
    // plain lambdas outside the class and reach the fixture through a reference. The base is set
    // up first here and torn down last in TearDown, so the global state replaced in between is
    // restored while the base is still in place.
    void SetUp() override {
        PVTPictureFixture::SetUp();
        ProjectPictures::SetResourcesFolderForTesting(QStringLiteral(TAVRA_SOURCE_DIR "/resources"));
        // Every kind of step offered, so the window's own rules alone decide; the program's
        // factory is put in by the test of what it leaves out.
        m_previousSteps = PicEditStepFactory::Install(std::make_shared<TestStepFactory>());
        // The kept step is shared by the whole process. One left by an earlier test would enable
        // the repeat item and change its caption, so the tests start from null.
        PicEditLastAction::Set(nullptr);
        // The call returns the handler it replaces, and TearDown puts that one back. This also
        // removes the handler that the menu screenshot test installs on top.
        m_previousApp = MenuEnabling::SetApplicationEnablingHandler({});
        Menu::Install();
    }
    // The window goes first, while the step factory and the menus it worked with are still
    // installed. The global settings are exchanged back after that.
    void TearDown() override {
        CloseWindow();
        // Tests install responders that capture their own local variables by reference, so none
        // may be left for a later test to call.
        ModMessage::SetResponder({});
        ModMessage::SetInputResponder({});
        PicEditLastAction::Set(nullptr);
        PicEditStepFactory::Install(std::move(m_previousSteps));
        MenuEnabling::SetApplicationEnablingHandler(std::move(m_previousApp));
        PVTPictureFixture::TearDown();
    }

    // Builds the window directly, without the window factory, and closes the former one first, so
    // the fixture has one window at a time. The reference is good only while the window lives: a
    // test that closes the window has to look at the `window` member afterwards, not at the
    // reference.
    WinPVT& NewWindow() {
        CloseWindow();
        window = new WinPVT();
        window->Build();
        window->resize(626, 477);
        return *window;
    }
    // May be called at any time, also without a window: NewWindow, the loop over the table and
    // TearDown all do. The items are drained before the window is deleted, so their queued work is
    // finished while the window they belong to still exists. A task held back by a gate must
    // therefore be released before this call. The events processed at the end deliver what the
    // deletion left posted.
    void CloseWindow() {
        for (const PVTItemPtr& item : opened) Drain(item);
        opened.clear();
        if (window) delete window.data();
        QCoreApplication::processEvents();
    }
    // Opens the file (with the picture, else read from the file) as the window's new last tab.
    PVTItemPtr Open(const FolderItem& file, const PicturePtr& picture = nullptr) {
        // EXPECT_TRUE records a failure but does not stop the function, so the null check after it
        // is what keeps a failed open from being added to the panel.
        const PVTItemPtr item = PVTDB::NewPVTItem(file, picture);
        EXPECT_TRUE(item);
        if (!item) return nullptr;
        window->Panel1()->AddItem(item);
        opened.push_back(item);
        // A scale off every limit of the zoom items, whatever the first visit fitted.
        if (window->ImgView()->Image()) window->ImgView()->SetScale(2.0);
        return item;
    }
    // The whole pass with the window in front.
    void Pass() { MenuEnabling::RunFor(window.data()); }
    // The sandbox itself is a member the lambdas of the case table cannot reach, so they get it
    // through here.
    Sandbox& Box() { return box; }

    // A QPointer turns null when the window is deleted, also when the window closes itself.
    // Several tests wait for exactly that to learn that the close went through.
    QPointer<WinPVT> window;
    // Keeps hold of the opened items so that CloseWindow can drain them. A test whose window has
    // closed by itself clears the list.
    std::vector<PVTItemPtr> opened;

private:
    // These two hold what SetUp replaced. TearDown moves them back, so each is good for one
    // restore.
    std::function<void()> m_previousApp;
    std::shared_ptr<PicEditStepFactory> m_previousSteps;
    // As a member it is made before SetUp runs and destroyed after TearDown, so its lifetime
    // encloses both the Menu::Install() in SetUp and the last window.
    ScopedReset<&Menu::ResetForTesting> m_freshMenus;
};

// Adds nothing to its base; it gives the table-driven test a suite name of its own.
class WinPVTMenusPassTest : public WinPVTMenusTest {};

// The result of the lookup is used without a check, so the name has to be one of an installed
// item. Qt reports a hidden action as disabled, so false can also mean that the item is not
// visible.
bool MenusEnabled(const char* name) { return MenuAccessors::Find(QString::fromLatin1(name))->isEnabled(); }

// ---------------------------------------------------------------------------------------------
// The enabling pass over window states.

// The items the pass sets from "shown" alone.
const char* const kMenusShownItems[] = {"FileAddtoFavorite", "FilePrintPic", "EditCopy", "EditSelectAll",
                                   "ViewZoom", "ViewReSize", "ViewInputSize"};
// The items every pass enables.
const char* const kMenusAlwaysItems[] = {"FileClose", "FileInfo", "SlideStart", "ViewToolbar", "ViewGuide",
                                    "WindowFullScreen"};
// The editing items: enabled while a picture shows and is not held, else left at their start.
const char* const kMenusEditItems[] = {
    "MPicColorHSV", "MPicRefH", "MPicRefV", "MPicTurnL", "MPicTurnR", "MPicRotateWithAngle", "MPicResize",
    "MPicClop", "MPicCICrystallize", "MPicCustomCIHSVAdjust", "MPicCIColorControls", "MPicCIGammaAdjust",
    "MPicCIExposureAdjust", "MPicCIBloom", "MPicCIEdges", "MPicCIEdgeWork", "MPicCIGloom",
    "MPicCIKaleidoscope", "MPicCIPointillize", "MPicCIPixellate", "MPicCITriangleTitle", "MPicCIUnsharpMask",
    "MPicCIGaussianBlur", "MPicCIMotionBlur", "MPicCINoiseReduction", "MPicCIZoomBlur"};

// The rows fill this struct by position, and eleven of the values are neighbouring bools. A field
// put in or moved here shifts the meaning of each later value in each row without a compile error,
// so the rows must be changed along with it.
struct MenusPassCase {
    const char* name;
    // Builds the state in the (fresh) window; answers what to undo afterwards, if anything.
    std::function<std::function<void()>(WinPVTMenusTest&, WinPVT&)> setup;
    bool shown;
    // False does not demand a disabled item. It means the pass leaves the item as the reset before
    // it did, so an item that started enabled may stay enabled.
    bool editItems;
    // Needs the edited mark, a writable file and a type some exporter writes. Dropping one of the
    // three makes it false, as the unedited JPEG, the read-only file and the PICT rows show. A
    // locked stack does not matter.
    bool save;
    // Needs a picture whose type can be written. Neither the edited mark nor write permission
    // counts, so the read-only row has false for `save` and true here.
    bool saveAs;
    // Undo and redo follow the stack's own states, not the edited mark, and a locked stack turns
    // both off.
    bool undo;
    bool redo;
    // Needs a selection with an area: 3 x 4 gives true, while 0 x 5 counts as no selection
    // although its height is not zero.
    bool selectNone;
    // The three zoom values follow the view's scale. Zooming out ends below 0.4, zooming in ends
    // at 12, and actual size is off at exactly 1. Rows that set no scale keep the 2.0 given by
    // Open and so expect true for all three.
    bool zoomOut;
    bool zoomIn;
    bool actualSize;
    // Takes two things at once: more than one tab and the Option key held. The three rows with
    // Option or a second tab leave out one condition or the other, and just the row with both
    // expects true.
    bool closeAllShown;
    const char* lastAction;  // the repeat item's caption when the pass enables it; null: untouched
    bool toolbarShown;
    bool guideShown;
    bool fullScreen;
};

// An empty function tells the test that there is nothing to undo. A lambda with a bare `return
// {};` has no type to deduce, so the rows return the result of this helper instead.
std::function<void()> MenusNothing() { return {}; }

// The rows hold functions, not finished states, because windows, files and the menu bar exist only
// once a test is running. The test rebuilds menus and window for each row, so the order of the
// rows does not matter.
const MenusPassCase kMenusPassCases[] = {
    {"no picture",
     [](WinPVTMenusTest&, WinPVT&) { return MenusNothing(); },
     false, false, false, false, false, false, false, false, false, false, false, nullptr, true, false, false},
    {"unedited writable JPEG",
     [](WinPVTMenusTest& t, WinPVT&) {
         auto& p = t;
         p.Open(MenusMakeImageFile(p.Box(), "a.jpg", "JPEG"));
         return MenusNothing();
     },
     true, true, false, true, false, false, false, true, true, true, false, nullptr, true, false, false},
    {"edited JPEG with an older state",
     [](WinPVTMenusTest& t, WinPVT&) {
         auto& p = t;
         const PVTItemPtr item = p.Open(MenusMakeImageFile(p.Box(), "b.jpg", "JPEG"));
         // Save() puts an older state on the stack, which makes undo possible. The edited mark is
         // set separately, because saving looks at the mark and undo looks at the stack.
         item->PictureStack()->Save();
         item->SetIsEditted(true);
         return MenusNothing();
     },
     true, true, true, true, true, false, false, true, true, true, false, nullptr, true, false, false},
    {"edited JPEG stepped back",
     [](WinPVTMenusTest& t, WinPVT&) {
         auto& p = t;
         const PVTItemPtr item = p.Open(MenusMakeImageFile(p.Box(), "c.jpg", "JPEG"));
         item->PictureStack()->Save();
         // One state saved and one step back leaves nothing older and one newer state, so undo and
         // redo swap their values compared with the row before. The mark is still set by hand,
         // which keeps the save offered.
         item->PictureStack()->Undo();
         item->SetIsEditted(true);
         return MenusNothing();
     },
     true, true, true, true, false, true, false, true, true, true, false, nullptr, true, false, false},
    {"edited picture of a read-only file",
     [](WinPVTMenusTest& t, WinPVT&) {
         auto& p = t;
         const FolderItem file = MenusMakeImageFile(p.Box(), "ro.jpg", "JPEG");
         // The write permission is taken away after the picture has been written, since the file
         // could not be made otherwise.
         EXPECT_TRUE(QFile::setPermissions(p.Box().Path("ro.jpg"), QFile::ReadOwner | QFile::ReadGroup));
         p.Open(file)->SetIsEditted(true);
         return MenusNothing();
     },
     // No overwrite, but save as writes elsewhere.
     true, true, false, true, false, false, false, true, true, true, false, nullptr, true, false, false},
    {"edited WebP",
     [](WinPVTMenusTest& t, WinPVT&) {
         auto& p = t;
         p.Open(MenusMakeImageFile(p.Box(), "e.webp", "WEBP"))->SetIsEditted(true);
         return MenusNothing();
     },
     true, true, true, true, false, false, false, true, true, true, false, nullptr, true, false, false},
    {"edited GIF (Magick++ writes it)",
     [](WinPVTMenusTest& t, WinPVT&) {
         auto& p = t;
         const FolderItem file = MenusMakeImageFile(p.Box(), "anim.gif", "PNG");
         // The picture is handed over ready-made, so the row does not depend on decoding PNG bytes
         // under a GIF name.
         p.Open(file, MakePicture(40, 30, QColor(10, 200, 10)))->SetIsEditted(true);
         return MenusNothing();
     },
     true, true, true, true, false, false, false, true, true, true, false, nullptr, true, false, false},
    {"edited PICT file (no exporter writes it)",
     [](WinPVTMenusTest& t, WinPVT&) {
         auto& p = t;
         const FolderItem file = MenusMakeImageFile(p.Box(), "old.pict", "PNG");
         // Same bytes, picture and mark as the GIF row; just the extension differs. The false
         // values for save and save as therefore come from the type alone.
         p.Open(file, MakePicture(40, 30, QColor(10, 200, 10)))->SetIsEditted(true);
         return MenusNothing();
     },
     true, true, false, false, false, false, false, true, true, true, false, nullptr, true, false, false},
    {"locked stack",
     [](WinPVTMenusTest& t, WinPVT&) {
         auto& p = t;
         const PVTItemPtr item = p.Open(MenusMakeImageFile(p.Box(), "l.jpg", "JPEG"));
         const StackablePicturePtr stack = item->PictureStack();
         // Without the lock this state would offer undo, as the row with an older state shows, so
         // the false for undo here is the lock's doing.
         stack->Save();
         item->SetIsEditted(true);
         const int32_t key = stack->Lock();
         // Both captures are copies, so the stack and its key outlive this setup function until
         // the checks are done. Unlocking needs the very key that Lock() returned.
         return std::function<void()>([stack, key] { stack->UnLock(key); });
     },
     true, false, true, true, false, false, false, true, true, true, false, nullptr, true, false, false},
    {"full picture loading",
     [](WinPVTMenusTest& t, WinPVT&) {
         auto& p = t;
         const FolderItem file = MenusMakeImageFile(p.Box(), "load.jpg", "JPEG");
         // The picture is supplied from memory so that the item has a stack right after opening;
         // the next step is to take that stack away.
         const PVTItemPtr item = p.Open(file, Picture::FromQImage(QImage(p.Box().Path("load.jpg"))));
         // The stack goes; the queue is held, so the main thread's ask leaves the decode waiting.
         item->ReleaseImg();
         // Two gates work in opposite directions: `entered` tells this thread that the task has
         // started, and `gate` keeps the task from finishing. Waiting for `entered` makes sure the
         // queue is occupied before the picture is asked for.
         auto gate = std::make_shared<tasktest::Gate>();
         auto entered = std::make_shared<tasktest::Gate>();
         item->Post(tasktest::MakeGatedTask(QStringLiteral("hold"), gate, nullptr, Variant(), entered));
         EXPECT_TRUE(entered->Wait());
         // Asking for the picture is itself a step of the setup: it finds none and starts the
         // load, which then waits behind the held task. That is why the loading state is checked
         // after it and not before.
         EXPECT_EQ(item->Picture(), nullptr);
         EXPECT_TRUE(item->IsPictureLoading());
         // Has to run before the window is closed. The drain there waits for the item's queue,
         // which cannot become idle while the gate is shut.
         return std::function<void()>([gate] { gate->Open(); });
     },
     true, false, false, true, false, false, false, true, true, true, false, nullptr, true, false, false},
    {"scale 0.39",
     [](WinPVTMenusTest& t, WinPVT& w) {
         auto& p = t;
         p.Open(MenusMakeImageFile(p.Box(), "s1.jpg", "JPEG"));
         // Just below the limit for zooming out; the next row sits on the limit with 0.4 and still
         // offers it.
         w.ImgView()->SetScale(0.39);
         return MenusNothing();
     },
     true, true, false, true, false, false, false, false, true, true, false, nullptr, true, false, false},
    {"scale 0.4",
     [](WinPVTMenusTest& t, WinPVT& w) {
         auto& p = t;
         p.Open(MenusMakeImageFile(p.Box(), "s2.jpg", "JPEG"));
         w.ImgView()->SetScale(0.4);
         return MenusNothing();
     },
     true, true, false, true, false, false, false, true, true, true, false, nullptr, true, false, false},
    {"scale 1",
     [](WinPVTMenusTest& t, WinPVT& w) {
         auto& p = t;
         p.Open(MenusMakeImageFile(p.Box(), "s3.jpg", "JPEG"));
         w.ImgView()->SetScale(1.0);
         return MenusNothing();
     },
     true, true, false, true, false, false, false, true, true, false, false, nullptr, true, false, false},
    {"scale 12",
     [](WinPVTMenusTest& t, WinPVT& w) {
         auto& p = t;
         p.Open(MenusMakeImageFile(p.Box(), "s4.jpg", "JPEG"));
         // The upper limit itself, so zooming in is off here, while at the lower limit of 0.4
         // zooming out is still on.
         w.ImgView()->SetScale(12.0);
         return MenusNothing();
     },
     true, true, false, true, false, false, false, true, false, true, false, nullptr, true, false, false},
    {"a 0 x 5 selection",
     [](WinPVTMenusTest& t, WinPVT& w) {
         auto& p = t;
         p.Open(MenusMakeImageFile(p.Box(), "z.jpg", "JPEG"));
         w.ImgView()->SetScale(1.0);
         // The scale is 1 in this row and the next, so the selection is the sole difference
         // between them and actual size is off in both.
         w.ImgView()->SelectionRect = Coodinates::sRect{2, 3, 0, 5};
         return MenusNothing();
     },
     true, true, false, true, false, false, false, true, true, false, false, nullptr, true, false, false},
    {"a 3 x 4 selection",
     [](WinPVTMenusTest& t, WinPVT& w) {
         auto& p = t;
         p.Open(MenusMakeImageFile(p.Box(), "y.jpg", "JPEG"));
         w.ImgView()->SetScale(1.0);
         w.ImgView()->SelectionRect = Coodinates::sRect{2, 3, 3, 4};
         return MenusNothing();
     },
     true, true, false, true, false, false, true, true, true, false, false, nullptr, true, false, false},
    {"two tabs, Option up",
     [](WinPVTMenusTest& t, WinPVT&) {
         auto& p = t;
         p.Open(MenusMakeImageFile(p.Box(), "t1.png", "PNG"));
         p.Open(MenusMakeImageFile(p.Box(), "t2.png", "PNG"));
         return MenusNothing();
     },
     true, true, false, true, false, false, false, true, true, true, false, nullptr, true, false, false},
    {"two tabs, Option down",
     [](WinPVTMenusTest& t, WinPVT&) {
         auto& p = t;
         p.Open(MenusMakeImageFile(p.Box(), "u1.png", "PNG"));
         p.Open(MenusMakeImageFile(p.Box(), "u2.png", "PNG"));
         // The faked key state has to last until the pass has run, so the returned function owns
         // it. It is held by a shared pointer because std::function needs a callable that can be
         // copied, and the lambda is mutable because reset() changes the captured pointer.
         auto keys = std::make_shared<ScopedFakeInputState>();
         keys->SetModifiers(Qt::AltModifier);
         return std::function<void()>([keys]() mutable { keys.reset(); });
     },
     true, true, false, true, false, false, false, true, true, true, true, nullptr, true, false, false},
    {"one tab, Option down",
     [](WinPVTMenusTest& t, WinPVT&) {
         auto& p = t;
         p.Open(MenusMakeImageFile(p.Box(), "v1.png", "PNG"));
         auto keys = std::make_shared<ScopedFakeInputState>();
         keys->SetModifiers(Qt::AltModifier);
         return std::function<void()>([keys]() mutable { keys.reset(); });
     },
     true, true, false, true, false, false, false, true, true, true, false, nullptr, true, false, false},
    {"a kept step",
     [](WinPVTMenusTest& t, WinPVT&) {
         auto& p = t;
         p.Open(MenusMakeImageFile(p.Box(), "k.jpg", "JPEG"));
         // The repeat item takes its caption from the kept step, so a turn gives "画像の回転" and the
         // reflection in the next row gives "画像の反転".
         PicEditLastAction::Set(PicEditStepFactory::Current()->MakeTurn(true));
         return MenusNothing();
     },
     true, true, false, true, false, false, false, true, true, true, false, "画像の回転", true, false, false},
    {"a kept step, no picture",
     [](WinPVTMenusTest&, WinPVT&) {
         // The repeat item looks at the kept step and not at the picture, so it is enabled here
         // while the items that need a picture are off.
         PicEditLastAction::Set(PicEditStepFactory::Current()->MakeReflect(false, true));
         return MenusNothing();
     },
     false, false, false, false, false, false, false, false, false, false, false, "画像の反転", true, false, false},
    {"tool bar hidden, guide on, full screen",
     [](WinPVTMenusTest& t, WinPVT& w) {
         auto& p = t;
         p.Open(MenusMakeImageFile(p.Box(), "g.jpg", "JPEG"));
         // The tool bar is switched on the window itself, the guide through the preference. The
         // loop turns the guide preference off again before each row.
         w.SetToolbarVisible(false);
         PVTPref::SetShouldShowGuide(true);
         w.show();
         QCoreApplication::processEvents();
         w.showFullScreen();
         EXPECT_TRUE(w.isFullScreen());
         // Going full screen changes the view's size, so the scale is set once more afterwards.
         // The row's three zoom values rest on 2.0, whatever the resize did to the scale.
         w.ImgView()->SetScale(2.0);
         return MenusNothing();
     },
     true, true, false, true, false, false, false, true, true, true, false, nullptr, false, true, true},
};

TEST_F(WinPVTMenusPassTest, ThePassSetsEveryItemItNamesFromTheWindowsState) {
    // Each turn goes through the same steps: fresh menus, neutral settings, a new window, the
    // row's setup, a record of the items' starting state, the pass, the checks, and last the undo
    // and the close. The recorded state has to lie between setup and pass, or "left untouched"
    // could not be told from "set to the same value".
    for (const MenusPassCase& c : kMenusPassCases) {
        SCOPED_TRACE(c.name);
        // Captions, visibility and check marks changed by the row before must not carry over. This
        // comes before NewWindow because the window carries these menus in its own bar.
        Menu::ResetForTesting();
        Menu::Install();
        PVTPref::SetShouldShowGuide(false);
        PicEditLastAction::Set(nullptr);
        WinPVT& w = NewWindow();
        // The result is kept and not run at once: it releases what the state rests on, such as the
        // lock, the gate or the held key, and must wait until the checks are done.
        const std::function<void()> undo = c.setup(*this, w);
        // What the items start the pass with: their flags, then their own events.
        MenuEnabling::ResetItems(*Menu::Install());
        // The baseline for the items the pass may leave alone. Where a row expects no change, the
        // value after the pass is compared with the one stored here, so the test need not know
        // each item's own starting flag.
        std::map<MenuItem*, bool> start;
        for (MenuItem* item : Menu::Install()->AllItems()) start[item] = item->isEnabled();
        Pass();

        EXPECT_EQ(WinPVTMenus::ReadState(w).shown, c.shown);
        for (const char* name : kMenusAlwaysItems) EXPECT_TRUE(MenusEnabled(name)) << name;
        for (const char* name : kMenusShownItems) EXPECT_EQ(MenusEnabled(name), c.shown) << name;
        // Held or not shown: each editing item keeps the state the reset gave it (its flag).
        for (const char* name : kMenusEditItems) {
            MenuItem* item = MenuAccessors::Find(QString::fromLatin1(name));
            // With `editItems` true the item must be enabled. With false the expected value is the
            // recorded one: an item that started disabled must still be disabled, one that started
            // enabled must still be enabled.
            EXPECT_EQ(item->isEnabled(), c.editItems || start[item]) << name;
        }
        for (const char* submenu : {"MPicFilter", "MPicPlugin"}) {
            // The children are taken from the menu as it is, so entries added to the filter or
            // plug-in submenu are checked without being listed here.
            for (MenuItem* child : MenuAccessors::Find(QString::fromLatin1(submenu))->Children())
                // (a hidden entry, such as an unbound template, cannot be enabled)
                EXPECT_EQ(child->isEnabled(), child->isVisible() && (c.editItems || start[child]))
                    << child->Name().toStdString();
        }
        EXPECT_EQ(MenusEnabled("FileSaveSeve"), c.save);
        EXPECT_EQ(MenusEnabled("FileSaveSeveAs"), c.saveAs);
        EXPECT_EQ(MenusEnabled("EditUndo"), c.undo);
        EXPECT_EQ(MenusEnabled("EditRedo"), c.redo);
        EXPECT_EQ(MenusEnabled("EditSelectNone"), c.selectNone);
        EXPECT_EQ(MenusEnabled("ViewSmall"), c.zoomOut);
        EXPECT_EQ(MenusEnabled("ViewLarge"), c.zoomIn);
        EXPECT_EQ(MenusEnabled("ViewOrgsize"), c.actualSize);

        // Visibility is checked for each row, but caption and enabling just where the item shows.
        MenuItem* closeAll = FileCloseAll();
        EXPECT_EQ(closeAll->isVisible(), c.closeAllShown);
        if (c.closeAllShown) {
            EXPECT_TRUE(closeAll->isEnabled());
            EXPECT_EQ(closeAll->text(), QStringLiteral("ウインドウを閉じる"));
        }
        // Without a kept step the item must still have its plain caption "直前の操作". This also shows
        // that the caption set by a row with a kept step did not survive into the next one.
        MenuItem* last = MPicLastAction();
        if (c.lastAction) {
            EXPECT_TRUE(last->isEnabled());
            EXPECT_EQ(last->text(), QString::fromUtf8(c.lastAction));
        } else {
            EXPECT_EQ(last->isEnabled(), start[last]);
            EXPECT_EQ(last->text(), QStringLiteral("直前の操作"));
        }
        // The captions name what a click will do, not the present state: a visible tool bar gives
        // "ツールバーを隠す". The full screen item has no second caption and shows its state by a check
        // mark.
        EXPECT_EQ(ViewToolbar()->text(), c.toolbarShown ? QStringLiteral("ツールバーを隠す") : QStringLiteral("ツールバーを表示"));
        EXPECT_EQ(ViewGuide()->text(), c.guideShown ? QStringLiteral("ガイドを隠す") : QStringLiteral("ガイドを表示"));
        EXPECT_EQ(WindowFullScreen()->isChecked(), c.fullScreen);
        // The open-with submenu holds nothing for a window without a picture.
        if (!c.shown) {
            EXPECT_TRUE(MOptionOpenWith()->EnsureSubMenu()->actions().isEmpty());
        }
        // The path submenu is built for the selected tab's file.
        if (c.shown) {
            EXPECT_FALSE(ViewPlace()->EnsureSubMenu()->actions().isEmpty());
        }

        // Must come before CloseWindow. In the loading row the drain would otherwise wait for a
        // task that nothing releases. For rows without anything to undo the function is empty, and
        // calling an empty std::function throws, hence the check.
        if (undo) undo();
        CloseWindow();
        QCoreApplication::processEvents();
    }
}

// With a picture open, the pass offers every editing command the window allows, whatever kinds
// of step the installed factory makes (here the editing module's alone): the flips, the quarter
// turns, crop, the rotation, the resize, the colour change, the filters, the Core Image filters and
// the plug-ins (a command that then gets no step posts nothing).
TEST_F(WinPVTMenusTest, EveryEditingCommandIsOfferedForAnOpenPicture) {
    // Stands in for the factory from SetUp during this body and ends before TearDown, so the two
    // installations are nested.
    PicEditStepFactory::Scoped program(std::make_shared<PicEditStandardSteps>());
    (new class MPicFilterItem())
        ->SetFolderItem(box.MakeFile(QStringLiteral("edge.filter"), "3,1,-1,-1,-1,-1,8,-1,-1,-1,-1,0,0.000,"));
    (new class MPicPluginItem())->SetPluginFile(box.MakeFolder(QStringLiteral("Sepia")));
    // The filter and the plug-in entry are made first, so both are in the menus when the window is
    // built and the pass runs.
    NewWindow();
    Open(MenusMakeImageFile(box, "offered.png", "PNG"));
    Pass();
    for (const char* name :
         {"MPicRefH", "MPicRefV", "MPicTurnL", "MPicTurnR", "MPicClop", "MPicRotateWithAngle", "MPicResize", "MPicColorHSV",
          "MPicFilterEdit", "MPicCustomCIHSVAdjust", "MPicCIColorControls", "MPicCIExposureAdjust", "MPicCIGammaAdjust",
          "MPicCIGaussianBlur", "MPicCIUnsharpMask", "MPicCINoiseReduction", "MPicCIMotionBlur", "MPicCIZoomBlur",
          "MPicCICrystallize", "MPicCIBloom", "MPicCIGloom", "MPicCIEdgeWork", "MPicCIEdges", "MPicCIPixellate",
          "MPicCIPointillize", "MPicCIKaleidoscope", "MPicCITriangleTitle"})
        EXPECT_TRUE(MenusEnabled(name)) << name;
    // Several items can share a name, so the two entries made above are looked up by name and
    // index.
    EXPECT_TRUE(MenuAccessors::Find(QStringLiteral("MPicFilterItem"), 1)->isEnabled()) << "the filter member";
    EXPECT_TRUE(MenuAccessors::Find(QStringLiteral("MPicPluginItem"), 1)->isEnabled()) << "the plug-in member";
}

// Shows that a lock leaves no trace in the menus: each pass reads the stack anew. One older state
// is saved before locking, so undo is off in the first pass because of the lock and not for want
// of a state. After the unlock undo returns, while redo stays off because nothing was undone.
TEST_F(WinPVTMenusTest, AnEditingItemHeldByAnEditIsOfferedAgainInThePassAfterTheKeyCameBack) {
    WinPVT& w = NewWindow();
    const PVTItemPtr item = Open(MenusMakeImageFile(box, "again.jpg", "JPEG"));
    const StackablePicturePtr stack = item->PictureStack();
    stack->Save();
    const int32_t key = stack->Lock();
    Pass();
    EXPECT_FALSE(MenusEnabled("MPicTurnR"));
    EXPECT_FALSE(MenusEnabled("EditUndo"));
    EXPECT_FALSE(MenusEnabled("EditRedo")) << "a held stack offers no redo, whatever the item's flag";
    stack->UnLock(key);
    Pass();
    EXPECT_TRUE(MenusEnabled("MPicTurnR"));
    EXPECT_TRUE(MenusEnabled("EditUndo"));
    EXPECT_FALSE(MenusEnabled("EditRedo"));
    (void)w;
}

// All the files but the JPEG hold PNG bytes, so the differing answers come from the names. The
// last three cases drop one requirement each: write permission, the existence of the file, and a
// file item that names something.
TEST_F(WinPVTMenusTest, TheSaveableTestNeedsAWritablePictureThatAnExporterWritesBack) {
    const FolderItem jpeg = MenusMakeImageFile(box, "w.jpg", "JPEG");
    const FolderItem png = MenusMakeImageFile(box, "w.png", "PNG");
    const FolderItem psd = MenusMakeImageFile(box, "w.psd", "PNG");
    const FolderItem pict = MenusMakeImageFile(box, "w.pict", "PNG");
    const FolderItem gif = MenusMakeImageFile(box, "w.gif", "PNG");
    const FolderItem pdf = MenusMakeImageFile(box, "w.pdf", "PNG");
    const FolderItem readOnly = MenusMakeImageFile(box, "r.png", "PNG");
    ASSERT_TRUE(QFile::setPermissions(box.Path("r.png"), QFile::ReadOwner));
    EXPECT_TRUE(WinPVTMenus::IsSaveable(jpeg));
    EXPECT_TRUE(WinPVTMenus::IsSaveable(png));
    EXPECT_TRUE(WinPVTMenus::IsSaveable(psd)) << "a strict image type Magick++ writes";
    EXPECT_FALSE(WinPVTMenus::IsSaveable(pict)) << "a strict image type no exporter writes";
    EXPECT_TRUE(WinPVTMenus::IsSaveable(gif)) << "a picture type Magick++ writes back";
    EXPECT_FALSE(WinPVTMenus::IsSaveable(pdf)) << "a page document is never written over by one picture";
    EXPECT_FALSE(WinPVTMenus::IsSaveable(readOnly));
    EXPECT_FALSE(WinPVTMenus::IsSaveable(box.Item("missing.jpg")));
    EXPECT_FALSE(WinPVTMenus::IsSaveable(FolderItem()));
}

// Checks the two questions side by side. The read-only "c2.jpg" and the absent "c8.jpg" cannot be
// overwritten but still have a type to save as, while "c6.pict" and "c10.pdf" fail both.
TEST_F(WinPVTMenusTest, SaveAsNeedsOnlyATypeAnExporterWritesNotAWritableFile) {
    struct Case {
        const char* name;
        const char* format;     // written with Qt's writer; null: no file
        bool readOnly;
        bool saveable;          // IsSaveable: the overwrite
        bool saveableType;      // IsSaveableType: save as
    };
    const Case cases[] = {
        {"c1.jpg", "JPEG", false, true, true},    {"c2.jpg", "JPEG", true, false, true},
        {"c3.png", "PNG", true, false, true},     {"c4.webp", "WEBP", false, true, true},
        {"c5.webp", "WEBP", true, false, true},   {"c6.pict", "PNG", true, false, false},
        {"c7.gif", "PNG", true, false, true},     {"c8.jpg", nullptr, false, false, true},
        {"c9.gif", "PNG", false, true, true},     {"c10.pdf", "PNG", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With a null format just the path is named and no file is made, which is the case where
        // the type is fine but there is nothing to overwrite.
        const FolderItem file = c.format ? MenusMakeImageFile(box, c.name, c.format) : box.Item(c.name);
        if (c.readOnly) ASSERT_TRUE(QFile::setPermissions(box.Path(c.name), QFile::ReadOwner));
        EXPECT_EQ(WinPVTMenus::IsSaveable(file), c.saveable);
        EXPECT_EQ(WinPVTMenus::IsSaveableType(file), c.saveableType);
    }
    EXPECT_FALSE(WinPVTMenus::IsSaveableType(FolderItem()));
}

// ---------------------------------------------------------------------------------------------
// The binding table and the shortcuts.

TEST_F(WinPVTMenusTest, TheWindowBindsItsFiftyOneNamesWithLetterCaseIgnored) {
    // The handlers are looked up as listed and again in lower case. The one name that must be
    // absent shows that Has() does not simply answer true. The table's size is not compared, so a
    // newly bound name has to be added to this list by hand.
    WinPVT& w = NewWindow();
    const char* const names[] = {
        "ViewOrgsize", "ViewSmall", "ViewLarge", "EditCopy", "EditSelectAll", "ViewReSize", "ViewInputSize",
        "FileClose", "FileCloseAll", "MPicColorHSV", "MPicFilterItem", "EditUndo", "EditRedo", "MPicFilterEdit",
        "MPicRefH", "MPicRefV", "MPicTurnL", "MPicTurnR", "MPicRotateWithAngle", "MPicResize", "MPicClop",
        "FileSaveSeve", "FileSaveSeveAs", "MPicLastAction", "FilePrintPic", "FileInfo", "MPicPluginItem",
        "FileAddtoFavorite", "SlideStart", "WindowFullScreen", "ViewToolbar", "ViewGuide", "EditSelectNone",
        "MPicCICrystallize", "MPicCustomCIHSVAdjust", "MPicCIColorControls", "MPicCIExposureAdjust",
        "MPicCIGammaAdjust", "MPicCIBloom", "MPicCIGloom", "MPicCIEdgeWork", "MPicCIEdges", "MPicCIPixellate",
        "MPicCIPointillize", "MPicCIKaleidoscope", "MPicCITriangleTitle", "MPicCIUnsharpMask",
        "MPicCIGaussianBlur", "MPicCIMotionBlur", "MPicCINoiseReduction", "MPicCIZoomBlur"};
    for (const char* name : names) {
        EXPECT_TRUE(w.MenuHandlers().Has(QString::fromLatin1(name))) << name;
        EXPECT_TRUE(w.MenuHandlers().Has(QString::fromLatin1(name).toLower())) << name;
    }
    EXPECT_FALSE(w.MenuHandlers().Has(QStringLiteral("FileNew")));
}

TEST_F(WinPVTMenusTest, TheShortcutsReachTheirHandlers) {
    WinPVT& w = NewWindow();
    // The window's own menu bar carries the application's menus and so their shortcuts.
    QMenuBar* bar = w.WindowMenuBar();
    ASSERT_TRUE(bar);
    // The bar must belong to the window itself, with no other bar inside it or beside it;
    // otherwise the key presses below could reach their handlers by another route.
    EXPECT_EQ(bar->parentWidget(), &w);
    EXPECT_EQ(bar->findChildren<QMenuBar*>().size(), 0);
    EXPECT_EQ(w.findChildren<QMenuBar*>().size(), 1) << "no other bar stands in for it";
    const QList<QAction*> titles = bar->actions();
    EXPECT_TRUE(titles.contains(MenuAccessors::Find(QStringLiteral("PicMenu"))));
    const PVTItemPtr item = Open(MenusMakeImageFile(box, "keys.png", "PNG", 40, 30));
    w.show();
    // Qt lets a window's shortcuts fire only while that window is active, so the test waits for
    // activation before it sends a key.
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    KiriImgViewEdit* view = w.ImgView();
    ASSERT_TRUE(view->Image());
    // Open leaves the scale at 2.0. From 1.0 the presses give a fixed sequence: 0.8 one step out,
    // back to 1.0 by actual size, then 1.5 one step in.
    view->SetScale(1.0);

    QTest::keyClick(&w, Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(view->Scale(), 0.8) << "Ctrl+-: one step out";
    QTest::keyClick(&w, Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(view->Scale(), 1.0) << "Ctrl+=: actual size";
    QTest::keyClick(&w, Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(view->Scale(), 1.5) << "Ctrl++: one step in";
    // Moves away from 1.0 so that the fit has something to change. The 40 x 30 picture is smaller
    // than the view, and fitting does not enlarge it, so the result is 1.0.
    view->SetScale(3.0);
    QTest::keyClick(&w, Qt::Key_0, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(view->Scale(), 1.0) << "Ctrl+0: fitted, never above actual size";

    // The selection is counted in picture pixels: all of the 40 x 30 picture is selected, whatever
    // the scale. It is cleared again here because the copy below relies on there being no
    // selection.
    QTest::keyClick(&w, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(view->Selection().Width, 40);
    EXPECT_EQ(view->Selection().Height, 30);
    QTest::keyClick(&w, Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(view->Selection().Width, 0);

    // Emptied first so that an image left from elsewhere cannot pass for the copied one.
    QApplication::clipboard()->clear();
    QTest::keyClick(&w, Qt::Key_C, Qt::ControlModifier);
    const QImage copied = QApplication::clipboard()->image();
    EXPECT_EQ(copied.size(), QSize(40, 30)) << "Ctrl+C: the whole picture without a selection";

    // Undo belongs to the editing commands: reached, the stack steps back.
    const StackablePicturePtr stack = item->PictureStack();
    // Gives the stack one older state. A single undo then uses it up, so EnableUndo() turning
    // false and EnableRedo() turning true show that exactly one step was taken.
    stack->Save();
    ASSERT_TRUE(stack->EnableUndo());
    QTest::keyClick(&w, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(stack->EnableUndo()) << "Ctrl+Z: undone";
    EXPECT_TRUE(stack->EnableRedo());

    // The repeat posts a fresh copy of the kept step to the picture (marking it edited at once).
    PicEditLastAction::Set(PicEditStepFactory::Current()->MakeTurn(true));
    // Posting raises the edit generation at once, before the step has run, so the key's effect can
    // be checked without waiting for the queue.
    const uint64_t before = item->EditGeneration();
    QTest::keyClick(&w, Qt::Key_Slash, Qt::ControlModifier);
    EXPECT_GT(item->EditGeneration(), before) << "Ctrl+/: the kept step posted";
    Drain(item);
    // A quarter turn makes the 40 x 30 picture 30 wide. The result arrives through the event loop,
    // hence the repeated check, which reads 0 while no picture is there.
    QTRY_COMPARE_WITH_TIMEOUT(item->Picture() ? item->Picture()->Width() : 0, 30, 10000);
}

// ---------------------------------------------------------------------------------------------
// The view, selection and closing commands.

TEST_F(WinPVTMenusTest, TheTypedScaleSetsTheClampedScaleAndIgnoresZeroEmptyAndCancel) {
    WinPVT& w = NewWindow();
    Open(MenusMakeImageFile(box, "typed.png", "PNG"));
    KiriImgViewEdit* view = w.ImgView();
    // The first suggested answer comes from this scale: 0.8 is offered as "80.0".
    view->SetScale(0.8);
    QString answer;
    std::vector<InputRequest> asked;
    // The responder reads `answer` by reference, so the loop can change the reply from one
    // question to the next without installing it again.
    ModMessage::SetInputResponder([&](const InputRequest& request) {
        asked.push_back(request);
        return answer;
    });
    struct TypedCase {
        const char* answer;
        double scale;
    };
    // The order matters, since an ignored answer keeps the scale of the row before. 5 means 0.05
    // and is raised to 0.2, and 5000 means 50 and is cut to 12. The -30 comes while the scale is
    // 12, so its 0.2 shows a clamp and not a kept value. The empty text, 0 and "abc" then leave
    // 0.2 alone, and 80 shows that a good answer still works.
    const TypedCase cases[] = {{"150", 1.5}, {"5", 0.2}, {"5000", 12.0}, {"-30", 0.2},
                               {"", 0.2},    {"0", 0.2}, {"abc", 0.2},   {"80", 0.8}};
    for (const TypedCase& c : cases) {
        answer = QString::fromUtf8(c.answer);
        EXPECT_FALSE(WinPVTCommands::_ViewInputSize_Action(w));
        EXPECT_DOUBLE_EQ(view->Scale(), c.scale) << c.answer;
    }
    // One question for each call, also for the answers that change nothing. The second default,
    // "150.0", shows that the suggestion is made from the current scale each time.
    ASSERT_EQ(asked.size(), std::size(cases));
    EXPECT_EQ(asked[0].defaultAnswer, QStringLiteral("80.0"));
    EXPECT_EQ(asked[0].prompt, QStringLiteral("表示倍率："));
    EXPECT_EQ(asked[0].unit, QStringLiteral("%"));
    EXPECT_EQ(asked[0].parent, nullptr) << "modal to the application";
    EXPECT_EQ(asked[1].defaultAnswer, QStringLiteral("150.0"));
}

TEST_F(WinPVTMenusTest, ZoomFitAndActualSizeAnswerFalseAndKeepTheSliderInLine) {
    WinPVT& w = NewWindow();
    w.resize(400, 300);
    Open(MenusMakeImageFile(box, "big.png", "PNG", 2000, 1000));
    KiriImgViewEdit* view = w.ImgView();
    EXPECT_FALSE(WinPVTCommands::_ViewReSize_Action(w));
    const double fitted = view->Scale();
    EXPECT_LT(fitted, 1.0);
    // The fit takes the tighter of the two ratios: for a 2000 x 1000 picture, a view of 400 x 250
    // would give min(0.2, 0.25) = 0.2. The view's real size is used because bars take part of the
    // window.
    EXPECT_NEAR(fitted, std::min(double(view->width()) / 2000, double(view->height()) / 1000), 0.01);
    EXPECT_FALSE(WinPVTCommands::_ViewOrgsize_Action(w));
    EXPECT_DOUBLE_EQ(view->Scale(), 1.0);
    EXPECT_FALSE(WinPVTCommands::_ViewLarge_Action(w));
    EXPECT_DOUBLE_EQ(view->Scale(), 1.5);
    // The slider counts in percent, so a scale of 1.5 puts it at 150.
    EXPECT_EQ(w.SlScale()->value(), 150);
    // It takes two steps to come from 1.5 down to 0.8, the step below actual size.
    EXPECT_FALSE(WinPVTCommands::_ViewSmall_Action(w));
    EXPECT_FALSE(WinPVTCommands::_ViewSmall_Action(w));
    EXPECT_DOUBLE_EQ(view->Scale(), 0.8);

    // A picture smaller than the view fits at actual size.
    Open(MenusMakeImageFile(box, "small.png", "PNG", 20, 10));
    view->SetScale(3.0);
    WinPVTCommands::_ViewReSize_Action(w);
    EXPECT_DOUBLE_EQ(view->Scale(), 1.0);
}

TEST_F(WinPVTMenusTest, CopyTakesTheSelectionElseTheWholePictureAsShown) {
    WinPVT& w = NewWindow();
    Open(MenusMakeImageFile(box, "copy.png", "PNG", 40, 30));
    KiriImgViewEdit* view = w.ImgView();
    QClipboard* clipboard = QApplication::clipboard();

    // The two halves of the 40 pixel wide picture meet at x = 20, so x = 25 lies in the right one.
    // The view's scale is 2.0 here, yet the copy is 1 x 1, because the selection is in picture
    // pixels.
    view->SelectionRect = Coodinates::sRect{25, 5, 1, 1};
    EXPECT_FALSE(WinPVTCommands::_EditCopy_Action(w));
    QImage copied = clipboard->image();
    ASSERT_EQ(copied.size(), QSize(1, 1));
    EXPECT_EQ(QColor(copied.pixel(0, 0)), QColor(40, 40, 220)) << "the right half's colour";

    // A width of 0 makes the selection empty although its height is 10.
    view->SelectionRect = Coodinates::sRect{5, 5, 0, 10};
    EXPECT_FALSE(WinPVTCommands::_EditCopy_Action(w));
    copied = clipboard->image();
    EXPECT_EQ(copied.size(), QSize(40, 30)) << "an empty selection copies the whole picture";

    // Select all then copy: the whole picture at full size, whatever the scale.
    view->SetScale(0.4);
    EXPECT_FALSE(WinPVTCommands::_EditSelectAll_Action(w));
    EXPECT_FALSE(WinPVTCommands::_EditCopy_Action(w));
    EXPECT_EQ(clipboard->image().size(), QSize(40, 30));
    // Unlike the copy and select-all commands, this one answers true.
    EXPECT_TRUE(WinPVTCommands::_EditSelectNone_Action(w));
    EXPECT_EQ(view->Selection().Width, 0);
}

TEST_F(WinPVTMenusTest, CtrlSOnAnEditedPictureWhoseFileCannotBeWrittenSaysSo) {
    WinPVT& w = NewWindow();
    w.show();
    const FolderItem file = MenusMakeImageFile(box, "ro.jpg", "JPEG");
    ASSERT_TRUE(QFile::setPermissions(box.Path("ro.jpg"), QFile::ReadOwner | QFile::ReadGroup));
    // Reads the file anew on each call, so the comparison at the end of the test sees what is on
    // disk then. If the file cannot be opened it gives an empty array.
    const auto bytes = [&] {
        QFile f(box.Path("ro.jpg"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray before = bytes();
    const PVTItemPtr item = Open(file);
    std::vector<MessageRequest> shown;
    ModMessage::SetResponder([&](const MessageRequest& request) {
        shown.push_back(request);
        return QStringLiteral("OK");
    });
    // Unedited there is nothing to save and nothing to say; edited, the key says why it cannot.
    for (bool edited : {false, true}) {
        // The item is off after the pass in both rounds, first because nothing is edited and then
        // because the file is read-only. So in the second round the message has to come although
        // the menu item is disabled.
        SCOPED_TRACE(edited ? "edited" : "unedited");
        item->SetIsEditted(edited);
        Pass();
        shown.clear();
        // The key goes to the widget that has the focus, as a real press would, and to the window
        // itself if none has it.
        QWidget* target = w.focusWidget() ? w.focusWidget() : static_cast<QWidget*>(&w);
        QTest::keyClick(target, Qt::Key_S, Qt::ControlModifier);
        if (!edited) {
            EXPECT_TRUE(shown.empty());
            continue;
        }
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].message, QStringLiteral("上書き保存ができません"));
        EXPECT_TRUE(shown[0].explanation.contains(QStringLiteral("「別名で保存」"))) << shown[0].explanation.toStdString();
    }
    EXPECT_EQ(bytes(), before);
}

TEST_F(WinPVTMenusTest, CopyWithoutAPictureTellsTheUserAndLeavesTheClipboard) {
    WinPVT& w = NewWindow();
    // A small marker picture on the clipboard: if its 3 x 3 size is still there afterwards, the
    // failed copy did not replace or empty the clipboard.
    QImage kept(3, 3, QImage::Format_RGB32);
    kept.fill(Qt::green);
    QApplication::clipboard()->setImage(kept);
    std::vector<MessageRequest> shown;
    ModMessage::SetResponder([&](const MessageRequest& request) {
        shown.push_back(request);
        return QStringLiteral("OK");
    });
    EXPECT_FALSE(WinPVTCommands::_EditCopy_Action(w));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].message, QStringLiteral("画像をコピーできません。メモリが不足している可能性があります。"));
    EXPECT_EQ(shown[0].buttons, QStringList{QStringLiteral("OK")});
    EXPECT_EQ(shown[0].icon, 2);
    EXPECT_EQ(QApplication::clipboard()->image().size(), QSize(3, 3));
}

TEST_F(WinPVTMenusTest, ToolBarAndGuideFlipTheWindowAndTheSettingLaterWindowsStartWith) {
    WinPVT& w = NewWindow();
    Open(MenusMakeImageFile(box, "bars.png", "PNG"));
    // The starting value is read and not assumed, since the window takes it from a setting. Two
    // calls must then lead away from it and back again.
    const bool toolbar = w.ToolbarVisible();
    EXPECT_TRUE(WinPVTCommands::_ViewToolbar_Action(w));
    EXPECT_EQ(w.ToolbarVisible(), !toolbar);
    EXPECT_EQ(PVTPref::ShouldUseToolbar(), !toolbar);
    // isVisibleTo() asks whether the bar would show if the window did; plain isVisible() would be
    // false here, because the window has not been shown yet.
    EXPECT_EQ(w.MToolbar()->isVisibleTo(&w), !toolbar);
    EXPECT_TRUE(WinPVTCommands::_ViewToolbar_Action(w));
    EXPECT_EQ(w.ToolbarVisible(), toolbar);
    EXPECT_EQ(PVTPref::ShouldUseToolbar(), toolbar);

    PVTPref::SetShouldShowGuide(false);
    EXPECT_TRUE(WinPVTCommands::_ViewGuide_Action(w));
    EXPECT_TRUE(PVTPref::ShouldShowGuide());
    EXPECT_TRUE(w.ImgView()->ShowGuideAlways());
    EXPECT_TRUE(WinPVTCommands::_ViewGuide_Action(w));
    EXPECT_FALSE(PVTPref::ShouldShowGuide());
    EXPECT_FALSE(w.ImgView()->ShowGuideAlways());

    // The window is shown before the full screen state is switched; the command runs twice, so the
    // window ends as an ordinary one.
    w.show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(WinPVTCommands::_WindowFullScreen_Action(w));
    EXPECT_TRUE(w.isFullScreen());
    EXPECT_FALSE(WinPVTCommands::_WindowFullScreen_Action(w));
    EXPECT_FALSE(w.isFullScreen());
}

TEST_F(WinPVTMenusTest, ClosingTheOnlyEditedTabAsksOnceAndKeepsTheWindowOnCancel) {
    WinPVT& w = NewWindow();
    w.show();
    Open(MenusMakeImageFile(box, "edited.png", "PNG"))->SetIsEditted(true);
    int asked = 0;
    QString answer = QStringLiteral("キャンセル");
    ModMessage::SetResponder([&](const MessageRequest& request) {
        ++asked;
        // The picture's name, without the edited mark.
        EXPECT_EQ(request.message, QStringLiteral("画像「edited.png」は編集されています。変更を保存しますか？"));
        return answer;
    });
    // The command closes the tab, and with the last tab the window, and both have reason to ask
    // about unsaved changes. The count proves that one cancelled question stops both.
    EXPECT_FALSE(WinPVTCommands::_FileClose_Action(w));
    EXPECT_EQ(asked, 1) << "the window's close check did not ask again";
    ASSERT_TRUE(window);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.Panel1()->Count(), 1);

    // The installed responder reads this variable by reference, so the second close gets the other
    // reply.
    answer = QStringLiteral("保存しない");
    EXPECT_FALSE(WinPVTCommands::_FileClose_Action(w));
    EXPECT_EQ(asked, 2);
    // The window is deleted from the event loop and not inside the command, so the test waits for
    // the pointer to turn null. From here on the reference `w` must not be used.
    QTRY_VERIFY_WITH_TIMEOUT(!window, 5000);
    // The item's window is gone; with the list empty, TearDown has nothing left to drain.
    opened.clear();
}

TEST_F(WinPVTMenusTest, ClosingOneOfTwoTabsKeepsTheWindowWithTheOther) {
    WinPVT& w = NewWindow();
    w.show();
    const PVTItemPtr first = Open(MenusMakeImageFile(box, "one.png", "PNG"));
    Open(MenusMakeImageFile(box, "two.png", "PNG"));
    // The tab opened last is the selected one, so the close below takes "two.png" and the
    // selection falls back to the first tab.
    ASSERT_EQ(w.Panel1()->SelectionIndex(), 1);
    EXPECT_FALSE(WinPVTCommands::_FileClose_Action(w));
    ASSERT_TRUE(window);
    EXPECT_EQ(w.Panel1()->Count(), 1);
    EXPECT_EQ(w.CrItem(), first);
    EXPECT_TRUE(w.isVisible());

    // Close all closes the window with its last tab (one tab: no count question).
    int asked = 0;
    // Set up to count a question that must not come: with one unedited tab left, closing all asks
    // nothing.
    ModMessage::SetResponder([&](const MessageRequest&) {
        ++asked;
        return QStringLiteral("閉じる");
    });
    EXPECT_TRUE(WinPVTCommands::_FileCloseAll_Action(w));
    EXPECT_EQ(asked, 0);
    QTRY_VERIFY_WITH_TIMEOUT(!window, 5000);
}

// ---------------------------------------------------------------------------------------------
// Screenshots: the "画像" menu over a picture window, the typed-scale question.

void MenusSaveScreen(const QImage& shot, const char* file) {
    // mkpath() makes missing parent folders too and succeeds if the folder is already there.
    QDir().mkpath(QStringLiteral(TAVRA_SCREENS_DIR));
    EXPECT_TRUE(shot.save(QStringLiteral(TAVRA_SCREENS_DIR "/") + QLatin1String(file))) << file;
}

TEST_F(WinPVTMenusTest, ScreenshotThePictureMenuOverAWindow) {
    // As the application's share of the pass does: these four stay hidden in every pass.
    MenuEnabling::SetApplicationEnablingHandler([] {
        for (const char* name : {"MPicColorHSV", "MPicFilter", "MPicCITriangleTitle", "MPicCIMotionBlur"})
            MenuAccessors::Find(QString::fromLatin1(name))->setVisible(false);
    });
    WinPVT& w = NewWindow();
    w.resize(720, 560);
    // The gradient stays within a byte for each channel: at x = 899 red is 60 + 149 = 209 and blue
    // is 200 - 112 = 88, and at y = 599 green is 90 + 119 = 209.
    QImage art(900, 600, QImage::Format_RGB32);
    for (int y = 0; y < art.height(); ++y)
        for (int x = 0; x < art.width(); ++x) art.setPixel(x, y, qRgb(60 + x / 6, 90 + y / 5, 200 - x / 8));
    const FolderItem file = box.MakeFile("landscape.png");
    ASSERT_TRUE(art.save(box.Path("landscape.png"), "PNG"));
    Open(file);
    PicEditLastAction::Set(PicEditStepFactory::Current()->MakeTurn(true));
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    Pass();
    EXPECT_TRUE(MenusEnabled("MPicTurnR"));
    EXPECT_EQ(MPicLastAction()->text(), QStringLiteral("画像の回転"));

    QMenu* menu = MenuAccessors::Find(QStringLiteral("PicMenu"))->SubMenu();
    ASSERT_TRUE(menu);
    // The window with its own menu bar, and the menu opened from its title.
    QMenuBar* strip = w.WindowMenuBar();
    ASSERT_TRUE(strip);
    // The title's place in the bar gives the menu its left edge, and the bar's height gives its
    // top. The rectangle is not valid if the bar does not show the title, so that is checked
    // first.
    const QRect title = strip->actionGeometry(MenuAccessors::Find(QStringLiteral("PicMenu")));
    ASSERT_TRUE(title.isValid());
    const int top = strip->height();
    // popup() returns at once, whereas exec() would wait for a choice. The menu can therefore be
    // grabbed on the next line and then hidden.
    menu->popup(strip->mapToGlobal(QPoint(title.left(), top)));
    const QImage menuShot = menu->grab().toImage();
    menu->hide();
    ASSERT_GT(menuShot.height(), 200);
    const QImage windowShot = w.grab().toImage();
    // Window and menu are grabbed separately and put together here. The taller of the two decides
    // the height, so a menu that reaches below the window is not cut off.
    QImage shot(w.width(), std::max(windowShot.height(), top + menuShot.height()), QImage::Format_RGB32);
    shot.fill(QColor(48, 48, 48));
    {
        // The inner block ends the painter before the image is saved.
        QPainter painter(&shot);
        painter.drawImage(QPoint(0, 0), windowShot);
        // The menu was already hidden when the window was grabbed, so the title is shaded by hand
        // to look opened.
        painter.fillRect(QRect(title.left(), 0, title.width(), top), QColor(0, 0, 0, 40));
        painter.drawImage(QPoint(title.left(), top), menuShot);
        painter.setPen(QColor(80, 80, 80));
        // With a one pixel pen drawRect() covers one pixel more than the rectangle's width and
        // height, so the rectangle is made smaller by one to keep the frame on the menu's edge.
        painter.drawRect(QRect(QPoint(title.left(), top), menuShot.size()).adjusted(0, 0, -1, -1));
    }
    MenusSaveScreen(shot, "picturewindow_picture_menu.png");
}

TEST_F(WinPVTMenusTest, ScreenshotTheTypedScaleQuestionAndAnswerIt) {
    WinPVT& w = NewWindow();
    Open(MenusMakeImageFile(box, "asked.png", "PNG", 400, 300));
    KiriImgViewEdit* view = w.ImgView();
    view->SetScale(0.8);
    w.show();
    bool grabbed = false;
    // No responder is installed, so the command opens the real question and does not return until
    // it is answered. The timer fires inside the question's own event loop and is the way to look
    // at it and answer it; it must be started before the command.
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        WinAsk* ask = WinAsk::Current();
        // The first ticks can come before the question is on screen; they do nothing and the next
        // tick tries again.
        if (!ask || !ask->isVisible()) return;
        // Stopped first, so that no second tick answers the question again while this one is still
        // at work.
        poll.stop();
        EXPECT_EQ(ask->EF1()->text(), QStringLiteral("80.0"));
        MenusSaveScreen(ask->grab().toImage(), "picturewindow_typed_scale.png");
        grabbed = true;
        ask->EF1()->setText(QStringLiteral("150"));
        ask->PushButton1()->click();
    });
    poll.start();
    // Returns once the click in the timer's function has closed the question. `grabbed` then
    // proves that the scale of 1.5 came from that typed 150.
    EXPECT_FALSE(WinPVTCommands::_ViewInputSize_Action(w));
    EXPECT_TRUE(grabbed);
    EXPECT_DOUBLE_EQ(view->Scale(), 1.5);
}

}  // namespace
