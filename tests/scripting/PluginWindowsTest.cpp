// A fixture plug-in in a temporary library, run from the picture window's plug-in menu: "実行"
// edits the picture with one undo state; a failing plug-in leaves the picture and its history as
// they were; a member whose plug-in is gone does nothing. Screenshots of the settings window and
// of the plug-in submenu.
#include <QDir>
#include <QStringList>
#include <QMenu>
#include <QSlider>
#include <QComboBox>

#include <algorithm>

#include "PluginTestSupport.h"
#include "WinPVTFixture.h"
#include "commands/MPicMenuItems.h"
#include "commands/Menu.h"
#include "commands/MenuAccessors.h"
#include "commands/MenuEnabling.h"
#include "picturewindow/WinPVTCommands.h"
#include "scripting/GraphicsPluginSteps.h"
#include "support/ScopedReset.h"

namespace {

// Runs fixture plug-ins through the picture window's menu command and checks the picture, its undo
// history and the repeat command, and saves two screenshots. Member writes a plug-in into the
// sandbox library and returns the index to call the command with. A test sets drive to act as the
// user in the settings window, calls the command, lets Drain finish the posted work and then looks
// at the picture stack. SetUp swaps in the real plug-in steps and objects, and TearDown restores
// what was there.
class PluginWindowsTest : public WinPVTFixture {
protected:
    void SetUp() override {
        // The base fixture comes first here and last in TearDown, so the hook and factories are
        // swapped only while its environment exists.
        WinPVTFixture::SetUp();
        Menu::Install();
        m_modal = TSGraphicsPluginWindow::SetModalHookForTesting([this](TSGraphicsPluginWindow& w) {
            // Without a drive the window goes unanswered, which counts as not confirmed.
            if (drive) drive(w);
        });
        // The program's plug-in kind over the module's steps, and its plug-in objects.
        m_steps = PicEditStepFactory::Install(std::make_shared<GraphicsPluginSteps>(PicEditStepFactory::Current()));
        m_maker = PicturePluginMenu::SetPluginMaker(
            [](const FolderItem& doc) -> GraphicsPluginObjectPtr { return std::make_shared<GraphicsPlugin>(doc); });
    }
    void TearDown() override {
        PicturePluginMenu::SetPluginMaker(std::move(m_maker));
        PicEditStepFactory::Install(std::move(m_steps));
        TSGraphicsPluginWindow::SetModalHookForTesting(std::move(m_modal));
        WinPVTFixture::TearDown();
    }

    // A member of the plug-in menu bound to "GraphicsPlugin/<name>" of the library.
    int Member(const QString& name, const QByteArray& script) {
        // The document defines one item of each kind, so the screenshot shows all five rows. The
        // scripts in these tests read none of them but Level.
        const QString folder = QStringLiteral("library/GraphicsPlugin/") + name;
        box.MakeFile(folder + QStringLiteral("/script.zus"), script);
        box.MakeFile(folder + QStringLiteral("/pluginsetting.ppref"),
                     "!Format=[PlanePrefs]\n!DocumentName=[Class:GraphicsPlugin]\n!DocumentVersion=[100]\n!CompVersion=[100]\n"
                     "ScriptFile=[script.zus]\nHasSetting=[True]\nPluginInfo=[赤の強さを変えます]\nItem(0)=[Level]\nItem(1)=[Mode]\n"
                     "Item(2)=[Note]\nItem(3)=[Tint]\nItem(4)=[Texture]\n"
                     "Level.Type=[Slider]\nLevel.Caption=[強さ]\nLevel.Value=[40]\nLevel.Maximum=[255]\n"
                     "Mode.Type=[PopupMenu]\nMode.Caption=[モード]\nMode.Value=[置換]\nMode.List=[置換,加算]\n"
                     "Note.Type=[EditField]\nNote.Caption=[メモ]\nNote.Value=[なし]\n"
                     "Tint.Type=[ColorWell]\nTint.Caption=[色]\nTint.Value=[HSV(0.6,0.5,1)]\n"
                     "Texture.Type=[FileSelector]\nTexture.Caption=[テクスチャ]\nTexture.Value=[/usr/share/texture.png]\n");
        auto* member = new class MPicPluginItem();
        member->SetPluginFile(box.Item(folder));
        return member->Index();
    }

    std::function<void(TSGraphicsPluginWindow&)> drive;

private:
    TSGraphicsPluginWindow::ModalHook m_modal;
    std::shared_ptr<PicEditStepFactory> m_steps;
    PicturePluginMenu::PluginMaker m_maker;
    ScopedReset<&Menu::ResetForTesting> m_freshMenus;
};

// Sets the red channel of each pixel to Level and leaves green and blue alone.
const QByteArray kRedLevel = "Dim X, Y As Integer\nFor Y = 0 To Height - 1\nFor X = 0 To Width - 1\nRof(X, Y) = Level\nNext\nNext";

TEST_F(PluginWindowsTest, ThePictureWindowRunsThePluginWithOneUndoState) {
    const int index = Member(QStringLiteral("赤"), kRedLevel);
    WinPVT& w = NewWindow();
    // Black to begin with, so red in the result can come only from the script.
    const PVTItemPtr item = AddPlain(w, 30, 20, QColor(0, 0, 0));
    const int32_t before = item->PictureStack()->CurrentIndex();
    bool shot = false;
    drive = [&](TSGraphicsPluginWindow& win) {
        // Overrides the document's 40, so 99 in the picture proves that the value from the window
        // reached the script.
        win.Item_Slider(1)->setValue(99);
        // The hook may run more than once, but the picture is taken the first time only.
        if (!shot) {
            shot = true;
            win.show();
            // Lets the pending layout and paint events run before the window is grabbed.
            QCoreApplication::processEvents();
            const QString screens = QStringLiteral(TAVRA_SCREENS_DIR);
            QDir().mkpath(screens);
            EXPECT_TRUE(win.grab().save(screens + QStringLiteral("/plugin-settings-window.png")));
        }
        win.PushButton1()->click();
    };
    // This command returns false when it has posted work and true when there was nothing to post,
    // as the cancelled case at the end shows.
    EXPECT_FALSE(WinPVTCommands::_MPicPluginItem_Action(w, index)) << "posted";
    Drain(item);
    // In a 30 by 20 picture (29, 19) is the last pixel of the loops, so the complete picture was
    // covered.
    EXPECT_EQ(qRed(Current(item).pixel(29, 19)), 99);
    EXPECT_EQ(item->PictureStack()->CurrentIndex(), before + 1) << "one undo state";
    ASSERT_TRUE(PicEditLastAction::Get());
    EXPECT_EQ(PicEditLastAction::Caption(), QStringLiteral("スクリプトの実行"));

    // The repeat runs the kept settings again without a window.
    drive = [](TSGraphicsPluginWindow&) { ADD_FAILURE() << "the repeat asks for no settings"; };
    // Takes the picture back to black first. Otherwise the 99 checked below could be left over
    // from the first run.
    item->PictureStack()->Undo();
    EXPECT_FALSE(WinPVTCommands::_MPicLastAction_Action(w));
    Drain(item);
    EXPECT_EQ(qRed(Current(item).pixel(0, 0)), 99);

    // Cancelled: nothing posted.
    drive = [](TSGraphicsPluginWindow& win) { win.PushButton2()->click(); };
    // Read again because the undo and the repeat have moved the history since the first reading.
    const int32_t now = item->PictureStack()->CurrentIndex();
    EXPECT_TRUE(WinPVTCommands::_MPicPluginItem_Action(w, index));
    Drain(item);
    EXPECT_EQ(item->PictureStack()->CurrentIndex(), now);
}

TEST_F(PluginWindowsTest, AFailingPluginLeavesThePictureAsItWas) {
    // Changes a pixel and then fails on index 9 of a(1), so the picture stays intact only if the
    // partial result is dropped.
    const int index = Member(QStringLiteral("壊れた"), "Rof(0, 0) = 255\nDim a(1) As Integer\na(9) = 1");
    WinPVT& w = NewWindow();
    const PVTItemPtr item = AddPlain(w, 8, 8, QColor(10, 20, 30));
    // A deep copy, which later edits of the live picture cannot reach.
    const QImage original = Current(item).copy();
    const int32_t before = item->PictureStack()->CurrentIndex();
    // The worker's run-time error asks the user through a message box on the main thread while
    // the worker waits; the responder answers it as the user would.
    QStringList told;
    // The responder holds a reference to told and must be removed before that list goes out of
    // scope, which is done right after Drain. Returning the request's action presses the default
    // button.
    ModMessage::SetResponder([&told](const MessageRequest& r) {
        told << r.message;
        return r.action;
    });
    drive = [](TSGraphicsPluginWindow& win) { win.PushButton1()->click(); };
    WinPVTCommands::_MPicPluginItem_Action(w, index);
    Drain(item);
    ModMessage::SetResponder({});
    EXPECT_EQ(item->PictureStack()->CurrentIndex(), before) << "no undo state";
    EXPECT_EQ(Current(item), original);
    // Other messages may arrive too, and this one may carry details after its opening words, so
    // one message with the right beginning is enough.
    EXPECT_TRUE(std::any_of(told.cbegin(), told.cend(),
                            [](const QString& m) { return m.startsWith(QStringLiteral("スクリプトの実行中にエラーが発生しました")); }))
        << "the user is told the script failed: " << told.join(QLatin1Char('|')).toStdString();

    // A member whose settings document went away does nothing.
    QFile::remove(box.Path(QStringLiteral("library/GraphicsPlugin/壊れた/pluginsetting.ppref")));
    drive = [](TSGraphicsPluginWindow&) { ADD_FAILURE() << "no window for a plug-in that is gone"; };
    // True again stands for nothing posted, and the drive set above fails the test if a window
    // opens at all.
    EXPECT_TRUE(WinPVTCommands::_MPicPluginItem_Action(w, index));
}

TEST_F(PluginWindowsTest, ThePluginSubmenu) {
    Member(QStringLiteral("赤"), kRedLevel);
    Member(QStringLiteral("セピア"), kRedLevel);
    MenuItem* plugins = MenuAccessors::Find(QStringLiteral("MPicPlugin"));
    ASSERT_TRUE(plugins && plugins->SubMenu());
    // Brings the items' state up to date before their visibility is read.
    MenuEnabling::ResetItems(*Menu::Install());
    QStringList shown;
    for (QAction* a : plugins->SubMenu()->actions())
        if (a->isVisible() && !a->isSeparator()) shown << a->text();
    // Compares the first two visible entries, in the order the members were added. A visible
    // template ahead of them would shift the list and fail the check.
    EXPECT_EQ(shown.mid(0, 2), QStringList({"赤", "セピア"})) << "the template stays hidden";
    QMenu* menu = plugins->SubMenu();
    // popup returns at once, unlike exec, so the test can go on to process the paint events and
    // grab the open menu.
    menu->popup(QPoint(0, 0));
    QCoreApplication::processEvents();
    const QString screens = QStringLiteral(TAVRA_SCREENS_DIR);
    QDir().mkpath(screens);
    EXPECT_TRUE(menu->grab().save(screens + QStringLiteral("/plugin-submenu.png")));
    menu->hide();
}

}  // namespace
