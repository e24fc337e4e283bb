// Plug-in steps on the workers of two pictures' own managers while the main thread previews the
// same plug-in: every run draws on its own picture only.
#include "PluginTestSupport.h"

#include <QSlider>
#include <QTest>

#include "scripting/TPicEditExecuteImgPlugin.h"
#include "support/QtWaits.h"
#include "tasks/TaskMng.h"

namespace {

// Runs two confirmed steps of one plug-in on two task managers while the main thread keeps
// changing a slider in a third, separate settings window. The script writes Level + Width, so each
// result identifies both the settings and the picture it was made from. Settings are confirmed
// first on the main thread, then the runs are posted, and the pictures are read only after both
// runs have been counted as done.
class PluginThreadsTest : public PluginTest {};

TEST_F(PluginThreadsTest, StepsOnTwoManagersWhileTheMainThreadPreviews) {
    const FolderItem doc = MakePlugin(QStringLiteral("threads"),
                                      {"ScriptFile=[script.zus]", "HasSetting=[True]", "Item(0)=[Level]", "Level.Type=[Slider]",
                                       "Level.Caption=[L]", "Level.Value=[10]", "Level.Maximum=[255]"},
                                      QStringLiteral("script.zus"),
                                      "Dim X, Y, i As Integer\nFor i = 1 To 5\nFor Y = 0 To Height - 1\nFor X = 0 To Width - 1\n"
                                      "Rof(X, Y) = Level + Width\nNext\nNext\nNext");
    std::shared_ptr<TPicEditExecuteImgPlugin> steps[2];
    const int levels[2] = {20, 60};
    for (int k = 0; k < 2; ++k) {
        steps[k] = std::make_shared<TPicEditExecuteImgPlugin>(nullptr, std::make_shared<GraphicsPlugin>(doc));
        // k is captured by value, so every window gets the level of its own step; setting item
        // numbers start at 1.
        drive = [&, k](TSGraphicsPluginWindow& w) {
            w.Item_Slider(1)->setValue(levels[k]);
            w.PushButton1()->click();
        };
        ASSERT_TRUE(steps[k]->OpenSettingWindow(Filled(5, 5, 0)));
    }
    // The widths differ, so a mix-up shows: the expected reds are 20 + 101 = 121 and 60 + 37 = 97,
    // both within 255.
    const PicturePtr pictures[2] = {Filled(101, 60, 0), Filled(37, 90, 0)};
    std::shared_ptr<TaskMng> managers[2] = {TaskMng::Create(1, 5), TaskMng::Create(1, 5)};
    std::atomic<int> done{0};
    PicturePtr results[2];
    for (int k = 0; k < 2; ++k) {
        // Wraps the step so that its result can be kept. The result is stored before the counter
        // goes up, so a main thread that sees 2 also sees both pictures.
        struct Runner : Task {
            std::shared_ptr<Task> step;
            PicturePtr input;
            PicturePtr* out;
            std::atomic<int>* done;
            Variant RunTask(const Variant&) override {
                *out = step->Run(Variant(input)).ObjectAs<Picture>();
                done->fetch_add(1);
                return Variant();
            }
        };
        auto runner = std::make_shared<Runner>();
        runner->step = steps[k];
        runner->input = pictures[k];
        runner->out = &results[k];
        runner->done = &done;
        managers[k]->AddTask(runner);
    }
    // The main thread previews meanwhile, on its own copies.
    TSGraphicsPluginWindow w;
    w.CreateElement_Slider(QStringLiteral("Level"), QStringLiteral("L"), 1, 0, 255);
    w.InitWithScript(GraphicsPlugin(doc).Source(), QStringLiteral("t"), QString(), Filled(50, 50, qRgb(0, 0, 0)), FolderItem());
    // Starts at 2 because the slider was created at 1, and Qt reports a value only when it
    // changes.
    for (int v = 2; v < 12; ++v) w.Item_Slider(1)->setValue(v);
    QTRY_COMPARE_WITH_TIMEOUT(done.load(), 2, 30000);
    managers[0].reset();
    managers[1].reset();
    for (int k = 0; k < 2; ++k) {
        ASSERT_EQ(results[k], pictures[k]);
        EXPECT_EQ(steps[k]->ErrorCode(), 0);
        const int expected = levels[k] + pictures[k]->Width();
        EXPECT_EQ(qRed(pictures[k]->Image().pixel(0, 0)), expected) << k;
        // The last pixel is checked as well as the first, to show that the loops covered the whole
        // picture.
        EXPECT_EQ(qRed(pictures[k]->Image().pixel(pictures[k]->Width() - 1, pictures[k]->Height() - 1)), expected) << k;
    }
    // The last slider value is 11, so 211 means that the script saw a Width of 200 and not the 50
    // of the picture passed in. The picture in Preview must stay undrawn.
    EXPECT_EQ(qRed(w.Canvas1()->Backdrop()->Image().pixel(0, 0)), 11 + 200);
    EXPECT_EQ(qRed(w.Preview->Image().pixel(0, 0)), 0);
}

}  // namespace
