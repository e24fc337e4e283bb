// The Core Image editing step: the area it filters, ParamP, copies and archives, and the settings
// request with and without an editing view.
#include <QDir>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <thread>

#include "CoreImageTestSupport.h"
#include "coreimage/PointVector.h"
#include "coreimage/TPicEditCoreImageFilter.h"
#include "coreimage/ZuCIFilterApplier.h"
#include "coreimage/ZuCIFilters.h"
#include "coreimage/ZuCoreImageSteps.h"
#include "coreimage/dialogs/CIFilterDialogs.h"
#include "coreimage/dialogs/WinCIFilterPreview.h"
#include "dialogs/DialogDriver.h"
#include "framework/Variant.h"
#include "settings/DictionaryServices.h"
#include "support/LogRows.h"

namespace {

// Gives the tests direct access to the step's run, archive and restore methods, so a picture or a
// dictionary can be handed over without going through Task::Run. The constructors are inherited,
// so each form of the step can be built as a Probe.
class Probe : public TPicEditCoreImageFilter {
public:
    using TPicEditCoreImageFilter::TPicEditCoreImageFilter;
    PicturePtr Run(const PicturePtr& input) { return RunPicEditTask(input); }
    DictionaryPtr Archived() { return ArchiveTask(); }
    void Restore(const DictionaryPtr& d) { InitTaskWithArchive(d); }
};

// Registers the classes here, so a test that takes its filter from this helper can archive and
// restore a step without a Register call of its own.
std::shared_ptr<ZuCIExposureAdjust> Brighter() {
    CoreImageTest::Register();
    auto f = std::make_shared<ZuCIExposureAdjust>();
    f->inputEV(1);
    return f;
}

// Brings pictures to one pixel format, so that pixel values can be compared whatever format each
// image came in.
QImage Argb(const PicturePtr& p) { return p->Image().convertToFormat(QImage::Format_ARGB32); }

// paramR goes in through the step's constructor and editArea through SetEditArea before the run.
// The expected rectangle is in picture pixels.
struct AreaCase {
    const char* name;
    Coodinates::sRect paramR;
    Coodinates::sRect editArea;
    QRect filtered;  // empty: the source object itself comes back
};

class TPicEditCoreImageFilterAreaTest : public ::testing::TestWithParam<AreaCase> {};

TEST_P(TPicEditCoreImageFilterAreaTest, FiltersTheAreaClippedToThePicture) {
    const AreaCase& c = GetParam();
    const PicturePtr source = CoreImageTest::Fixture(96, 64);
    // QImage shares its pixels between plain copies, so a deep copy is taken; otherwise drawing
    // into the source could change both sides of the later comparison.
    const QImage before = source->Image().copy();
    const auto filter = Brighter();
    // A pointwise filter: a pixel of the area comes out as it does from the whole picture.
    ZuCIFilterApplier whole(source, filter);
    const QImage all = Argb(whole.ExecuteFilter(nullptr, true));

    Probe step(nullptr, filter, c.paramR, nullptr);
    step.SetEditArea(c.editArea);
    const PicturePtr result = step.Run(source);
    ASSERT_TRUE(result);
    EXPECT_EQ(source->Image(), before);  // never drawn into
    if (c.filtered.isEmpty()) {
        // Compares the pointers: with nothing to filter the step hands on its input and makes no
        // equal copy.
        EXPECT_EQ(result, source);
        return;
    }
    EXPECT_NE(result, source);
    ASSERT_EQ(result->Image().size(), source->Image().size());
    const QImage got = Argb(result), src = Argb(source);
    int wrong = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 96; ++x) {
            const QRgb want = c.filtered.contains(x, y) ? all.pixel(x, y) : src.pixel(x, y);
            // Mismatches are counted, so a broken area gives one failure with a number and not up
            // to 6144 separate ones.
            wrong += got.pixel(x, y) != want;
        }
    EXPECT_EQ(wrong, 0);
}

// An area without width or height gives way to the captured edit area, and without that to the
// whole picture. An area that has a size is clipped: {80, 50, 40, 40} would end at 120, 90 and is
// cut at 96, 64, which leaves 16 x 14; {-10, -5, 30, 20} ends at 20, 15 and loses what lies before
// 0, 0. If clipping leaves nothing, there is no fallback to the whole picture.
INSTANTIATE_TEST_SUITE_P(
    All, TPicEditCoreImageFilterAreaTest,
    ::testing::Values(AreaCase{"Empty", {0, 0, 0, 0}, {}, QRect(0, 0, 96, 64)},
                      AreaCase{"NoHeight", {10, 10, 30, 0}, {}, QRect(0, 0, 96, 64)},
                      AreaCase{"Full", {0, 0, 96, 64}, {}, QRect(0, 0, 96, 64)},
                      AreaCase{"Partial", {10, 8, 30, 20}, {}, QRect(10, 8, 30, 20)},
                      AreaCase{"PastRightAndBottom", {80, 50, 40, 40}, {}, QRect(80, 50, 16, 14)},
                      AreaCase{"PastLeftAndTop", {-10, -5, 30, 20}, {}, QRect(0, 0, 20, 15)},
                      AreaCase{"WhollyOutside", {200, 200, 10, 10}, {}, QRect()},
                      AreaCase{"CapturedSelection", {0, 0, 0, 0}, {5, 6, 10, 12}, QRect(5, 6, 10, 12)},
                      AreaCase{"ParamRBeforeSelection", {40, 30, 8, 8}, {5, 6, 10, 12}, QRect(40, 30, 8, 8)},
                      AreaCase{"SelectionOutside", {0, 0, 0, 0}, {500, 6, 10, 12}, QRect()}),
    [](const ::testing::TestParamInfo<AreaCase>& i) { return std::string(i.param.name); });

TEST(TPicEditCoreImageFilterTest, ParamPWinsOverTheReceivedPicture) {
    const PicturePtr own = CoreImageTest::Fixture(50, 40);
    // The two pictures differ in size, so the size of the result tells which one was filtered.
    Probe step(own, Brighter());
    const PicturePtr result = step.Run(CoreImageTest::Fixture(96, 64));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->Image().size(), QSize(50, 40));
    // The extra parentheses are needed: without them the line would declare a function named none.
    // The step has neither its own picture nor a received one, and so returns null.
    Probe none((ZuCIFilterPtr(Brighter())));
    EXPECT_FALSE(none.Run(nullptr));
}

// An editor that records what is asked of it.
class RecordingView : public KiriImgViewEdit {
public:
    void OnPreviewUpdate(bool drawBackground) override {
        calls << (drawBackground ? QStringLiteral("update(true)") : QStringLiteral("update(false)"));
        // Each call is passed on after it is noted, so the preview still starts and ends as it
        // does in the plain editor.
        KiriImgViewEdit::OnPreviewUpdate(drawBackground);
    }
    void OnPreviewEnd() override {
        calls << QStringLiteral("end");
        KiriImgViewEdit::OnPreviewEnd();
    }
    QStringList calls;
};

TEST(TPicEditCoreImageFilterTest, CopiesRebuildTheFilterKeepTheAreaAndDropTheEditor) {
    CoreImageTest::Register();
    ZuCoreImageSteps factory;
    RecordingView view;
    auto filter = std::make_shared<ZuCIGaussianBlur>();
    filter->inputRadius(4.5f);
    // The step gets a picture, an area and an editor of its own, so that the checks below can tell
    // what a copy keeps from what it drops.
    auto step = std::make_shared<Probe>(CoreImageTest::Fixture(30, 20), filter, Coodinates::sRect{5, 6, 7, 8}, &view);
    const TaskPtr made = step->Copy();
    auto copy = std::dynamic_pointer_cast<TPicEditCoreImageFilter>(made);
    ASSERT_TRUE(copy);
    ASSERT_TRUE(copy->Filter());
    // Different pointers with equal archives show that the filter was rebuilt with its radius of
    // 4.5 and is not shared by the two steps.
    EXPECT_NE(copy->Filter(), step->Filter());
    EXPECT_EQ(copy->Filter()->Archive(), filter->Archive());
    EXPECT_EQ(copy->Area(), (Coodinates::sRect{5, 6, 7, 8}));
    EXPECT_EQ(copy->Editor(), nullptr);
    EXPECT_EQ(copy->TaskName(), QStringLiteral("フィルタ：ぼかし"));
    EXPECT_EQ(copy->Archive(), step->Archive());
    // No ParamP: the copy filters the picture it is handed.
    auto probe = std::make_shared<Probe>();
    // The archived step owns a 30 x 20 picture, so a result of 64 x 48 can only come from the
    // picture passed to Run.
    probe->Restore(step->Archived());
    const PicturePtr result = probe->Run(CoreImageTest::Fixture(64, 48));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->Image().size(), QSize(64, 48));
}

TEST(TPicEditCoreImageFilterTest, ArchiveKeysAndBadValues) {
    Probe step(nullptr, Brighter(), Coodinates::sRect{1, 2, 3, 4}, nullptr);
    const DictionaryPtr d = step.Archived();
    EXPECT_TRUE(d->HasKey(QStringLiteral("class:TPicEditCoreImageFilter")));
    EXPECT_TRUE(d->Value(QStringLiteral("ParamFilter")).ObjectAs<ZuCIFilter>());
    EXPECT_EQ(d->Value(QStringLiteral("ParamR.h")).Int32Value(), 4);

    // Numbers beyond Int32 saturate; a ParamFilter that is no filter leaves none.
    const DictionaryPtr bad = DictionaryServices::CreateSignedDict(step);
    // A PointVector is an object that can be archived but is no ZuCIFilter, so this tries the type
    // check and not just a missing key.
    bad->SetValue(QStringLiteral("ParamFilter"), std::make_shared<PointVector>(1, 2, true));
    bad->SetValue(QStringLiteral("ParamR.x"), -1e12);
    bad->SetValue(QStringLiteral("ParamR.w"), 1e12);
    // Text that is no number reads as 0, and so does ParamR.y, which is not set here.
    bad->SetValue(QStringLiteral("ParamR.h"), QStringLiteral("wide"));
    Probe restored;
    restored.Restore(bad);
    EXPECT_FALSE(restored.Filter());
    EXPECT_EQ(restored.Area().Left, INT32_MIN);
    EXPECT_EQ(restored.Area().Width, INT32_MAX);
    EXPECT_EQ(restored.Area().Top, 0);
    EXPECT_EQ(restored.Area().Height, 0);

    // A step without a filter archives no "ParamFilter".
    Probe empty;
    EXPECT_FALSE(empty.Archived()->HasKey(QStringLiteral("ParamFilter")));
}

TEST(TPicEditCoreImageFilterTest, AnUnsignedDictionaryIsLoggedAndChangesNothing) {
    LogRows log;
    Probe step(nullptr, Brighter(), Coodinates::sRect{1, 2, 3, 4}, nullptr);
    const DictionaryPtr unsigned_ = std::make_shared<Dictionary>();
    // 50 differs from the step's left edge of 1, so a value taken from the refused dictionary
    // would show in Area.
    unsigned_->SetValue(QStringLiteral("ParamR.x"), 50);
    step.Restore(unsigned_);
    // Null is refused in the same way as a missing signature and adds the second log row.
    step.Restore(nullptr);
    EXPECT_EQ(step.Area(), (Coodinates::sRect{1, 2, 3, 4}));
    const QStringList rows = log.Rows(QStringLiteral("TPicEditCoreImageFilter"));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0], QStringLiteral("InitTaskWithArchive: Invalid archive dict. fail to init."));
}

TEST(TPicEditCoreImageFilterTest, SettingsWithAnEditorPreviewInItAndEndThePreview) {
    CoreImageTest::Register();
    RecordingView view;
    view.resize(200, 150);
    view.SetImage(CoreImageTest::Fixture(400, 300));
    // The 400 x 300 picture fits the 200 x 150 view at a scale of 0.5, which turns the 100 x 80
    // selection into a preview of 50 x 40.
    view.SetScalAuto(1);
    view.SelectionRect = Coodinates::sRect{40, 30, 100, 80};
    auto filter = std::make_shared<ZuCIGaussianBlur>();
    auto step = std::make_shared<Probe>(&view, filter);
    QSize previewSize;
    // Starts as true, the wrong answer, so the check below also fails if the dialog callback never
    // runs.
    bool ownWindow = true;
    // The callback has to be set up before OpenSettingWindow, which returns only once its dialog
    // is closed. It runs while the dialog is open, reads the preview state that is gone
    // afterwards, and closes the dialog itself.
    DialogDriver::WhenModal([&](ZuCoreImageSettingDialog& d) {
        previewSize = view.PreviewImg() ? view.PreviewImg()->Image().size() : QSize();
        ownWindow = d.PreviewBox() != nullptr;
        // PushButton1 confirms, and OpenSettingWindow returns true; PushButton2, used in the next
        // test, cancels and gives false.
        d.findChild<QPushButton*>(QStringLiteral("PushButton1"))->click();
    });
    EXPECT_TRUE(step->OpenSettingWindow());
    EXPECT_EQ(previewSize, QSize(50, 40));  // the selection at the view's half scale
    EXPECT_FALSE(ownWindow);
    // The whole sequence is compared: one update without the background and one end, so a repeated
    // or missing call fails.
    EXPECT_EQ(view.calls, (QStringList{QStringLiteral("update(false)"), QStringLiteral("end")}));
    EXPECT_FALSE(view.InPreview());
}

TEST(TPicEditCoreImageFilterTest, SettingsWithoutAnEditorOpenThePreviewWindow) {
    auto step = std::make_shared<Probe>((ZuCIFilterPtr(Brighter())));
    const PicturePtr picture = CoreImageTest::Fixture(120, 80);
    // The preview window may be destroyed along with the dialog. A QPointer becomes null in that
    // case, where a plain pointer would dangle in the check after the dialog.
    QPointer<WinCIFilterPreview> box;
    PicturePtr shown;
    DialogDriver::WhenModal([&](ZuCoreImageSettingDialog& d) {
        box = d.PreviewBox();
        if (box) shown = box->MainView()->GetImage();
        d.findChild<QPushButton*>(QStringLiteral("PushButton2"))->click();
    });
    EXPECT_FALSE(step->OpenSettingWindow(picture));
    EXPECT_EQ(shown, picture);
    EXPECT_TRUE(!box || !box->isVisible());  // closed with the dialog

    // No filter, or a filter without a dialog: false at once.
    Probe none;
    // No dialog callback is set up for this call or the next, so a dialog opened by mistake would
    // find nothing here to close it.
    EXPECT_FALSE(none.OpenSettingWindow(picture));
    Probe scale((ZuCIFilterPtr(std::make_shared<ZuCIAffineTransform>())));
    EXPECT_FALSE(scale.OpenSettingWindow(picture));
}

// The road as the user sees it: the preview over a selection of the view beside its dialog, and
// the preview window of a step without a view (build/screens/ci-preview-*.png).
TEST(TPicEditCoreImageFilterTest, ScreenshotsOfThePreviewOverASelectionAndOfThePreviewWindow) {
    CoreImageTest::Register();
    // QImage::save does not create folders, so the target folder has to exist first.
    QDir().mkpath(QStringLiteral(TAVRA_SCREENS_DIR));
    KiriImgViewEdit view;
    view.resize(640, 420);
    view.SetImage(CoreImageTest::Scene(1200, 800));
    view.SetScalAuto(1);
    view.SelectionRect = Coodinates::sRect{420, 120, 460, 420};
    view.show();
    auto pixellate = std::make_shared<ZuCIPixellate>();
    auto step = std::make_shared<Probe>(&view, pixellate);
    QImage viewShot, dialogShot;
    DialogDriver::WhenModal([&](ZuCoreImageSettingDialog& d) {
        auto& frame = dynamic_cast<CIFilterDialogFrame&>(d);
        frame.Slider(QStringLiteral("Size"))->setValue(2400);
        // Lets events queued by the slider change run before the pictures are taken.
        QApplication::processEvents();
        QApplication::processEvents();
        // Taken while the dialog is open, because the preview leaves the view once the dialog is
        // closed.
        viewShot = view.grab().toImage();
        dialogShot = d.grab().toImage();
        frame.OkButton()->click();
    });
    ASSERT_TRUE(step->OpenSettingWindow());
    ASSERT_FALSE(viewShot.isNull());
    // Places both shots side by side with a white gap of 10 pixels; the taller one sets the
    // height.
    QImage both(viewShot.width() + dialogShot.width() + 10, std::max(viewShot.height(), dialogShot.height()), QImage::Format_RGB32);
    both.fill(Qt::white);
    QPainter p(&both);
    p.drawImage(0, 0, viewShot);
    p.drawImage(viewShot.width() + 10, 0, dialogShot);
    // Painting has to be finished before the image is saved and the painter's target is used
    // again.
    p.end();
    EXPECT_TRUE(both.save(QStringLiteral(TAVRA_SCREENS_DIR "/ci-preview-over-selection.png")));
    // Outside the selection the picture is as it was; inside, the mosaic's cells are flat.
    const Coodinates::sRect sel = view.ToViewRect(view.SelectionRect);
    // The dialog is closed by now, so this shot shows the view without its preview and is the
    // reference for both checks.
    const QImage plain = view.grab().toImage();
    EXPECT_EQ(viewShot.pixel(sel.Left - 20, sel.Top + 40), plain.pixel(sel.Left - 20, sel.Top + 40));
    // The compared part is drawn in by 2 pixels on every side, hence the 4 taken from width and
    // height, so a change at the selection's border alone does not satisfy the check.
    EXPECT_NE(viewShot.copy(sel.Left + 2, sel.Top + 2, sel.Width - 4, sel.Height - 4),
              plain.copy(sel.Left + 2, sel.Top + 2, sel.Width - 4, sel.Height - 4));

    auto hue = std::make_shared<ZuCIHueAdjust>();
    // This step has no view, so the scene passed to OpenSettingWindow is previewed in a window of
    // its own, which is what gets grabbed.
    auto bare = std::make_shared<Probe>((ZuCIFilterPtr(hue)));
    QImage windowShot;
    DialogDriver::WhenModal([&](ZuCoreImageSettingDialog& d) {
        auto& frame = dynamic_cast<CIFilterDialogFrame&>(d);
        frame.Slider(QStringLiteral("Hue"))->setValue(120);
        QApplication::processEvents();
        QApplication::processEvents();
        if (d.PreviewBox()) windowShot = d.PreviewBox()->grab().toImage();
        frame.OkButton()->click();
    });
    ASSERT_TRUE(bare->OpenSettingWindow(CoreImageTest::Scene(900, 600)));
    ASSERT_FALSE(windowShot.isNull());
    EXPECT_TRUE(windowShot.save(QStringLiteral(TAVRA_SCREENS_DIR "/ci-preview-window.png")));
}

TEST(TPicEditCoreImageFilterTest, AStepOnAWorkerWhileTheMainThreadPreviews) {
    CoreImageTest::Register();
    // The step runs on a worker with its own filter while a dialog previews another on the main
    // thread: both render through the engine and its band pool at once.
    auto blur = std::make_shared<ZuCIGaussianBlur>();
    blur->inputRadius(6);
    auto step = std::make_shared<Probe>(nullptr, blur, Coodinates::sRect{20, 10, 300, 200}, nullptr);
    const PicturePtr photo = CoreImageTest::Scene(480, 320);
    // Atomic because the worker sets it while the main thread polls it. result needs no such care:
    // only the worker writes it, and the main thread reads it after the join.
    std::atomic<bool> done{false};
    PicturePtr result;
    std::thread worker([&] {
        // Run is qualified because Probe declares its own Run for pictures, which hides the one
        // from Task that takes a Variant.
        for (int i = 0; i < 3; ++i) result = step->Task::Run(Variant(photo)).ObjectAs<Picture>();
        done = true;
    });
    auto filter = std::make_shared<ZuCIGaussianBlur>();
    auto dialog = ZuCoreImageSettingDialog::NewDialogForFilter(filter);
    int previews = 0;
    DialogDriver::WhenModal([&](ZuCoreImageSettingDialog& d) {
        auto& frame = dynamic_cast<CIFilterDialogFrame&>(d);
        // Goes on until the worker is done, but for at least six rounds (p from 100 to 350), so
        // the previews do not depend on a slow worker. The remainder keeps the slider value below
        // 3000 however long this lasts: p = 3000 gives 0.
        for (int p = 100; !done || p < 400; p += 50) {
            frame.Slider(QStringLiteral("Rad"))->setValue(p % 3000);
            // The loop holds up the dialog's own event handling, so events are run here to let
            // previews be rendered between slider moves.
            QApplication::processEvents();
        }
        previews = d.PreviewCount();
        frame.OkButton()->click();
    });
    EXPECT_TRUE(dialog->ShowModalWithFilter(filter, CoreImageTest::Scene(320, 240), Picture::New(160, 120), nullptr, false));
    // Joined before the first ASSERT: a failed ASSERT returns from the test, and destroying a
    // thread that is still joinable ends the program.
    worker.join();
    // More than one preview shows that the slider moves caused rendering beyond a single first
    // picture.
    EXPECT_GT(previews, 1);
    ASSERT_TRUE(result);
    EXPECT_EQ(step->ErrorCode(), 0);
    EXPECT_NE(result->Image(), photo->Image());
}

}  // namespace
