// The folder window's plug-in command on three selected picture files of a real folder: the
// plug-in's settings window is asked once, then every file is edited in place by its own copy of
// the step; a failing plug-in leaves every file byte for byte; a member whose plug-in is gone
// posts nothing.
#include <QFile>
#include <QImage>

#include "PluginTestSupport.h"
#include "ViewerOFIBatchSupport.h"
#include "commands/MPicMenuItems.h"
#include "commands/Menu.h"
#include "picedit/PicEditLastAction.h"
#include "scripting/GraphicsPluginSteps.h"
#include "viewers/ViewerBaseWindow.h"
#include "support/ScopedReset.h"

using namespace ofitest;

namespace {

// Runs the plug-in command of a folder window over three selected pictures and then checks the
// files on disk. The constructor swaps the modal hook, step factory, plug-in maker and viewer
// window factory for its own before it opens the viewer, so the viewer's window comes from the
// swapped factory. Member writes a plug-in folder and returns the menu index that the command
// takes, while Files reads the pictures' bytes for a before-and-after comparison. The destructor
// hands the replaced parts back in reverse order.
class PluginFolderWindowTest : public ::testing::Test {
protected:
    PluginFolderWindowTest() {
        PicEditLastAction::Set(nullptr);
        m_modal = TSGraphicsPluginWindow::SetModalHookForTesting([this](TSGraphicsPluginWindow& w) {
            ++windows;
            // Pressing the button inside the hook answers the window without an event loop, and
            // the counter beside it shows how often the settings were asked for.
            w.PushButton1()->click();
        });
        // The new factory wraps the one in place, and the replaced one stays in m_steps until the
        // destructor reinstalls it.
        m_steps = PicEditStepFactory::Install(std::make_shared<GraphicsPluginSteps>(PicEditStepFactory::Current()));
        m_maker = PicturePluginMenu::SetPluginMaker(
            [](const FolderItem& doc) -> GraphicsPluginObjectPtr { return std::make_shared<GraphicsPlugin>(doc); });
        m_windows = ViewerWindowFactory::Install([] { return new RecordingViewerWindow(); });
        for (const char* name : {"pics/a.png", "pics/b.png", "pics/c.png"})
            box.MakeFile(QString::fromLatin1(name), PictureBytes("PNG", 6, 4));
        viewer = ViewerSelecting(box, QStringLiteral("pics"), {QStringLiteral("a.png"), QStringLiteral("b.png"), QStringLiteral("c.png")});
        // The cast gives null for another window type. ASSERT macros return from the function and
        // so cannot be used in a constructor, which is why the tests check this pointer first.
        window = dynamic_cast<ViewerBaseWindow*>(viewer->ViewerWindow());
    }
    ~PluginFolderWindowTest() override {
        ViewerWindowFactory::Install(std::move(m_windows));
        PicturePluginMenu::SetPluginMaker(std::move(m_maker));
        PicEditStepFactory::Install(std::move(m_steps));
        TSGraphicsPluginWindow::SetModalHookForTesting(std::move(m_modal));
        PicEditLastAction::Set(nullptr);
    }

    // The hook changes no value, so a script that reads Level gets the document's own setting, 99
    // in a slider that goes up to 255.
    int Member(const QString& name, const QByteArray& script) {
        const QString folder = QStringLiteral("library/GraphicsPlugin/") + name;
        box.MakeFile(folder + QStringLiteral("/script.zus"), script);
        box.MakeFile(folder + QStringLiteral("/pluginsetting.ppref"),
                     "!Format=[PlanePrefs]\n!DocumentName=[Class:GraphicsPlugin]\n!DocumentVersion=[100]\n"
                     "ScriptFile=[script.zus]\nHasSetting=[True]\nItem(0)=[Level]\n"
                     "Level.Type=[Slider]\nLevel.Caption=[強さ]\nLevel.Value=[99]\nLevel.Maximum=[255]\n");
        auto* member = new class MPicPluginItem();
        member->SetPluginFile(box.Item(folder));
        return member->Index();
    }

    // A file that cannot be opened records a test failure and enters the map as empty bytes, so
    // two unreadable snapshots may compare equal but the test still fails.
    std::map<QString, QByteArray> Files() const {
        std::map<QString, QByteArray> out;
        for (const char* name : {"pics/a.png", "pics/b.png", "pics/c.png"}) {
            QFile f(box.Path(QString::fromLatin1(name)));
            EXPECT_TRUE(f.open(QIODevice::ReadOnly));
            out[QString::fromLatin1(name)] = f.readAll();
        }
        return out;
    }

    ViewerSandbox box;
    MessageRecorder messages;
    ViewerInterfacePtr viewer;
    ViewerBaseWindow* window = nullptr;
    int windows = 0;

private:
    TSGraphicsPluginWindow::ModalHook m_modal;
    std::shared_ptr<PicEditStepFactory> m_steps;
    PicturePluginMenu::PluginMaker m_maker;
    ViewerWindowFactory::Factory m_windows;
    ScopedReset<&Menu::ResetForTesting> m_freshMenus;
};

TEST_F(PluginFolderWindowTest, ABatchEditsEverySelectedFile) {
    const int index = Member(QStringLiteral("赤"),
                             "Dim X, Y As Integer\nFor Y = 0 To Height - 1\nFor X = 0 To Width - 1\nRof(X, Y) = Level\nNext\nNext");
    ASSERT_TRUE(window);
    ScopedBackGround background;
    KeptPosts posts(true);
    EXPECT_TRUE(window->_MPicPluginItem_Action(index));
    EXPECT_EQ(windows, 1) << "the settings are asked once";
    ASSERT_EQ(posts.tasks.size(), 1u);
    // A fatal check, because the pictures must not be read while the task may still be writing
    // them.
    ASSERT_TRUE(ScopedBackGround::WaitFor(posts.tasks.front()));
    EXPECT_EQ(posts.tasks.front()->ErrorCode(), 0);
    for (const char* name : {"pics/a.png", "pics/b.png", "pics/c.png"}) {
        const QImage image(box.Path(QString::fromLatin1(name)));
        ASSERT_FALSE(image.isNull()) << name;
        // In a 6 by 4 picture (5, 3) is the last pixel the loops reach, so 99 there shows that the
        // script ran to its end.
        EXPECT_EQ(qRed(image.pixel(5, 3)), 99) << name;
    }
}

TEST_F(PluginFolderWindowTest, AFailingPluginLeavesEveryFileByteForByte) {
    // The first statement sets a pixel before index 9 overruns a(1), so the run fails after it has
    // already changed the picture. Unchanged files therefore show that a partial edit is not
    // written out.
    const int index = Member(QStringLiteral("壊れた"), "Rof(0, 0) = 255\nDim a(1) As Integer\na(9) = 1");
    ASSERT_TRUE(window);
    const auto before = Files();
    ScopedBackGround background;
    KeptPosts posts(true);
    EXPECT_TRUE(window->_MPicPluginItem_Action(index));
    ASSERT_EQ(posts.tasks.size(), 1u);
    ASSERT_TRUE(ScopedBackGround::WaitFor(posts.tasks.front()));
    EXPECT_EQ(Files(), before);

    // A member whose plug-in went away posts nothing.
    QFile::remove(box.Path(QStringLiteral("library/GraphicsPlugin/壊れた/pluginsetting.ppref")));
    // A second collector starts empty, so the task still held in posts does not count here.
    KeptPosts none;
    EXPECT_FALSE(window->_MPicPluginItem_Action(index));
    EXPECT_TRUE(none.tasks.empty());
}

}  // namespace
