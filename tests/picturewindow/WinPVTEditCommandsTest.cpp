// The picture window's editing commands through a real window: flips and quarter turns posted to
// the selected tab and kept for the repeat command, repeats posting fresh copies, dialogs that
// cancel posting nothing, commands the step factory makes nothing for, Core Image filters within
// the selection, undo and redo marking the picture edited only when the history moved, and crop
// on a free and on a locked stack; the edited mark in the title at once after a crop, gone after
// an undo back to what the file holds; the tab (name and icon) and the title after each edit,
// save and undo; the guides on the cropped picture.
#include <QColor>
#include <QDir>
#include <QPainter>
#include <QImage>
#include <QLinearGradient>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "WinPVTFixture.h"
#include "controls/ImgViewerStatus.h"
#include "commands/PicEditStepFactory.h"
#include "framework/Hook.h"
#include "framework/InputState.h"
#include "picedit/WinFilterCustom.h"
#include "picedit/WinPicEdit_HSV.h"
#include "picedit/WinPicEdit_Resizer.h"
#include "picedit/WinPicEdit_Turn.h"
#include "support/TestEditSteps.h"
#include "picturewindow/PVTTabDrawer.h"
#include "picturewindow/WinPVTCommands.h"

namespace {

using Coodinates::sRect;
using EditCommand = bool (*)(WinPVT&);

// Every pixel its own colour: red = x, green = y.
QImage EditGradient(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.setPixel(x, y, qRgb(x * 10, y * 10, 77));
    return image;
}

// Reference turns and flips, pixel by pixel.
QImage EditTurnedClockwise(const QImage& in) {
    QImage out(in.height(), in.width(), QImage::Format_ARGB32);
    for (int y = 0; y < in.height(); ++y)
        for (int x = 0; x < in.width(); ++x) out.setPixel(in.height() - 1 - y, x, in.pixel(x, y));
    return out;
}
QImage EditTurnedCounterClockwise(const QImage& in) {
    QImage out(in.height(), in.width(), QImage::Format_ARGB32);
    for (int y = 0; y < in.height(); ++y)
        for (int x = 0; x < in.width(); ++x) out.setPixel(y, in.width() - 1 - x, in.pixel(x, y));
    return out;
}
QImage EditMirrored(const QImage& in, bool rows, bool columns) { return in.mirrored(columns, rows); }

bool EditSamePixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if ((a.pixel(x, y) & 0xffffff) != (b.pixel(x, y) & 0xffffff)) return false;
    return true;
}

// The window's picture under build/screens/ with its title drawn above it as a title bar shows
// it (the offscreen windows have no frame of their own).
void ShootWithTitle(WinPVT& w, const char* name) {
    QCoreApplication::processEvents();
    const QImage client = w.grab().toImage();
    ASSERT_FALSE(client.isNull());
    const int bar = 26;
    QImage shot(client.width(), client.height() + bar, QImage::Format_RGB32);
    shot.fill(QColor(214, 214, 214));
    QPainter painter(&shot);
    painter.setPen(Qt::black);
    painter.drawText(QRect(0, 0, shot.width(), bar), Qt::AlignCenter,
                     w.WindowTitle() + QStringLiteral(" — タヴラ"));
    painter.drawImage(0, bar, client);
    painter.end();
    const QString screens = QStringLiteral(TAVRA_SCREENS_DIR);
    QDir().mkpath(screens);
    EXPECT_TRUE(shot.save(screens + QLatin1Char('/') + QString::fromLatin1(name)));
}

void EditSetSelection(WinPVT& w, const sRect& selection) {
    const std::shared_ptr<ImgViewerStatus> status = w.ImgView()->Status();
    status->SelectionRect = selection;
    w.ImgView()->SetStatus(status);
    ASSERT_EQ(w.ImgView()->Selection(), selection);
}

class WinPVTEditCommandsTest : public WinPVTFixture {};

// ---- Flips and quarter turns.

struct EditGeometryCase {
    const char* name;
    EditCommand command;
    int width, height;
    std::function<QImage(const QImage&)> expected;
    const char* caption;
};

class WinPVTGeometryTest : public WinPVTEditCommandsTest, public ::testing::WithParamInterface<EditGeometryCase> {};

TEST_P(WinPVTGeometryTest, TheStepReachesTheSelectedPictureAndIsKeptForRepeat) {
    const EditGeometryCase c = GetParam();
    WinPVT& w = NewWindow();
    const QImage original = EditGradient(c.width, c.height);
    const PVTItemPtr other = AddPlain(w, 5, 5);
    const PVTItemPtr item = AddImage(w, original);
    ASSERT_EQ(w.CrItem(), item);
    const uint64_t otherEdits = other->EditGeneration();

    EXPECT_FALSE(c.command(w)) << "a posted step answers false";
    Drain(item);
    EXPECT_TRUE(EditSamePixels(Current(item), c.expected(original)));
    EXPECT_TRUE(item->IsEditted());
    EXPECT_FALSE(other->IsEditted()) << "only the selected tab is edited";
    EXPECT_EQ(other->EditGeneration(), otherEdits);
    ASSERT_TRUE(PicEditLastAction::Get());
    EXPECT_EQ(PicEditLastAction::Caption(), QString::fromUtf8(c.caption));
    // The view shows the edited picture once the chain put it back.
    ASSERT_TRUE(w.ImgView()->Image());
    EXPECT_TRUE(EditSamePixels(w.ImgView()->Image()->Image(), c.expected(original)));
}

INSTANTIATE_TEST_SUITE_P(
    Steps, WinPVTGeometryTest,
    ::testing::Values(
        EditGeometryCase{"MirrorSwapsTwoPixels", &WinPVTCommands::_MPicRefV_Action, 2, 1,
                     [](const QImage& i) { return EditMirrored(i, false, true); }, "画像の反転"},
        EditGeometryCase{"UpsideDown", &WinPVTCommands::_MPicRefH_Action, 3, 2,
                     [](const QImage& i) { return EditMirrored(i, true, false); }, "画像の反転"},
        EditGeometryCase{"TurnClockwise", &WinPVTCommands::_MPicTurnR_Action, 3, 2, EditTurnedClockwise, "画像の回転"},
        EditGeometryCase{"TurnCounterClockwise", &WinPVTCommands::_MPicTurnL_Action, 3, 2, EditTurnedCounterClockwise,
                     "画像の回転"}),
    [](const ::testing::TestParamInfo<EditGeometryCase>& info) { return std::string(info.param.name); });

TEST_F(WinPVTEditCommandsTest, MirroringTwoByOneSwapsItsPixels) {
    WinPVT& w = NewWindow();
    QImage two(2, 1, QImage::Format_ARGB32);
    two.setPixel(0, 0, qRgb(255, 0, 0));
    two.setPixel(1, 0, qRgb(0, 0, 255));
    const PVTItemPtr item = AddImage(w, two);
    EXPECT_FALSE(WinPVTCommands::_MPicRefV_Action(w));
    Drain(item);
    const QImage now = Current(item);
    ASSERT_EQ(now.size(), QSize(2, 1));
    EXPECT_EQ(QColor(now.pixel(0, 0)), QColor(0, 0, 255));
    EXPECT_EQ(QColor(now.pixel(1, 0)), QColor(255, 0, 0));
}

TEST_F(WinPVTEditCommandsTest, AQuarterTurnThenOneRepeatMakesAHalfTurnFromFreshCopies) {
    WinPVT& w = NewWindow();
    const QImage original = EditGradient(3, 2);
    const PVTItemPtr item = AddImage(w, original);

    EXPECT_FALSE(WinPVTCommands::_MPicTurnL_Action(w));
    Drain(item);
    EXPECT_EQ(Current(item).size(), QSize(2, 3));
    EXPECT_EQ(PicEditLastAction::Caption(), QStringLiteral("画像の回転"));
    const std::shared_ptr<PicEditTask> kept = PicEditLastAction::Get();

    EXPECT_FALSE(WinPVTCommands::_MPicLastAction_Action(w));
    Drain(item);
    EXPECT_TRUE(EditSamePixels(Current(item), original.mirrored(true, true))) << "two quarter turns are a half turn";
    EXPECT_EQ(PicEditLastAction::Get(), kept) << "the repeat keeps the kept step";
    EXPECT_EQ(PicEditLastAction::Caption(), QStringLiteral("画像の回転"));
    EXPECT_FALSE(kept->IsFinished()) << "the kept step itself never runs";

    // Repeats post fresh copies: a cancel that reached the kept object does not carry over.
    kept->ReqCancel();
    EXPECT_FALSE(WinPVTCommands::_MPicLastAction_Action(w));
    EXPECT_FALSE(WinPVTCommands::_MPicLastAction_Action(w));
    Drain(item);
    EXPECT_TRUE(EditSamePixels(Current(item), original)) << "four quarter turns give the picture back";
}

// ---- Cancelled and unanswered settings, and commands without a step.

TEST_F(WinPVTEditCommandsTest, ACancelledDialogPostsNothingAndKeepsTheKeptStep) {
    WinPVT& w = NewWindow();
    const PVTItemPtr item = AddImage(w, EditGradient(3, 2));
    ASSERT_FALSE(WinPVTCommands::_MPicRefV_Action(w));
    Drain(item);
    const std::shared_ptr<PicEditTask> kept = PicEditLastAction::Get();
    const int32_t index = item->PictureStack()->CurrentIndex();
    const uint64_t edits = item->EditGeneration();

    const auto previous = PicEditStepFactory::Install(std::make_shared<TestStepFactory>());
    int asked = 0;
    PicEditTask::SetSettingsHook([&](PicEditTask& step, const PicturePtr& picture) {
        ++asked;
        EXPECT_EQ(step.ClassName(), QStringLiteral("TPicEditRotate"));
        EXPECT_TRUE(picture) << "the dialog previews the item's picture";
        return false;
    });
    EXPECT_TRUE(WinPVTCommands::_MPicRotateWithAngle_Action(w));
    Drain(item);
    PicEditStepFactory::Install(previous);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(item->PictureStack()->CurrentIndex(), index);
    EXPECT_EQ(item->EditGeneration(), edits) << "nothing was posted";
    EXPECT_EQ(PicEditLastAction::Get(), kept);
    EXPECT_EQ(PicEditLastAction::Caption(), QStringLiteral("画像の反転"));
}

TEST_F(WinPVTEditCommandsTest, CommandsWithoutAStepOrWithoutATabEndHandledAndChangeNothing) {
    WinPVT& w = NewWindow();
    // No tab: every step and Core Image command ends with true, undo and redo with false.
    const struct {
        EditCommand command;
        bool result;
    } empty[] = {
        {&WinPVTCommands::_MPicRefV_Action, true},       {&WinPVTCommands::_MPicTurnR_Action, true},
        {&WinPVTCommands::_MPicClop_Action, true},       {&WinPVTCommands::_EditUndo_Action, false},
        {&WinPVTCommands::_EditRedo_Action, false},      {&WinPVTCommands::_MPicCIBloom_Action, true},
        {&WinPVTCommands::_MPicResize_Action, true},     {&WinPVTCommands::_MPicLastAction_Action, false},
    };
    for (const auto& c : empty) EXPECT_EQ(c.command(w), c.result);
    EXPECT_FALSE(PicEditLastAction::Get());
    PicEditLastAction::Set(std::dynamic_pointer_cast<PicEditTask>(PicEditStepFactory::Current()->MakeTurn(true)));
    EXPECT_TRUE(WinPVTCommands::_MPicLastAction_Action(w)) << "a kept step without a tab";

    // The standard factory makes the rotation, resize, colour and custom filter steps; their
    // settings windows are closed without OK: each settings request answers false and nothing is
    // posted.
    ScopedHook<&WinPicEdit_Turn::SetModalRunnerForTesting> turn([](WinPicEdit_Turn& window) { window.close(); });
    ScopedHook<&WinPicEdit_Resizer::SetModalRunnerForTesting> resize([](WinPicEdit_Resizer& window) { window.close(); });
    ScopedHook<&WinPicEdit_HSV::SetModalRunnerForTesting> colour([](WinPicEdit_HSV& window) { window.close(); });
    ScopedHook<&WinFilterCustom::SetModalRunnerForTesting> filter([](WinFilterCustom& window) { window.close(); });
    const PVTItemPtr item = AddImage(w, EditGradient(3, 2));
    const uint64_t edits = item->EditGeneration();
    for (EditCommand command : {&WinPVTCommands::_MPicRotateWithAngle_Action, &WinPVTCommands::_MPicResize_Action,
                            &WinPVTCommands::_MPicColorHSV_Action, &WinPVTCommands::_MPicFilterEdit_Action})
        EXPECT_TRUE(command(w));
    EXPECT_TRUE(WinPVTCommands::_MPicFilterItem_Action(w, 0)) << "the template member holds no filter";
    EXPECT_TRUE(WinPVTCommands::_MPicPluginItem_Action(w, 0)) << "the template member holds no plug-in";
    Drain(item);
    EXPECT_EQ(item->EditGeneration(), edits);
    EXPECT_FALSE(item->IsEditted());
    EXPECT_EQ(PicEditLastAction::Caption(), QStringLiteral("画像の回転"));
}

// ---- Core Image filters.

struct EditAreaCase {
    const char* name;
    sRect selection;
    QRect changed;  // the part that is filtered (inverted by the tests' filter step)
};

class WinPVTCoreImageTest : public WinPVTEditCommandsTest, public ::testing::WithParamInterface<EditAreaCase> {};

TEST_P(WinPVTCoreImageTest, TheFilterChangesTheSelectionCapturedWhenPosted) {
    const EditAreaCase c = GetParam();
    WinPVT& w = NewWindow();
    const QImage original = EditGradient(6, 5);
    const PVTItemPtr item = AddImage(w, original);
    EditSetSelection(w, c.selection);
    PicEditStepFactory::Scoped steps(std::make_shared<TestStepFactory>());

    EXPECT_TRUE(WinPVTCommands::_MPicCIGaussianBlur_Action(w)) << "Core Image commands always answer true";
    // The selection changes after posting: the step works on what was selected then.
    EditSetSelection(w, sRect{0, 0, 1, 1});
    Drain(item);
    const QImage now = Current(item);
    ASSERT_EQ(now.size(), original.size());
    for (int y = 0; y < now.height(); ++y)
        for (int x = 0; x < now.width(); ++x) {
            const QRgb before = original.pixel(x, y) & 0xffffff;
            const QRgb expected = c.changed.contains(x, y) ? (~before & 0xffffff) : before;
            ASSERT_EQ(now.pixel(x, y) & 0xffffff, expected) << x << "," << y;
        }
    EXPECT_EQ(PicEditLastAction::Caption(), QStringLiteral("フィルタ：ぼかし"));
    const auto kept = std::dynamic_pointer_cast<TestEditStep>(PicEditLastAction::Get());
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->Parameter(), QStringLiteral("ZuCIGaussianBlur"));
    EXPECT_EQ(kept->Editor, nullptr) << "the kept copy holds no view";
}

INSTANTIATE_TEST_SUITE_P(Areas, WinPVTCoreImageTest,
                         ::testing::Values(EditAreaCase{"NoSelection", sRect{}, QRect(0, 0, 6, 5)},
                                           EditAreaCase{"WholePicture", sRect{0, 0, 6, 5}, QRect(0, 0, 6, 5)},
                                           EditAreaCase{"Part", sRect{1, 2, 3, 2}, QRect(1, 2, 3, 2)}),
                         [](const ::testing::TestParamInfo<EditAreaCase>& info) { return std::string(info.param.name); });

TEST_F(WinPVTEditCommandsTest, ACancelledFilterDialogPostsNothing) {
    WinPVT& w = NewWindow();
    const PVTItemPtr item = AddImage(w, EditGradient(3, 2));
    PicEditStepFactory::Scoped steps(std::make_shared<TestStepFactory>());
    PicEditTask::SetSettingsHook([](PicEditTask&, const PicturePtr&) { return false; });
    EXPECT_TRUE(WinPVTCommands::_MPicCIEdges_Action(w));
    Drain(item);
    EXPECT_FALSE(item->IsEditted());
    EXPECT_FALSE(PicEditLastAction::Get());
}

// ---- Undo, redo and crop.

TEST_F(WinPVTEditCommandsTest, CropCutsTheSelectionAndUndoBringsTheWholePictureBack) {
    WinPVT& w = NewWindow();
    const QImage original = EditGradient(100, 100);
    const PVTItemPtr item = AddImage(w, original);
    EditSetSelection(w, sRect{10, 20, 30, 40});

    EXPECT_FALSE(WinPVTCommands::_MPicClop_Action(w));
    const QImage cropped = Current(item);
    ASSERT_EQ(cropped.size(), QSize(30, 40));
    EXPECT_TRUE(EditSamePixels(cropped, original.copy(10, 20, 30, 40)));
    EXPECT_TRUE(item->IsEditted());
    ASSERT_TRUE(w.ImgView()->Image());
    EXPECT_EQ(w.ImgView()->Image()->Image().size(), QSize(30, 40));
    EXPECT_EQ(w.ImgView()->Selection().Width, 0) << "the view drops its selection";

    EXPECT_FALSE(WinPVTCommands::_EditUndo_Action(w));
    EXPECT_TRUE(EditSamePixels(Current(item), original));
    EXPECT_EQ(w.ImgView()->Image()->Image().size(), QSize(100, 100));
    EXPECT_FALSE(WinPVTCommands::_EditRedo_Action(w));
    EXPECT_EQ(w.ImgView()->Image()->Image().size(), QSize(30, 40));
}

TEST_F(WinPVTEditCommandsTest, CropChangesNothingOnALockedStackOrWithoutASelection) {
    WinPVT& w = NewWindow();
    const PVTItemPtr item = AddImage(w, EditGradient(20, 10));
    const StackablePicturePtr stack = item->PictureStack();
    ASSERT_TRUE(stack);

    EditSetSelection(w, sRect{2, 2, 0, 5});
    EXPECT_TRUE(WinPVTCommands::_MPicClop_Action(w)) << "a selection 0 pixels wide";

    EditSetSelection(w, sRect{2, 2, 5, 5});
    const int32_t key = stack->Lock();
    ASSERT_NE(key, 0);
    EXPECT_TRUE(WinPVTCommands::_MPicClop_Action(w));
    EXPECT_EQ(stack->CurrentIndex(), 0);
    EXPECT_EQ(Current(item).size(), QSize(20, 10));
    EXPECT_EQ(w.ImgView()->Image()->Image().size(), QSize(20, 10)) << "the view shows what the stack holds";
    EXPECT_FALSE(item->IsEditted());
    stack->UnLock(key);
}

TEST_F(WinPVTEditCommandsTest, UndoAndRedoMarkThePictureEditedOnlyWhenTheHistoryMoved) {
    WinPVT& w = NewWindow();
    const PVTItemPtr item = AddImage(w, EditGradient(4, 4));
    EXPECT_FALSE(WinPVTCommands::_EditUndo_Action(w)) << "at the oldest state";
    EXPECT_FALSE(WinPVTCommands::_EditRedo_Action(w)) << "at the newest state";
    EXPECT_FALSE(item->IsEditted());

    const StackablePicturePtr stack = item->PictureStack();
    stack->Save();
    stack->ChangePicture(Picture::FromQImage(EditGradient(2, 2)));
    // Back at the state the file holds: no edit to save.
    EXPECT_FALSE(WinPVTCommands::_EditUndo_Action(w));
    EXPECT_FALSE(item->IsEditted());
    EXPECT_EQ(stack->CurrentIndex(), 0);
    EXPECT_EQ(w.ImgView()->Image()->Image().size(), QSize(4, 4));
    EXPECT_FALSE(WinPVTCommands::_EditRedo_Action(w));
    EXPECT_TRUE(item->IsEditted());
    EXPECT_FALSE(WinPVTCommands::_EditUndo_Action(w));

    // While an edit holds the stack, the refused redo still shows what the stack holds.
    const int32_t key = stack->Lock();
    EXPECT_FALSE(WinPVTCommands::_EditRedo_Action(w));
    EXPECT_EQ(stack->CurrentIndex(), 0);
    EXPECT_EQ(w.ImgView()->Image()->Image().size(), QSize(4, 4));
    stack->UnLock(key);
}

// The tab and the title show "*" as soon as a crop is made; an undo back to what the file holds
// (the picture read from it, later the one saved to it) takes the mark away, a redo brings it back.
TEST_F(WinPVTEditCommandsTest, TheEditedMarkFollowsWhatTheFileHoldsAtOnce) {
    WinPVT& w = NewWindow();
    const PVTItemPtr item = AddImage(w, EditGradient(100, 100));
    const QString name = item->DisplayName();
    auto marked = [&w, &name] { return w.WindowTitle().startsWith(name + QLatin1Char('*')); };
    ASSERT_TRUE(w.WindowTitle().startsWith(name)) << w.WindowTitle().toStdString();
    EXPECT_FALSE(marked());

    EditSetSelection(w, sRect{10, 20, 30, 40});
    EXPECT_FALSE(WinPVTCommands::_MPicClop_Action(w));
    EXPECT_TRUE(item->IsEditted());
    EXPECT_TRUE(marked()) << "right after the crop: " << w.WindowTitle().toStdString();
    EXPECT_TRUE(item->Name().endsWith(QLatin1Char('*')));
    EXPECT_FALSE(item->DisplayName().contains(QLatin1Char('*')));

    EXPECT_FALSE(WinPVTCommands::_EditUndo_Action(w));
    EXPECT_FALSE(item->IsEditted());
    EXPECT_FALSE(marked()) << w.WindowTitle().toStdString();
    EXPECT_FALSE(WinPVTCommands::_EditRedo_Action(w));
    EXPECT_TRUE(item->IsEditted());
    EXPECT_TRUE(marked()) << w.WindowTitle().toStdString();

    // Saved: the cropped picture is what the file holds now, and the whole one is an edit.
    EXPECT_TRUE(WinPVTCommands::_FileSaveSeve_Action(w));
    Drain(item);
    EXPECT_FALSE(item->IsEditted());
    EXPECT_FALSE(marked()) << w.WindowTitle().toStdString();
    EXPECT_FALSE(WinPVTCommands::_EditUndo_Action(w));
    EXPECT_TRUE(item->IsEditted());
    EXPECT_TRUE(marked()) << w.WindowTitle().toStdString();
    EXPECT_FALSE(WinPVTCommands::_EditRedo_Action(w));
    EXPECT_FALSE(item->IsEditted());
    EXPECT_FALSE(marked()) << w.WindowTitle().toStdString();
}

// After every edit, and after undoing past a save, the tab and the title follow at once: the name
// carries "*" exactly while something is not saved, the title gives the picture's size, and the
// tab the strip paints is the one drawn afresh from the item (its name and its icon).
struct EditMarkStep {
    EditCommand command;
    bool edited;
};
struct EditMarkCase {
    const char* name;
    std::vector<EditMarkStep> steps;
};

class WinPVTEditMarkTest : public WinPVTEditCommandsTest, public ::testing::WithParamInterface<EditMarkCase> {};

TEST_P(WinPVTEditMarkTest, TheTabAndTheTitleFollowEachStep) {
    WinPVT& w = NewWindow();
    const PVTItemPtr item = AddImage(w, EditGradient(6, 4));
    int index = 0;
    for (const EditMarkStep& step : GetParam().steps) {
        ++index;
        step.command(w);
        Drain(item);
        Settle();
        EXPECT_EQ(item->IsEditted(), step.edited) << "step " << index;
        EXPECT_EQ(item->Name(), item->DisplayName() + (step.edited ? QStringLiteral("*") : QString())) << "step " << index;
        const QImage shown = Current(item);
        const QString size = QString::number(shown.width()) + QLatin1Char('*') + QString::number(shown.height()) +
                             QStringLiteral("px");
        EXPECT_EQ(w.WindowTitle(), item->Name() + QLatin1Char('@') + size) << "step " << index;
        const PicturePtr painted = w.Panel1()->TabDrawer().Draw(item, true);
        const PicturePtr fresh = PVTTabDrawer().Draw(item, true);
        ASSERT_TRUE(painted && fresh) << "step " << index;
        EXPECT_TRUE(painted->Image() == fresh->Image()) << "step " << index << ": the strip paints an old tab";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Steps, WinPVTEditMarkTest,
    ::testing::Values(
        EditMarkCase{"FlipKeepingTheSize", {{&WinPVTCommands::_MPicRefV_Action, true}}},
        EditMarkCase{"TurnChangingTheSize", {{&WinPVTCommands::_MPicTurnR_Action, true}}},
        EditMarkCase{"EditAfterASave",
                     {{&WinPVTCommands::_MPicRefH_Action, true},
                      {&WinPVTCommands::_FileSaveSeve_Action, false},
                      {&WinPVTCommands::_MPicRefV_Action, true}}},
        EditMarkCase{"UndoPastTheSave",
                     {{&WinPVTCommands::_MPicTurnR_Action, true},
                      {&WinPVTCommands::_MPicRefV_Action, true},
                      {&WinPVTCommands::_EditUndo_Action, true},
                      {&WinPVTCommands::_FileSaveSeve_Action, false},
                      {&WinPVTCommands::_EditUndo_Action, true},
                      {&WinPVTCommands::_EditRedo_Action, false}}}),
    [](const ::testing::TestParamInfo<EditMarkCase>& info) { return std::string(info.param.name); });

// After a crop the guides and their coordinates stand on the new picture: where the pointer is
// over it while they follow the pointer, nowhere otherwise (never where the old picture was).
TEST_F(WinPVTEditCommandsTest, AfterACropTheGuidesStandOnTheNewPicture) {
    ScopedFakeInputState pointer;
    for (const bool following : {false, true}) {
        SCOPED_TRACE(following ? "guides follow the pointer" : "guides only at the selection's edges");
        WinPVT& w = NewWindow();
        w.resize(700, 600);
        const PVTItemPtr item = AddImage(w, EditGradient(200, 200));
        KiriImgViewEdit* view = w.ImgView();
        view->SetShowGuideAlways(following);
        view->SetScale(1.0);
        view->SetScrollX(0);
        view->SetScrollY(0);
        EditSetSelection(w, sRect{120, 130, 60, 50});
        // The pointer on the selection's right edge: the guides mark it in the old picture.
        const QPoint edge = QPoint(view->ToViewRect(sRect{180, 150, 0, 0}).Left, view->ToViewRect(sRect{180, 150, 0, 0}).Top);
        pointer.SetPointerPosition(view->mapToGlobal(edge));
        view->Event_MouseMove(edge.x(), edge.y());
        ASSERT_EQ(view->GuideX, 180);

        EXPECT_FALSE(WinPVTCommands::_MPicClop_Action(w));
        ASSERT_EQ(view->Image()->Width(), 60);
        if (!following) {
            EXPECT_EQ(view->GuideX, -1);
            EXPECT_EQ(view->GuideY, -1);
        } else {
            // The same point of the view, in the new picture's pixels.
            const sRect under = view->ToSourceRect(sRect{edge.x(), edge.y(), 0, 0});
            EXPECT_EQ(view->GuideX, under.Left);
            EXPECT_EQ(view->GuideY, under.Top);
            EXPECT_LT(view->GuideX, 120) << "not where the old picture's edge was";
            // For the screen picture: the pointer over the cropped picture, the guides with it.
            const sRect inside = view->ToViewRect(sRect{20, 15, 0, 0});
            pointer.SetPointerPosition(view->mapToGlobal(QPoint(inside.Left, inside.Top)));
            view->Event_MouseMove(inside.Left, inside.Top);
            const sRect at = view->ToSourceRect(sRect{inside.Left, inside.Top, 0, 0});
            EXPECT_EQ(view->GuideX, at.Left);
            EXPECT_EQ(view->GuideY, at.Top);
            EXPECT_TRUE(at.Left >= 0 && at.Left < 60 && at.Top >= 0 && at.Top < 50) << "on the cropped picture";
        }
        Drain(item);
    }

    // The screen picture: a photo-like picture cropped, shown fitted, the pointer over it.
    WinPVT& w = NewWindow();
    w.resize(720, 580);
    QImage scene(1200, 900, QImage::Format_ARGB32);
    {
        QPainter painter(&scene);
        QLinearGradient sky(0, 0, 0, 900);
        sky.setColorAt(0, QColor(70, 120, 200));
        sky.setColorAt(1, QColor(240, 170, 90));
        painter.fillRect(scene.rect(), sky);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(250, 230, 120));
        painter.drawEllipse(QPoint(760, 420), 120, 120);
        painter.setBrush(QColor(40, 70, 60));
        painter.drawRect(0, 640, 1200, 260);
    }
    const PVTItemPtr item = AddImage(w, scene);
    KiriImgViewEdit* view = w.ImgView();
    view->SetShowGuideAlways(true);
    EditSetSelection(w, sRect{460, 220, 600, 450});
    EXPECT_FALSE(WinPVTCommands::_MPicClop_Action(w));
    view->SetScalAuto(1.0);
    w.UpdateImgView(true);
    const sRect over = view->ToViewRect(sRect{300, 200, 0, 0});
    pointer.SetPointerPosition(view->mapToGlobal(QPoint(over.Left, over.Top)));
    view->Event_MouseMove(over.Left, over.Top);
    const sRect at = view->ToSourceRect(sRect{over.Left, over.Top, 0, 0});
    EXPECT_EQ(view->GuideX, at.Left);
    EXPECT_EQ(view->GuideY, at.Top);
    EXPECT_TRUE(w.WindowTitle().startsWith(item->DisplayName() + QLatin1Char('*'))) << w.WindowTitle().toStdString();
    ShootWithTitle(w, "picture_window_after_crop.png");
    Drain(item);
}

}  // namespace
