// The folder window's picture commands: which step each builds, whether it asks for settings
// before the overwrite warning, the repeat of the last step, and the Core Image filters, whose
// picture view serves only their dialog's preview while every file is filtered from itself (the
// tests' own step factory makes every kind); and with the editing module's factory alone, every
// command that gets no step leaves the selected files as they were.
#include <QMenu>

#include <QFile>

#include <functional>
#include <map>
#include <vector>

#include "controls/KiriImgEditor.h"
#include "framework/MenuItem.h"
#include "commands/Menu.h"
#include "commands/MenuAccessors.h"
#include "commands/MPicMenuItems.h"
#include "picedit/PictureFilterMenu.h"
#include "viewers/PicBatchFileGroup.h"
#include "viewers/PicBatchGroup.h"
#include "picedit/PicEditLastAction.h"
#include "picedit/PicEditStandardSteps.h"
#include "picedit/TPicEditResizer.h"
#include "picedit/TPicEditRotate.h"
#include "support/TestEditSteps.h"
#include "ViewerOFIBatchSupport.h"
#include "support/ScopedReset.h"

using namespace ofitest;

namespace {

// A picture view that counts every call: the batch must never use it.
class CountingEditor : public KiriImgEditor {
public:
    // A comma expression in each getter bumps the count first and then answers null or an empty
    // rectangle, so a use of these overrides is counted without needing a real picture. A final
    // count of 0 therefore means none of them ran.
    int calls = 0;
    PicturePtr GetPreviewOut() override { return ++calls, nullptr; }
    PicturePtr GetPreviewSource() override { return ++calls, nullptr; }
    void OnPreviewUpdate(bool) override { ++calls; }
    void OnImageUpdate(const PicturePtr&) override { ++calls; }
    PicturePtr GetImage() override { return ++calls, nullptr; }
    Coodinates::sRect GetSelectionRect() override { return ++calls, Coodinates::sRect{}; }
    void OnPreviewEnd() override { ++calls; }
};

// A recording window that shows a single picture (it answers a picture view).
class EditorViewerWindow : public RecordingViewerWindow {
public:
    // Held by value, so its address stays the same for the window's whole life and a test can
    // compare it with the view a step was given.
    CountingEditor editor;

protected:
    // Hands out a pointer to the member; the window keeps ownership, so whoever holds the pointer
    // must not outlive the window.
    KiriImgEditor* Event_RequestViewEditor() override { return &editor; }
};

// One request for settings as the hook saw it. The editor is copied at that moment, because the
// copy remembered afterwards no longer has one; it stays null for steps that are not of the tests'
// own kind.
struct AskedSettings {
    QString className;
    QString name;
    KiriImgEditor* editor = nullptr;
};

// The step factory, the window factory, the settings hook and the last action are shared by the
// whole program, so the fixture saves what it replaces and puts it back for the tests that follow.
class ViewerBaseWindowPicturesTest : public ::testing::Test {
protected:
    // The order matters: the window factory has to be in place before ViewerSelecting makes the
    // viewer, or the cast at the end would find another kind of window and leave the pointer null.
    ViewerBaseWindowPicturesTest() {
        PicEditLastAction::Set(nullptr);
        m_previousSteps = PicEditStepFactory::Install(std::make_shared<TestStepFactory>());
        m_previousFactory = ViewerWindowFactory::Install([] { return new EditorViewerWindow(); });
        // Takes the place of the dialog: it notes the step and confirms with true, leaving the
        // step's values as they are. Since it captures the fixture, it must be removed before the
        // list it writes to is destroyed.
        m_previousHook = PicEditTask::SetSettingsHook([this](PicEditTask& step, const PicturePtr&) {
            auto* test = dynamic_cast<TestEditStep*>(&step);
            asked.push_back({step.ClassName(), step.TaskName(), test ? test->Editor : nullptr});
            return true;
        });
        // Both files end up selected, which is why a batch in these tests has two members.
        box.MakeFile(QStringLiteral("pics/a.png"), PictureBytes("PNG"));
        box.MakeFile(QStringLiteral("pics/b.png"), PictureBytes("PNG"));
        viewer = ViewerSelecting(box, QStringLiteral("pics"), {QStringLiteral("a.png"), QStringLiteral("b.png")});
        window = dynamic_cast<EditorViewerWindow*>(viewer->ViewerWindow());
    }
    // Runs while the members still exist, so the hook that points at this fixture is gone before
    // they are. Clearing the last action keeps a step remembered by one test from being repeated
    // in the next.
    ~ViewerBaseWindowPicturesTest() override {
        PicEditTask::SetSettingsHook(std::move(m_previousHook));
        ViewerWindowFactory::Install(std::move(m_previousFactory));
        PicEditStepFactory::Install(std::move(m_previousSteps));
        PicEditLastAction::Set(nullptr);
    }

    // Counts over all the messages recorded so far. A test that checks several commands must
    // either compare with the count taken before or clear the recorder between them.
    int Warnings() const { return messages.CountHolding(QStringLiteral("この操作は取り消しできません")); }
    // The step remembered for the repeat command, or null when none has been kept.
    std::shared_ptr<PicEditTask> Tag() const { return PicEditLastAction::Get(); }

    ViewerSandbox box;
    MessageRecorder messages;
    ViewerInterfacePtr viewer;
    // Borrowed from the viewer, valid only while the viewer still has its window.
    EditorViewerWindow* window = nullptr;
    std::vector<AskedSettings> asked;

private:
    ViewerWindowFactory::Factory m_previousFactory;
    PicEditTask::SettingsHook m_previousHook;
    std::shared_ptr<PicEditStepFactory> m_previousSteps;
    // As a member it is constructed before the constructor body makes the viewer, and destroyed
    // only after the destructor body has run.
    ScopedReset<&Menu::ResetForTesting> m_freshMenus;
};

// A 3 x 2 picture, white but for a red pixel at the top left.
PicturePtr PicturesMarked() {
    // The unequal sides show a quarter turn by the swapped size, and the single marked corner
    // shows the direction. The fill is needed because a new QImage starts with undefined pixels.
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setPixel(0, 0, qRgb(255, 0, 0));
    return Picture::FromQImage(image);
}

// Scans row by row and returns the first pixel that is exactly red, or (-1, -1) if there is none.
// A step that blends neighbouring pixels can lose the exact colour, so this suits only steps that
// move pixels whole.
QPoint PicturesRedAt(const PicturePtr& picture) {
    for (int y = 0; y < picture->Height(); ++y)
        for (int x = 0; x < picture->Width(); ++x)
            if (picture->Image().pixel(x, y) == qRgb(255, 0, 0)) return {x, y};
    return {-1, -1};
}

// Runs the remembered step on the marked picture instead of looking at the files, so the direction
// is checked without waiting for the batch.
TEST_F(ViewerBaseWindowPicturesTest, FixedStepsWarnOnlyAndReflectOrTurnTheWayTheirItemSays) {
    struct Case {
        const char* what;
        bool (ViewerBaseWindow::*handler)();
        QString name;
        QSize size;
        QPoint red;
    };
    // The red pixel starts at (0, 0) in a 3 x 2 picture. The first flip swaps the rows, so y
    // becomes 2 - 1 - 0 = 1; the second swaps the columns, so x becomes 3 - 1 - 0 = 2. A right
    // turn gives 2 x 3 with the pixel at the top right, (1, 0); a left turn puts it at the bottom
    // left, (0, 2).
    const std::vector<Case> cases = {
        // Both kinds of window take the same steps from the factory, named as the repeat item shows them.
        {"MPicRefH", &ViewerBaseWindow::_MPicRefH_Action, QStringLiteral("画像の反転"), {3, 2}, {0, 1}},
        {"MPicRefV", &ViewerBaseWindow::_MPicRefV_Action, QStringLiteral("画像の反転"), {3, 2}, {2, 0}},
        {"MPicTurnR", &ViewerBaseWindow::_MPicTurnR_Action, QStringLiteral("画像の回転"), {2, 3}, {1, 0}},
        {"MPicTurnL", &ViewerBaseWindow::_MPicTurnL_Action, QStringLiteral("画像の回転"), {2, 3}, {0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // New for each case, so the check for one task counts this command's post alone.
        KeptPosts posts;
        // The recorder is not cleared in this loop, so the warning is checked as a rise of one
        // over the count so far.
        const int warnings = Warnings();
        EXPECT_TRUE((window->*c.handler)());
        EXPECT_TRUE(asked.empty()) << "no settings dialog";
        EXPECT_EQ(Warnings(), warnings + 1);
        ASSERT_EQ(posts.tasks.size(), 1u);
        // One member for each selected file, a.png and b.png.
        EXPECT_EQ(std::dynamic_pointer_cast<PicBatchGroup>(posts.tasks.front())->Steps().size(), 2u);
        const std::shared_ptr<PicEditTask> tag = Tag();
        ASSERT_TRUE(tag);
        EXPECT_EQ(tag->TaskName(), c.name);
        const PicturePtr edited = tag->Run(Variant(PicturesMarked())).ObjectAs<Picture>();
        ASSERT_TRUE(edited);
        EXPECT_EQ(QSize(edited->Width(), edited->Height()), c.size);
        EXPECT_EQ(PicturesRedAt(edited), c.red);
    }
}

// The two menu items made here are the first of their kinds, and the commands find them by number,
// counted from 1.
TEST_F(ViewerBaseWindowPicturesTest, SettingStepsAskFirstThenWarn) {
    // The plug-in is the folder that holds the settings file, hence the step from the file to its
    // parent; the folder's path is what the step must receive.
    const FolderItem plugin = box.MakeFile(QStringLiteral("セピア/pluginsetting.ppref")).Parent();
    const FolderItem filter = box.MakeFile(QStringLiteral("輪郭強調"), "3,1,-1,-1,-1,-1,8,-1,-1,-1,-1,0,0.000,");
    (new class MPicPluginItem())->SetPluginFile(plugin);
    (new class MPicFilterItem())->SetFolderItem(filter);
    // The parameter is the path handed to the step, empty for commands that work without a file. A
    // filter item brings its values in its file, so it asks for nothing, yet the overwrite warning
    // still comes.
    struct Case {
        const char* what;
        // A callable instead of a member pointer, because the plug-in and filter commands take an
        // item number while the others take no argument.
        std::function<bool(ViewerBaseWindow&)> run;
        QString className;
        QString parameter;
        bool asks;
    };
    const std::vector<Case> cases = {
        {"rotate", [](ViewerBaseWindow& w) { return w._MPicRotateWithAngle_Action(); }, "TPicEditRotate", "", true},
        {"resize", [](ViewerBaseWindow& w) { return w._MPicResize_Action(); }, "TPicEditResizer", "", true},
        {"colour", [](ViewerBaseWindow& w) { return w._MPicColorHSV_Action(); }, "TPicEditChangeColor", "", true},
        {"custom filter", [](ViewerBaseWindow& w) { return w._MPicFilterEdit_Action(); }, "TPicEditFilter", "", true},
        {"plug-in", [](ViewerBaseWindow& w) { return w._MPicPluginItem_Action(1); }, "TPicEditExecuteImgPlugin",
         plugin.NativePath(), true},
        {"filter item", [](ViewerBaseWindow& w) { return w._MPicFilterItem_Action(1); }, "TPicEditFilter",
         filter.NativePath(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both records are emptied for each case, which lets the checks below expect exactly one
        // request and one warning instead of a difference.
        asked.clear();
        messages.asked.clear();
        KeptPosts posts;
        EXPECT_TRUE(c.run(*window));
        if (c.asks) {
            ASSERT_EQ(asked.size(), 1u);
            EXPECT_EQ(asked.front().className, c.className);
        } else {
            EXPECT_TRUE(asked.empty());
        }
        EXPECT_EQ(Warnings(), 1);
        EXPECT_EQ(posts.tasks.size(), 1u);
        // This cast succeeds only with the tests' own step factory, which the fixture installed;
        // the module's real steps are of other types.
        const auto tag = std::dynamic_pointer_cast<TestEditStep>(Tag());
        ASSERT_TRUE(tag);
        EXPECT_EQ(tag->ClassName(), c.className);
        EXPECT_EQ(tag->Parameter(), c.parameter);
    }
    // Number 2 lies past the single item registered of each kind, so both commands must report
    // that they did not handle it, and nothing may be posted.
    KeptPosts none;
    EXPECT_FALSE(window->_MPicPluginItem_Action(2));
    EXPECT_FALSE(window->_MPicFilterItem_Action(2));
    EXPECT_TRUE(none.tasks.empty());
}

// Starts with nothing remembered, because the fixture's constructor cleared the last action.
TEST_F(ViewerBaseWindowPicturesTest, TheLastStepRepeatsWithoutDialogAndNothingRepeatsBeforeOne) {
    KeptPosts posts;
    EXPECT_FALSE(window->_MPicLastAction_Action());
    EXPECT_TRUE(posts.tasks.empty());
    EXPECT_TRUE(messages.asked.empty());

    ASSERT_TRUE(window->_MPicResize_Action());
    const std::shared_ptr<PicEditTask> first = Tag();
    // Drops the request made by the resize itself, so that one made by the repeat would stand out.
    asked.clear();
    EXPECT_TRUE(window->_MPicLastAction_Action());
    EXPECT_TRUE(asked.empty()) << "the remembered step keeps its settings";
    EXPECT_EQ(posts.tasks.size(), 2u);
    ASSERT_TRUE(Tag());
    // Compares addresses. The test still holds the first step, so its memory cannot be reused and
    // an equal address could only mean the same object.
    EXPECT_NE(Tag(), first) << "a fresh copy is remembered";
    EXPECT_EQ(Tag()->ClassName(), QStringLiteral("TPicEditResizer"));
}

// Goes through all the filter commands with one selection, then removes the selection and tries
// one of them again.
TEST_F(ViewerBaseWindowPicturesTest, CoreImageCommandsNameTheirFilterAndNeedASelection) {
    using Handler = bool (ViewerBaseWindow::*)();
    // The item keeps its old spelling; the filter is the triangle tile.
    const std::vector<std::pair<Handler, const char*>> cases = {
        {&ViewerBaseWindow::_MPicCustomCIHSVAdjust_Action, "ZuCustomCIHSVAdjust"},
        {&ViewerBaseWindow::_MPicCIColorControls_Action, "ZuCIColorControls"},
        {&ViewerBaseWindow::_MPicCIExposureAdjust_Action, "ZuCIExposureAdjust"},
        {&ViewerBaseWindow::_MPicCIGammaAdjust_Action, "ZuCIGammaAdjust"},
        {&ViewerBaseWindow::_MPicCIGaussianBlur_Action, "ZuCIGaussianBlur"},
        {&ViewerBaseWindow::_MPicCIUnsharpMask_Action, "ZuCIUnsharpMask"},
        {&ViewerBaseWindow::_MPicCINoiseReduction_Action, "ZuCINoiseReduction"},
        {&ViewerBaseWindow::_MPicCIMotionBlur_Action, "ZuCIMotionBlur"},
        {&ViewerBaseWindow::_MPicCIZoomBlur_Action, "ZuCIZoomBlur"},
        {&ViewerBaseWindow::_MPicCICrystallize_Action, "ZuCICrystallize"},
        {&ViewerBaseWindow::_MPicCIBloom_Action, "ZuCIBloom"},
        {&ViewerBaseWindow::_MPicCIGloom_Action, "ZuCIGloom"},
        {&ViewerBaseWindow::_MPicCIEdgeWork_Action, "ZuCIEdgeWork"},
        {&ViewerBaseWindow::_MPicCIEdges_Action, "ZuCIEdges"},
        {&ViewerBaseWindow::_MPicCIPixellate_Action, "ZuCIPixellate"},
        {&ViewerBaseWindow::_MPicCIPointillize_Action, "ZuCIPointillize"},
        {&ViewerBaseWindow::_MPicCIKaleidoscope_Action, "ZuCIKaleidoscope"},
        {&ViewerBaseWindow::_MPicCITriangleTitle_Action, "ZuCITriangleTile"},
    };
    // Shared by the whole loop, so the posts add up: 18 commands must leave 18 tasks, and the
    // refused command at the end must leave the number at 18.
    KeptPosts posts;
    for (const auto& [handler, filterClass] : cases) {
        SCOPED_TRACE(filterClass);
        asked.clear();
        EXPECT_TRUE((window->*handler)());
        ASSERT_EQ(asked.size(), 1u) << "always asks";
        EXPECT_EQ(asked.front().className, QStringLiteral("TPicEditCoreImageFilter"));
        // The address is compared, so another view, or none, would fail here.
        EXPECT_EQ(asked.front().editor, &window->editor) << "the dialog previews in the picture view";
        const auto tag = std::dynamic_pointer_cast<TestEditStep>(Tag());
        ASSERT_TRUE(tag);
        EXPECT_EQ(tag->Parameter(), QString::fromLatin1(filterClass));
        // The remembered step belongs to the whole program and can outlive this window; a view
        // pointer kept in it would then point to a destroyed object.
        EXPECT_EQ(tag->Editor, nullptr) << "the remembered copy has no view";
    }
    EXPECT_EQ(posts.tasks.size(), cases.size());

    // Nothing selected: no dialog, no warning, not handled.
    viewer->Folder()->SelectNone();
    // The last case left a request and a warning behind; without clearing them the checks for none
    // would fail.
    asked.clear();
    messages.asked.clear();
    EXPECT_FALSE(window->_MPicCIBloom_Action());
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(messages.asked.empty());
    EXPECT_EQ(posts.tasks.size(), cases.size());
}

// Looks at the batch twice: at its steps before it runs, and at the files and the view's call
// count after it has finished.
TEST_F(ViewerBaseWindowPicturesTest, ABatchFiltersEachFilesOwnPictureNeverTheView) {
    ScopedBackGround background;
    // The batch waits behind a held worker while its steps are looked at (a running group
    // hands its steps on as it goes).
    background.Hold();
    // With true the posted batch also goes on to the background manager, which the wait further
    // down relies on; the kept pointer lets the test inspect it meanwhile.
    KeptPosts posts(true);
    ASSERT_TRUE(window->_MPicCIEdges_Action());
    ASSERT_EQ(posts.tasks.size(), 1u);
    const auto batch = std::dynamic_pointer_cast<PicBatchGroup>(posts.tasks.front());
    ASSERT_TRUE(batch);
    // Checks every file's group, because a view left in just one step would be enough to give that
    // file the wrong picture.
    for (const TaskPtr& member : batch->Steps()) {
        const auto file = std::dynamic_pointer_cast<PicBatchFileGroup>(member);
        ASSERT_TRUE(file);
        // The edit is the second step in a file's group, at index 1.
        const auto step = std::dynamic_pointer_cast<TestEditStep>(file->Steps().at(1));
        ASSERT_TRUE(step);
        EXPECT_EQ(step->Editor, nullptr);
    }
    // Must come after the loop above, since the steps can be inspected only while the batch is
    // held back.
    background.Release();
    ASSERT_TRUE(ScopedBackGround::WaitFor(posts.tasks.front()));
    for (const char* name : {"pics/a.png", "pics/b.png"}) {
        // Read back from disk, so the check covers the saved result as well as the filter.
        const QImage edited(box.Path(QString::fromLatin1(name)));
        ASSERT_EQ(edited.size(), QSize(64, 48)) << name;
        // The file's own red and blue halves, inverted by the tests' filter step.
        EXPECT_EQ(edited.pixel(2, 10), qRgb(255 - 220, 255 - 20, 255 - 20)) << name;
        // Both samples lie well inside their half of the 64 pixel width. At x = 2 the red (220,
        // 20, 20) becomes (35, 235, 235); at x = 61 the blue (20, 20, 220) becomes (235, 235, 35).
        EXPECT_EQ(edited.pixel(61, 10), qRgb(255 - 20, 255 - 20, 255 - 220)) << name;
    }
    // Covers the whole path from the command through the settings request to the saved files, as
    // the counter is never reset.
    EXPECT_EQ(window->editor.calls, 0) << "the batch never reads or writes the view";
}

// With the program's own step factory the rotation command asks the real rotation step for its
// settings and, once they are confirmed, edits every selected file with it: a 30 degree turn
// without growth keeps the size; the kept copy turns the same way.
TEST_F(ViewerBaseWindowPicturesTest, TheRotationCommandPostsTheModulesRotationStep) {
    // Replaces the tests' factory for this test body only; being local, it ends before the
    // fixture's destructor puts the earlier factory back.
    PicEditStepFactory::Scoped program(std::make_shared<PicEditStandardSteps>());
    KeptPosts posts;
    EXPECT_TRUE(window->_MPicRotateWithAngle_Action());
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked.front().className, QStringLiteral("TPicEditRotate"));
    EXPECT_EQ(Warnings(), 1);
    ASSERT_EQ(posts.tasks.size(), 1u);
    // Casting to the module's own class proves that the real step was made, which the class name
    // alone would not, since the tests' steps answer the same names.
    const auto tag = std::dynamic_pointer_cast<TPicEditRotate>(Tag());
    ASSERT_TRUE(tag);
    EXPECT_EQ(tag->TaskName(), QStringLiteral("画像の回転"));
    // The hook confirms without changing anything, so this is the angle the step has when nobody
    // edits it, carried over into the remembered copy.
    EXPECT_EQ(tag->ParamAngle, 30.0);
    const PicturePtr turned = tag->Run(Variant(PicturesMarked())).ObjectAs<Picture>();
    ASSERT_TRUE(turned);
    // Only the size is compared: a 30 degree turn does not map pixels one to one, so the exact red
    // need not survive.
    EXPECT_EQ(QSize(turned->Width(), turned->Height()), QSize(3, 2));
}

// The resize command likewise asks the module's resize step for its settings (its unchanged size,
// as the hook confirms without a window) and keeps a copy that resizes the same way.
TEST_F(ViewerBaseWindowPicturesTest, TheResizeCommandPostsTheModulesResizeStep) {
    PicEditStepFactory::Scoped program(std::make_shared<PicEditStandardSteps>());
    KeptPosts posts;
    EXPECT_TRUE(window->_MPicResize_Action());
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked.front().className, QStringLiteral("TPicEditResizer"));
    EXPECT_EQ(Warnings(), 1);
    ASSERT_EQ(posts.tasks.size(), 1u);
    // As with the rotation, the cast tells the real step from the tests' step of the same class
    // name.
    const auto tag = std::dynamic_pointer_cast<TPicEditResizer>(Tag());
    ASSERT_TRUE(tag);
    EXPECT_EQ(tag->TaskName(), QStringLiteral("リサイズ"));
    const PicturePtr resized = tag->Run(Variant(PicturesMarked())).ObjectAs<Picture>();
    ASSERT_TRUE(resized);
    // With unchanged settings the 3 x 2 picture must stay 3 x 2, whatever size the selected files
    // have.
    EXPECT_EQ(QSize(resized->Width(), resized->Height()), QSize(3, 2));
    // The exact red still at the top left shows that resizing to the same size neither moves nor
    // blends that pixel.
    EXPECT_EQ(PicturesRedAt(resized), QPoint(0, 0));
}

// With the editing module's step factory alone (no plug-in or Core Image steps), every picture
// command that gets no step from it, driven through the viewer's commands, posts nothing and
// leaves every selected file byte for byte with its modification time; a repeat of a step that was
// never kept does nothing either.
TEST_F(ViewerBaseWindowPicturesTest, CommandsThatGetNoStepLeaveEverySelectedFileAsItWas) {
    // The fixture's factory would make every kind of step, so it has to be replaced here. The
    // plug-in item is registered all the same: number 1 exists, and the refusal comes from the
    // factory giving no step.
    PicEditStepFactory::Scoped program(std::make_shared<PicEditStandardSteps>());
    (new class MPicPluginItem())->SetPluginFile(box.MakeFolder(QStringLiteral("plugins/セピア")));
    // What each file looked like before the commands. The time is needed besides the bytes,
    // because saving the same content again would change only the time.
    struct Before {
        QByteArray bytes;
        int64_t modifiedNs;
    };
    std::map<QString, Before> before;
    for (const char* name : {"pics/a.png", "pics/b.png"}) {
        const FolderItem file = box.Item(QString::fromLatin1(name));
        QFile read(file.NativePath());
        ASSERT_TRUE(read.open(QIODevice::ReadOnly));
        // Both values are taken before the first command runs, so they can serve as the reference
        // at the end.
        before[QString::fromLatin1(name)] = {read.readAll(), file.Info()->modifiedNs};
    }
    using Handler = bool (ViewerBaseWindow::*)();
    // These two differ in their arguments, so they are wrapped to a common form; the filter
    // commands below share one signature and need only a member pointer.
    const std::vector<std::pair<const char*, std::function<bool(ViewerBaseWindow&)>>> commands = {
        {"MPicPluginItem", [](ViewerBaseWindow& w) { return w._MPicPluginItem_Action(1); }},
        {"MPicLastAction", [](ViewerBaseWindow& w) { return w._MPicLastAction_Action(); }},
    };
    std::vector<std::pair<const char*, Handler>> coreImage = {
        {"MPicCustomCIHSVAdjust", &ViewerBaseWindow::_MPicCustomCIHSVAdjust_Action},
        {"MPicCIColorControls", &ViewerBaseWindow::_MPicCIColorControls_Action},
        {"MPicCIExposureAdjust", &ViewerBaseWindow::_MPicCIExposureAdjust_Action},
        {"MPicCIGammaAdjust", &ViewerBaseWindow::_MPicCIGammaAdjust_Action},
        {"MPicCIGaussianBlur", &ViewerBaseWindow::_MPicCIGaussianBlur_Action},
        {"MPicCIUnsharpMask", &ViewerBaseWindow::_MPicCIUnsharpMask_Action},
        {"MPicCINoiseReduction", &ViewerBaseWindow::_MPicCINoiseReduction_Action},
        {"MPicCIMotionBlur", &ViewerBaseWindow::_MPicCIMotionBlur_Action},
        {"MPicCIZoomBlur", &ViewerBaseWindow::_MPicCIZoomBlur_Action},
        {"MPicCICrystallize", &ViewerBaseWindow::_MPicCICrystallize_Action},
        {"MPicCIBloom", &ViewerBaseWindow::_MPicCIBloom_Action},
        {"MPicCIGloom", &ViewerBaseWindow::_MPicCIGloom_Action},
        {"MPicCIEdgeWork", &ViewerBaseWindow::_MPicCIEdgeWork_Action},
        {"MPicCIEdges", &ViewerBaseWindow::_MPicCIEdges_Action},
        {"MPicCIPixellate", &ViewerBaseWindow::_MPicCIPixellate_Action},
        {"MPicCIPointillize", &ViewerBaseWindow::_MPicCIPointillize_Action},
        {"MPicCIKaleidoscope", &ViewerBaseWindow::_MPicCIKaleidoscope_Action},
        {"MPicCITriangleTitle", &ViewerBaseWindow::_MPicCITriangleTitle_Action},
    };
    ScopedBackGround background;
    // Passing true lets a wrongly posted task really run, so that damage to a file would show in
    // the comparison at the end.
    KeptPosts posts(true);
    for (const auto& [name, run] : commands) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(run(*window)) << "nothing to post: not handled";
    }
    for (const auto& [name, handler] : coreImage) {
        SCOPED_TRACE(name);
        EXPECT_FALSE((window->*handler)());
    }
    // Checked once after both loops; a single post by any of the commands would remain in the
    // list.
    EXPECT_TRUE(posts.tasks.empty());
    EXPECT_TRUE(asked.empty()) << "no dialog";
    EXPECT_EQ(Warnings(), 0) << "no overwrite warning";
    // The fixture began with nothing remembered, so a step found here could only have been kept by
    // a command that was refused.
    EXPECT_FALSE(Tag()) << "nothing kept for a repeat";
    // Whatever the background manager might still run has run.
    background.Release();
    // The files may be compared only after this wait has succeeded, or a late write could go
    // unnoticed.
    EXPECT_TRUE(background.manager->WaitUntilThreadsEnded(20000));
    for (const auto& [name, was] : before) {
        SCOPED_TRACE(name.toStdString());
        const FolderItem file = box.Item(name);
        QFile read(file.NativePath());
        ASSERT_TRUE(read.open(QIODevice::ReadOnly));
        EXPECT_EQ(read.readAll(), was.bytes);
        // Catches a file that was written again with identical content, which the comparison of
        // bytes lets through.
        EXPECT_EQ(file.Info()->modifiedNs, was.modifiedNs);
    }
}

}  // namespace
