// The editing-step base: what a step's run receives, the failure of a raising step, the settings
// question with and without a handler, the preview and its icon, and copies through the archive.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "framework/Exceptions.h"
#include "framework/Hook.h"
#include "framework/MenuItem.h"
#include "framework/Picture.h"
#include "picedit/NOTAttachParam.h"
#include "picedit/PicEditClasses.h"
#include "picedit/PicEditTask.h"
#include "picedit/TCopyPicture.h"
#include "picedit/TOpenImage.h"
#include "picedit/PicEditFlip.h"
#include "picedit/PicEditStandardSteps.h"
#include "picedit/TPicEditChangeColor.h"
#include "picedit/TPicEditFilter.h"
#include "picedit/TPicEditReflect.h"
#include "picedit/TPicEditResizer.h"
#include "picedit/TPicEditRotate.h"
#include "picedit/TPicEditTurn.h"
#include "picedit/TSavePicture.h"
#include "support/SaveAsScript.h"
#include "settings/ArchiveService.h"
#include "settings/DictionaryServices.h"
#include "tasks/TaskGroup.h"

namespace {

// A step with one parameter of each kind the archive carries, that records what its run received
// and does what the test tells it.
class ProbeStep : public PicEditTask {
public:
    ProbeStep() { SetTaskName(QStringLiteral("試験")); }
    QString ClassName() const override { return QStringLiteral("ProbeStep"); }

    int32_t ParamCount = 7;
    double ParamAngle = 1.5;
    QString ParamText = QStringLiteral("既定");

    std::function<PicturePtr(const PicturePtr&)> onRun;
    std::function<bool(const PicturePtr&)> onSettings;  // empty: the step does not handle it
    std::vector<PicturePtr> received;
    int runs = 0;

    void ShowPreview(const PicturePtr& preview) { SetPreviewOfResult(preview); }

protected:
    PicturePtr RunPicEditTask(const PicturePtr& input) override {
        ++runs;
        received.push_back(input);
        return onRun ? onRun(input) : input;
    }
    bool SettingRequested(const PicturePtr& picture) override {
        return onSettings ? onSettings(picture) : PicEditTask::SettingRequested(picture);
    }
    DictionaryPtr ArchiveTask() override {
        DictionaryPtr dict = NewDictionary();
        dict->SetValue(Variant(MarkerKey(ClassName())), Variant(true));
        dict->SetValue(Variant("ParamCount"), Variant(ParamCount));
        dict->SetValue(Variant("ParamAngle"), Variant(ParamAngle));
        dict->SetValue(Variant("ParamText"), Variant(ParamText));
        return dict;
    }
    void InitTaskWithArchive(const DictionaryPtr& dict) override {
        if (!HasMarker(dict, ClassName())) return;
        ParamCount = dict->Lookup(Variant("ParamCount"), Variant(ParamCount)).Int32Value();
        ParamAngle = dict->Lookup(Variant("ParamAngle"), Variant(ParamAngle)).DoubleValue();
        ParamText = dict->Lookup(Variant("ParamText"), Variant(ParamText)).StringValue();
    }
    bool HandlesInitTaskWithArchive() const override { return true; }
};

PicturePtr FilledPicture(int width, int height, QColor colour) {
    PicturePtr picture = Picture::New(width, height);
    picture->Image().fill(colour);
    return picture;
}

class PicEditTaskTest : public ::testing::Test {
protected:
    PicEditTaskTest() {
        PicEditClasses::RegisterArchiveClasses();
        ArchiveService::RegisterClass(QStringLiteral("ProbeStep"),
                                      {{0, [](const std::vector<Variant>&) -> std::shared_ptr<Object> {
                                            return std::make_shared<ProbeStep>();
                                        }}});
    }
    ~PicEditTaskTest() override { ArchiveService::UnregisterClass(QStringLiteral("ProbeStep")); }
};

// Only a picture reaches the step as its input; anything else arrives as no picture, and no
// code is set by that alone.
TEST_F(PicEditTaskTest, TheRunReceivesThePictureTheValueHoldsAndNothingElse) {
    const PicturePtr picture = FilledPicture(4, 3, Qt::red);
    struct Case {
        const char* what;
        Variant value;
        PicturePtr expected;
    };
    const std::vector<Case> cases = {
        {"a picture", Variant(picture), picture},
        {"none", Variant(), nullptr},
        {"a number", Variant(int32_t(5)), nullptr},
        {"a text", Variant(QStringLiteral("/tmp/a.jpg")), nullptr},
        {"another object", Variant(NewDictionary()), nullptr},
    };
    for (const Case& c : cases) {
        auto step = std::make_shared<ProbeStep>();
        const Variant result = step->Run(c.value);
        ASSERT_EQ(step->received.size(), 1u) << c.what;
        EXPECT_EQ(step->received.front(), c.expected) << c.what;
        EXPECT_EQ(result.ObjectAs<Picture>(), c.expected) << c.what << ": the step's answer is the result";
        EXPECT_EQ(step->ResultOfTask().ObjectAs<Picture>(), c.expected) << c.what;
        EXPECT_EQ(step->ErrorCode(), 0) << c.what;
        EXPECT_FALSE(step->HasError()) << c.what;
    }
}

// A step that raises ends with 10000 and no result, whatever it raised; a group running it stops
// there and takes the code over.
TEST_F(PicEditTaskTest, AStepThatRaisesEndsWithTheExceptionCodeAndStopsItsGroup) {
    const std::vector<std::pair<const char*, std::function<PicturePtr(const PicturePtr&)>>> throwers = {
        {"a framework exception", [](const PicturePtr&) -> PicturePtr { throw NilObjectException(QStringLiteral("nil")); }},
        {"a standard exception", [](const PicturePtr&) -> PicturePtr { throw std::runtime_error("broken"); }},
        {"anything", [](const PicturePtr&) -> PicturePtr { throw 42; }},
    };
    for (const auto& [what, thrower] : throwers) {
        auto failing = std::make_shared<ProbeStep>();
        failing->onRun = thrower;
        const Variant result = failing->Run(Variant(FilledPicture(2, 2, Qt::blue)));
        EXPECT_TRUE(result.IsNull()) << what;
        EXPECT_TRUE(failing->ResultOfTask().IsNull()) << what;
        EXPECT_EQ(failing->ErrorCode(), int32_t(Task::ErrException)) << what;
        EXPECT_TRUE(failing->HasError()) << what;
        EXPECT_TRUE(failing->IsFinished()) << what;
    }

    auto group = std::make_shared<TaskGroup>();
    auto first = std::make_shared<ProbeStep>();
    first->onRun = [](const PicturePtr&) -> PicturePtr { throw std::runtime_error("broken"); };
    auto second = std::make_shared<ProbeStep>();
    group->AddTaskToGroup(first);
    group->AddTaskToGroup(second);
    group->Run(Variant(FilledPicture(2, 2, Qt::blue)));
    EXPECT_EQ(group->ErrorCode(), int32_t(Task::ErrException));
    EXPECT_TRUE(group->HasError());
    EXPECT_EQ(second->runs, 0) << "the step after the failing one does not run";
}

// The settings question: the step's own answer, false for a step without a handler, the tests'
// hook over both; the picture reaches the handler.
TEST_F(PicEditTaskTest, OpenSettingWindowAnswersTheHandlerOrFalseWithoutOne) {
    const PicturePtr picture = FilledPicture(3, 3, Qt::green);
    auto silent = std::make_shared<ProbeStep>();
    EXPECT_FALSE(silent->OpenSettingWindow(picture)) << "no handler: cancelled";

    for (const bool answer : {true, false}) {
        auto asking = std::make_shared<ProbeStep>();
        PicturePtr shown;
        asking->onSettings = [&](const PicturePtr& p) {
            shown = p;
            return answer;
        };
        EXPECT_EQ(asking->OpenSettingWindow(picture), answer);
        EXPECT_EQ(shown, picture);
    }

    // Steps without dialogs answer OK at once; the base itself has no handler.
    EXPECT_TRUE(std::make_shared<TPicEditReflect>(true, false)->OpenSettingWindow(picture));
    EXPECT_TRUE(std::make_shared<TPicEditTurn>(true)->OpenSettingWindow(picture));
    EXPECT_FALSE(std::make_shared<PicEditTask>()->OpenSettingWindow(picture));
    {
        SaveAsScript cancel;  // the save step's place dialog, cancelled: the step keeps its place
        EXPECT_FALSE(std::make_shared<TSavePicture>()->OpenSettingWindow(picture));
        EXPECT_EQ(cancel.Requests().size(), 1u);
    }

    // The hook answers in place of every step while set, and gives the previous one back.
    int hooked = 0;
    {
        ScopedHook<&PicEditTask::SetSettingsHook> scoped([&](PicEditTask&, const PicturePtr&) {
            ++hooked;
            return false;
        });
        EXPECT_FALSE(std::make_shared<TPicEditTurn>(true)->OpenSettingWindow(picture));
        EXPECT_EQ(hooked, 1);
    }
    EXPECT_TRUE(std::make_shared<TPicEditTurn>(true)->OpenSettingWindow(picture));
}

// The icon is the preview fitted into 32 by 32 (never enlarged); without a preview each call
// makes a new blank one.
TEST_F(PicEditTaskTest, ThePreviewGivesTheIconAndDroppingItGivesBlankIcons) {
    auto step = std::make_shared<ProbeStep>();
    EXPECT_EQ(step->GetPreviewOfResult(), nullptr);
    const PicturePtr blankA = step->GetIcon();
    const PicturePtr blankB = step->GetIcon();
    ASSERT_TRUE(blankA && blankB);
    EXPECT_NE(blankA, blankB) << "made anew at each call";
    EXPECT_EQ(blankA->Width(), 32);
    EXPECT_EQ(blankA->Height(), 32);

    const PicturePtr preview = FilledPicture(64, 16, Qt::red);
    step->ShowPreview(preview);
    EXPECT_EQ(step->GetPreviewOfResult(), preview);
    const PicturePtr icon = step->GetIcon();
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon, step->GetIcon()) << "one icon while the preview stays";
    EXPECT_EQ(icon->Width(), 32);
    EXPECT_EQ(icon->Height(), 32);
    EXPECT_EQ(QColor(icon->Image().pixel(16, 16)), QColor(Qt::red)) << "the preview is drawn in the icon";

    step->ShowPreview(nullptr);
    EXPECT_EQ(step->GetPreviewOfResult(), nullptr);
    EXPECT_NE(step->GetIcon(), icon);
    EXPECT_EQ(QColor(step->GetIcon()->Image().pixel(16, 16)), QColor(Qt::white));
}

// A copy carries the parameters its archive holds, as a new object of the class; the preview
// and icon stay with the original. A dictionary without the step's marker changes nothing.
TEST_F(PicEditTaskTest, ACopyCarriesTheParametersButNotThePreview) {
    auto step = std::make_shared<ProbeStep>();
    step->ParamCount = -3;
    step->ParamAngle = 0.25;
    step->ParamText = QStringLiteral("回転 45°");
    step->ShowPreview(FilledPicture(8, 8, Qt::blue));

    const auto copy = std::dynamic_pointer_cast<ProbeStep>(step->Copy());
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, step);
    EXPECT_EQ(copy->ParamCount, -3);
    EXPECT_DOUBLE_EQ(copy->ParamAngle, 0.25);
    EXPECT_EQ(copy->ParamText, QStringLiteral("回転 45°"));
    EXPECT_EQ(copy->GetPreviewOfResult(), nullptr);
    EXPECT_EQ(QColor(copy->GetIcon()->Image().pixel(16, 16)), QColor(Qt::white));

    // The archive text itself round-trips into a fresh step.
    auto restored = std::make_shared<ProbeStep>();
    restored->InitWithArchive(step->Archive());
    EXPECT_EQ(restored->ParamCount, -3);
    EXPECT_EQ(restored->ParamText, QStringLiteral("回転 45°"));

    // Another class's marker (or none) leaves the defaults.
    for (const QString& marker : {QStringLiteral("Class:TPicEditTurn"), QStringLiteral("ParamCount")}) {
        DictionaryPtr foreign = NewDictionary();
        foreign->SetValue(Variant(marker), Variant(true));
        foreign->SetValue(Variant("ParamCount"), Variant(int32_t(99)));
        auto untouched = std::make_shared<ProbeStep>();
        untouched->InitWithArchive(DictionaryServices::Dictionary_Description(foreign));
        EXPECT_EQ(untouched->ParamCount, 7) << marker.toStdString();
        EXPECT_EQ(untouched->ParamText, QStringLiteral("既定")) << marker.toStdString();
    }
    // The marker key matches without regard to letter case.
    DictionaryPtr lower = NewDictionary();
    lower->SetValue(Variant(QStringLiteral("class:probestep")), Variant(true));
    lower->SetValue(Variant("ParamCount"), Variant(int32_t(11)));
    auto matched = std::make_shared<ProbeStep>();
    matched->InitWithArchive(DictionaryServices::Dictionary_Description(lower));
    EXPECT_EQ(matched->ParamCount, 11);
}

// Every step and chain task of the module copies as its own class with its parameters, and only
// the steps that make their own picture carry the NOTAttachParam mark.
TEST_F(PicEditTaskTest, TheModulesStepsCopyAsTheirClassAndCarryTheirMark) {
    struct Case {
        TaskPtr task;
        bool notAttach;
        std::function<void(const TaskPtr&)> check;
    };
    const FolderItem file(QStringLiteral("/tmp/tavra-missing/写真.jpg"));
    const std::vector<Case> cases = {
        {std::make_shared<TPicEditReflect>(true, false), true,
         [](const TaskPtr& t) {
             auto r = std::dynamic_pointer_cast<TPicEditReflect>(t);
             EXPECT_TRUE(r->ParamH);
             EXPECT_FALSE(r->ParamV);
             EXPECT_EQ(r->TaskName(), QStringLiteral("画像の反転"));
         }},
        {std::make_shared<PicEditFlip>(), true,
         [](const TaskPtr& t) { EXPECT_TRUE(std::dynamic_pointer_cast<PicEditFlip>(t)->ParamV); }},
        {std::make_shared<TPicEditTurn>(false), true,
         [](const TaskPtr& t) { EXPECT_EQ(std::dynamic_pointer_cast<TPicEditTurn>(t)->ParamDirection, 1); }},
        {std::make_shared<TPicEditRotate>(nullptr, -12.5, true, Color(1, 2, 3)), true,
         [](const TaskPtr& t) {
             auto r = std::dynamic_pointer_cast<TPicEditRotate>(t);
             EXPECT_EQ(r->ParamAngle, -12.5);
             EXPECT_TRUE(r->ParamShouldResizeCanvas);
             EXPECT_EQ(r->ParamBGColor, Color(1, 2, 3));
         }},
        {std::make_shared<TSavePicture>(nullptr, file, GraphicsExporter::GetQTGraphicsExporter(QStringLiteral("PNGf"))), false,
         [&](const TaskPtr& t) {
             auto s = std::dynamic_pointer_cast<TSavePicture>(t);
             EXPECT_EQ(s->Destination(), file);
             ASSERT_TRUE(s->Exporter());
             EXPECT_EQ(s->Exporter()->MacType(), QStringLiteral("PNGf"));
         }},
        {std::make_shared<TOpenImage>(file), false,
         [&](const TaskPtr& t) { EXPECT_EQ(std::dynamic_pointer_cast<TOpenImage>(t)->File(), file); }},
        {std::make_shared<TCopyPicture>(), false,
         [](const TaskPtr& t) { EXPECT_EQ(t->TaskName(), QStringLiteral("画像の複製")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.task->ClassName().toStdString());
        EXPECT_EQ(dynamic_cast<const NOTAttachParam*>(c.task.get()) != nullptr, c.notAttach);
        const TaskPtr copy = c.task->Copy();
        ASSERT_TRUE(copy);
        EXPECT_NE(copy, c.task);
        EXPECT_EQ(copy->ClassName(), c.task->ClassName());
        EXPECT_EQ(dynamic_cast<const NOTAttachParam*>(copy.get()) != nullptr, c.notAttach);
        c.check(copy);
    }
}

// The module's step factory makes the flip, the quarter turn, the rotation, the resize, the colour
// change and the filter, named as the picture menu's repeat item shows them, and no step of
// another kind.
TEST_F(PicEditTaskTest, TheModulesFactoryMakesTheFlipTheQuarterTurnTheRotationTheResizeTheColourChangeAndTheFilterOnly) {
    PicEditStandardSteps factory;
    const auto reflect = std::dynamic_pointer_cast<TPicEditReflect>(factory.MakeReflect(false, true));
    ASSERT_TRUE(reflect);
    EXPECT_FALSE(reflect->ParamH);
    EXPECT_TRUE(reflect->ParamV);
    EXPECT_EQ(reflect->TaskName(), QStringLiteral("画像の反転"));
    const auto turn = std::dynamic_pointer_cast<TPicEditTurn>(factory.MakeTurn(true));
    ASSERT_TRUE(turn);
    EXPECT_EQ(turn->TaskName(), QStringLiteral("画像の回転"));
    EXPECT_TRUE(turn->Copy()) << "the step classes are known to the archive";

    const auto rotate = std::dynamic_pointer_cast<TPicEditRotate>(factory.MakeRotate());
    ASSERT_TRUE(rotate);
    EXPECT_EQ(rotate->TaskName(), QStringLiteral("画像の回転"));
    const auto resize = std::dynamic_pointer_cast<TPicEditResizer>(factory.MakeResizer());
    ASSERT_TRUE(resize);
    EXPECT_EQ(resize->TaskName(), QStringLiteral("リサイズ"));
    EXPECT_TRUE(resize->Copy()) << "the resize step is known to the archive";
    const auto colour = std::dynamic_pointer_cast<TPicEditChangeColor>(factory.MakeChangeColor());
    ASSERT_TRUE(colour);
    EXPECT_EQ(colour->TaskName(), QStringLiteral("色調の変更"));
    EXPECT_EQ(colour->S(), 1.0) << "neutral until its settings are set";
    EXPECT_TRUE(colour->Copy()) << "the colour step is known to the archive";
    const auto custom = std::dynamic_pointer_cast<TPicEditFilter>(factory.MakeFilter(nullptr));
    ASSERT_TRUE(custom) << "no member: the custom filter window's step";
    EXPECT_EQ(custom->TaskName(), QStringLiteral("フィルタの適用"));
    MenuItem plain;
    EXPECT_FALSE(factory.MakeFilter(&plain)) << "an item that holds no filter makes no step";
    EXPECT_FALSE(factory.MakeExecuteImgPlugin(nullptr)) << "the plug-in kind is not this module's";
    EXPECT_FALSE(factory.MakeCoreImageStep(QStringLiteral("ZuCIGaussianBlur"), nullptr));
}

// The reflection makes its own picture (no copy is put before it), so the picture it was given
// (the undo stack's state) must come out as it went in.
TEST_F(PicEditTaskTest, StepsWithoutACopyLeaveTheirInputAsItWas) {
    QImage left(4, 2, QImage::Format_ARGB32);
    left.fill(Qt::white);
    left.setPixel(0, 0, qRgb(255, 0, 0));
    for (const TaskPtr& step : std::vector<TaskPtr>{std::make_shared<TPicEditReflect>(true, true), std::make_shared<PicEditFlip>(),
                                                    std::make_shared<TPicEditTurn>(true),
                                                    std::make_shared<TPicEditRotate>(nullptr, 90.0, true, Color())}) {
        SCOPED_TRACE(step->ClassName().toStdString());
        const PicturePtr input = Picture::FromQImage(left);
        const PicturePtr output = step->Run(Variant(input)).ObjectAs<Picture>();
        ASSERT_TRUE(output);
        EXPECT_NE(output, input);
        EXPECT_EQ(input->Image(), left) << "the input is unchanged";
        EXPECT_NE(output->Image(), left) << "the output is edited";
    }
}

}  // namespace
