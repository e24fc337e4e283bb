// The folder window's picture commands: which step each builds, whether it asks for settings
// before the overwrite warning, the repeat of the last step, and the Core Image filters, whose
// picture view serves only their dialog's preview while every file is filtered from itself.
#include <QMenu>

#include <functional>
#include <vector>

#include "panels/KiriImgEditor.h"
#include "framework/MenuItem.h"
#include "viewers/Menu.h"
#include "viewers/MenuAccessors.h"
#include "viewers/MPicMenuItems.h"
#include "viewers/PicBatchFileGroup.h"
#include "viewers/PicBatchGroup.h"
#include "picedit/standins/PicEditStandInStep.h"
#include "picedit/standins/TPicEditCoreImageFilter.h"
#include "ViewerOFIBatchSupport.h"

using namespace ofitest;

namespace {

// A picture view that counts every call: the batch must never use it.
class CountingEditor : public KiriImgEditor {
public:
    int calls = 0;
    PicturePtr GetPreviewOut() override { return ++calls, nullptr; }
    PicturePtr GetPreviewSource() override { return ++calls, nullptr; }
    void OnPreviewUpdate() override { ++calls; }
    void OnImageUpdate(const PicturePtr&) override { ++calls; }
    PicturePtr GetImage() override { return ++calls, nullptr; }
    Coodinates::sRect GetSelectionRect() override { return ++calls, Coodinates::sRect{}; }
    void OnPreviewEnd() override { ++calls; }
};

// A recording window that shows a single picture (it answers a picture view).
class EditorViewerWindow : public RecordingViewerWindow {
public:
    CountingEditor editor;

protected:
    KiriImgEditor* Event_RequestViewEditor() override { return &editor; }
};

struct AskedSettings {
    QString className;
    QString name;
    KiriImgEditor* editor = nullptr;
};

class ViewerBaseWindowPicturesTest : public ::testing::Test {
protected:
    ViewerBaseWindowPicturesTest() {
        Menu::ResetForTesting();
        MenuAccessors::SetLastActionStep(nullptr);
        m_previousFactory = ViewerWindowFactory::Install([] { return new EditorViewerWindow(); });
        m_previousHook = PicEditTask::SetSettingsHook([this](PicEditTask& step, const PicturePtr&) {
            auto* filter = dynamic_cast<TPicEditCoreImageFilter*>(&step);
            asked.push_back({step.ClassName(), step.TaskName(), filter ? filter->Editor() : nullptr});
            return true;
        });
        box.MakeFile(QStringLiteral("pics/a.png"), PictureBytes("PNG"));
        box.MakeFile(QStringLiteral("pics/b.png"), PictureBytes("PNG"));
        viewer = ViewerSelecting(box, QStringLiteral("pics"), {QStringLiteral("a.png"), QStringLiteral("b.png")});
        window = dynamic_cast<EditorViewerWindow*>(viewer->ViewerWindow());
    }
    ~ViewerBaseWindowPicturesTest() override {
        PicEditTask::SetSettingsHook(std::move(m_previousHook));
        ViewerWindowFactory::Install(std::move(m_previousFactory));
        MenuAccessors::SetLastActionStep(nullptr);
        Menu::ResetForTesting();
    }

    int Warnings() const { return messages.CountHolding(QStringLiteral("この操作は取り消しできません")); }
    std::shared_ptr<PicEditTask> Tag() const {
        return std::dynamic_pointer_cast<PicEditTask>(MenuAccessors::LastActionStep());
    }

    ViewerSandbox box;
    MessageRecorder messages;
    ViewerInterfacePtr viewer;
    EditorViewerWindow* window = nullptr;
    std::vector<AskedSettings> asked;

private:
    ViewerWindowFactory::Factory m_previousFactory;
    PicEditTask::SettingsHook m_previousHook;
};

// A 3 x 2 picture, white but for a red pixel at the top left.
PicturePtr PicturesMarked() {
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setPixel(0, 0, qRgb(255, 0, 0));
    return Picture::FromQImage(image);
}

QPoint PicturesRedAt(const PicturePtr& picture) {
    for (int y = 0; y < picture->Height(); ++y)
        for (int x = 0; x < picture->Width(); ++x)
            if (picture->Image().pixel(x, y) == qRgb(255, 0, 0)) return {x, y};
    return {-1, -1};
}

TEST_F(ViewerBaseWindowPicturesTest, FixedStepsWarnOnlyAndReflectOrTurnTheWayTheirItemSays) {
    struct Case {
        const char* what;
        bool (ViewerBaseWindow::*handler)();
        QString name;
        QSize size;
        QPoint red;
    };
    const std::vector<Case> cases = {
        {"MPicRefH", &ViewerBaseWindow::_MPicRefH_Action, QStringLiteral("上下反転"), {3, 2}, {0, 1}},
        {"MPicRefV", &ViewerBaseWindow::_MPicRefV_Action, QStringLiteral("左右反転"), {3, 2}, {2, 0}},
        {"MPicTurnR", &ViewerBaseWindow::_MPicTurnR_Action, QStringLiteral("時計回りに回転"), {2, 3}, {1, 0}},
        {"MPicTurnL", &ViewerBaseWindow::_MPicTurnL_Action, QStringLiteral("反時計回りに回転"), {2, 3}, {0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KeptPosts posts;
        const int warnings = Warnings();
        EXPECT_TRUE((window->*c.handler)());
        EXPECT_TRUE(asked.empty()) << "no settings dialog";
        EXPECT_EQ(Warnings(), warnings + 1);
        ASSERT_EQ(posts.tasks.size(), 1u);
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

TEST_F(ViewerBaseWindowPicturesTest, SettingStepsAskFirstThenWarn) {
    (new class MPicPluginItem())->setText(QStringLiteral("セピア"));
    (new class MPicFilterItem())->setText(QStringLiteral("輪郭強調"));
    struct Case {
        const char* what;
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
         "セピア", true},
        {"filter item", [](ViewerBaseWindow& w) { return w._MPicFilterItem_Action(1); }, "TPicEditFilter", "輪郭強調",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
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
        const auto tag = std::dynamic_pointer_cast<PicEditStandInStep>(MenuAccessors::LastActionStep());
        ASSERT_TRUE(tag);
        EXPECT_EQ(tag->ClassName(), c.className);
        EXPECT_EQ(tag->Parameter(), c.parameter);
    }
    KeptPosts none;
    EXPECT_FALSE(window->_MPicPluginItem_Action(2));
    EXPECT_FALSE(window->_MPicFilterItem_Action(2));
    EXPECT_TRUE(none.tasks.empty());
}

TEST_F(ViewerBaseWindowPicturesTest, TheLastStepRepeatsWithoutDialogAndNothingRepeatsBeforeOne) {
    KeptPosts posts;
    EXPECT_FALSE(window->_MPicLastAction_Action());
    EXPECT_TRUE(posts.tasks.empty());
    EXPECT_TRUE(messages.asked.empty());

    ASSERT_TRUE(window->_MPicResize_Action());
    const std::shared_ptr<PicEditTask> first = Tag();
    asked.clear();
    EXPECT_TRUE(window->_MPicLastAction_Action());
    EXPECT_TRUE(asked.empty()) << "the remembered step keeps its settings";
    EXPECT_EQ(posts.tasks.size(), 2u);
    ASSERT_TRUE(Tag());
    EXPECT_NE(Tag(), first) << "a fresh copy is remembered";
    EXPECT_EQ(Tag()->ClassName(), QStringLiteral("TPicEditResizer"));
}

TEST_F(ViewerBaseWindowPicturesTest, CoreImageCommandsNameTheirFilterAndNeedASelection) {
    using Handler = bool (ViewerBaseWindow::*)();
    const std::vector<std::pair<Handler, const char*>> cases = {
        {&ViewerBaseWindow::_MPicCustomCIHSVAdjust_Action, "色の調整"},
        {&ViewerBaseWindow::_MPicCIColorControls_Action, "色調整"},
        {&ViewerBaseWindow::_MPicCIExposureAdjust_Action, "露出"},
        {&ViewerBaseWindow::_MPicCIGammaAdjust_Action, "ガンマ調整"},
        {&ViewerBaseWindow::_MPicCIGaussianBlur_Action, "ぼかし"},
        {&ViewerBaseWindow::_MPicCIUnsharpMask_Action, "シャープ"},
        {&ViewerBaseWindow::_MPicCINoiseReduction_Action, "ノイズ低減"},
        {&ViewerBaseWindow::_MPicCIMotionBlur_Action, "モーションブラー"},
        {&ViewerBaseWindow::_MPicCIZoomBlur_Action, "ズームブラー"},
        {&ViewerBaseWindow::_MPicCICrystallize_Action, "水晶"},
        {&ViewerBaseWindow::_MPicCIBloom_Action, "光彩"},
        {&ViewerBaseWindow::_MPicCIGloom_Action, "暗影"},
        {&ViewerBaseWindow::_MPicCIEdgeWork_Action, "エッジワーク"},
        {&ViewerBaseWindow::_MPicCIEdges_Action, "エッジ"},
        {&ViewerBaseWindow::_MPicCIPixellate_Action, "モザイク"},
        {&ViewerBaseWindow::_MPicCIPointillize_Action, "点描"},
        {&ViewerBaseWindow::_MPicCIKaleidoscope_Action, "万華鏡"},
        {&ViewerBaseWindow::_MPicCITriangleTitle_Action, "三角タイル"},
    };
    KeptPosts posts;
    for (const auto& [handler, display] : cases) {
        const QString name = QStringLiteral("フィルタ：") + QString::fromUtf8(display);
        SCOPED_TRACE(name.toStdString());
        asked.clear();
        EXPECT_TRUE((window->*handler)());
        ASSERT_EQ(asked.size(), 1u) << "always asks";
        EXPECT_EQ(asked.front().name, name);
        EXPECT_EQ(asked.front().editor, &window->editor) << "the dialog previews in the picture view";
        const auto tag = std::dynamic_pointer_cast<TPicEditCoreImageFilter>(Tag());
        ASSERT_TRUE(tag);
        EXPECT_EQ(tag->TaskName(), name);
        EXPECT_EQ(tag->Editor(), nullptr) << "the remembered copy has no view";
    }
    EXPECT_EQ(posts.tasks.size(), cases.size());

    // Nothing selected: no dialog, no warning, not handled.
    viewer->Folder()->SelectNone();
    asked.clear();
    messages.asked.clear();
    EXPECT_FALSE(window->_MPicCIBloom_Action());
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(messages.asked.empty());
    EXPECT_EQ(posts.tasks.size(), cases.size());
}

TEST_F(ViewerBaseWindowPicturesTest, ABatchFiltersEachFilesOwnPictureNeverTheView) {
    ScopedBackGround background;
    // The batch waits behind a held worker while its steps are looked at (a running group
    // hands its steps on as it goes).
    background.Hold();
    KeptPosts posts(true);
    ASSERT_TRUE(window->_MPicCIEdges_Action());
    ASSERT_EQ(posts.tasks.size(), 1u);
    const auto batch = std::dynamic_pointer_cast<PicBatchGroup>(posts.tasks.front());
    ASSERT_TRUE(batch);
    for (const TaskPtr& member : batch->Steps()) {
        const auto file = std::dynamic_pointer_cast<PicBatchFileGroup>(member);
        ASSERT_TRUE(file);
        const auto step = std::dynamic_pointer_cast<TPicEditCoreImageFilter>(file->Steps().at(1));
        ASSERT_TRUE(step);
        EXPECT_EQ(step->Editor(), nullptr);
    }
    background.Release();
    ASSERT_TRUE(ScopedBackGround::WaitFor(posts.tasks.front()));
    for (const char* name : {"pics/a.png", "pics/b.png"}) {
        const QImage edited(box.Path(QString::fromLatin1(name)));
        ASSERT_EQ(edited.size(), QSize(64, 48)) << name;
        // The file's own red and blue halves, inverted by the stand-in filter.
        EXPECT_EQ(edited.pixel(2, 10), qRgb(255 - 220, 255 - 20, 255 - 20)) << name;
        EXPECT_EQ(edited.pixel(61, 10), qRgb(255 - 20, 255 - 20, 255 - 220)) << name;
    }
    EXPECT_EQ(window->editor.calls, 0) << "the batch never reads or writes the view";
}

}  // namespace
