// The dialog base: which dialog a filter gets, the first preview, the preview window, the answer,
// the cancel role and closing; and the preview window's sizing.
#include <QCheckBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

#include <algorithm>
#include <QSignalSpy>
#include <QSlider>
#include <gtest/gtest.h>

#include "../CoreImageTestSupport.h"
#include "DialogDriver.h"
#include "coreimage/ZuCICustom.h"
#include "coreimage/ZuCIFilterApplier.h"
#include "coreimage/ZuCIFilters.h"
#include "coreimage/ZuCIKernels.h"
#include "coreimage/dialogs/CIFilterDialogs.h"
#include "coreimage/dialogs/WinCIFilterPreview.h"
#include "framework/Exceptions.h"
#include "support/LogRows.h"

namespace {

// ---- NewDialogForFilter.

struct PickCase {
    const char* name;
    // A factory rather than a ready filter: the parameter list is built when the tests are
    // registered, before a test body calls CoreImageTest::Register(), so the filter may be made no
    // earlier than in the body.
    std::function<ZuCIFilterPtr()> make;
    const char* dialogClass;  // nullptr: none
};

class ZuCoreImageSettingDialogPickTest : public ::testing::TestWithParam<PickCase> {};

TEST_P(ZuCoreImageSettingDialogPickTest, NewDialogForFilterPicksByClass) {
    CoreImageTest::Register();
    const PickCase& c = GetParam();
    const auto dialog = ZuCoreImageSettingDialog::NewDialogForFilter(c.make());
    if (!c.dialogClass) {
        EXPECT_FALSE(dialog);
        return;
    }
    ASSERT_TRUE(dialog);
    // The dialog is told apart by its object name, so the strings in the table must match the name
    // that the dialog object carries at run time.
    EXPECT_EQ(dialog->objectName(), QLatin1String(c.dialogClass));
}

// Covers a null filter, two filters that get no dialog and three that get one. The last lambda
// turns the case name into the test name, so names must be unique and hold letters and digits
// alone.
INSTANTIATE_TEST_SUITE_P(
    All, ZuCoreImageSettingDialogPickTest,
    ::testing::Values(PickCase{"Nil", [] { return ZuCIFilterPtr(); }, nullptr},
                      PickCase{"AffineTransform", [] { return std::make_shared<ZuCIAffineTransform>(); }, nullptr},
                      PickCase{"PlainCustom", [] { return std::make_shared<ZuCICustom>(); }, nullptr},
                      PickCase{"HSVComposite", [] { return std::make_shared<ZuCustomCIHSVAdjust>(); }, "WinCustomCIHSVAdjust"},
                      PickCase{"GaussianBlur", [] { return std::make_shared<ZuCIGaussianBlur>(); }, "WinCIGaussianBlur"},
                      PickCase{"Posterize", [] { return std::make_shared<ZuCIColorPosterize>(); }, "WinCIColorPosterize"}),
    [](const ::testing::TestParamInfo<PickCase>& i) { return std::string(i.param.name); });

// ---- The run.

struct Session {
    // Declared before the dialog because members are initialised in this order and the dialog is
    // made from the filter; on destruction the dialog goes first.
    std::shared_ptr<ZuCIGaussianBlur> filter = std::make_shared<ZuCIGaussianBlur>();
    std::unique_ptr<ZuCoreImageSettingDialog> dialog = ZuCoreImageSettingDialog::NewDialogForFilter(filter);
    // Casting to a reference makes a dialog of another kind throw std::bad_cast here instead of
    // handing the test a null pointer.
    CIFilterDialogFrame& Frame() { return dynamic_cast<CIFilterDialogFrame&>(*dialog); }
};

TEST(ZuCoreImageSettingDialogTest, FirstPreviewComesBeforeTheModalRunEvenWithPreviewOff) {
    Session run;
    // Switched off before the run starts, so the one preview counted below cannot come from the
    // check box.
    run.Frame().PreviewCheck()->setChecked(false);
    const PicturePtr in = CoreImageTest::Checker(80, 60, 4);
    const PicturePtr out = Picture::New(40, 30);
    out->Image().fill(Qt::black);
    // A deep copy, so that rendering into the caller's picture leaves the comparison image black.
    const QImage blank = out->Image().copy();
    // Starts at -1 so that an action that never ran cannot pass for a count of zero or one.
    int countAtRun = -1;
    bool calledBack = false;
    // Armed before ShowModalWithFilter, which does not return until the run ends; the timer fires
    // inside that run. The count is read before OK is pressed, so it covers what happened ahead of
    // the user's first input.
    DialogDriver::WhenModal([&](ZuCoreImageSettingDialog& d) {
        countAtRun = d.PreviewCount();
        run.Frame().OkButton()->click();
    });
    const auto answer = run.dialog->ShowModalWithFilter(run.filter, in, out, [&] { calledBack = true; }, false);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->Filters().front(), run.filter);
    EXPECT_EQ(countAtRun, 1);
    EXPECT_TRUE(calledBack);
    EXPECT_NE(out->Image(), blank);  // rendered into the caller's picture
    // 40 / 80 and 30 / 60 both give 0.5, so this case does not depend on which side decides the
    // scale.
    EXPECT_FLOAT_EQ(run.dialog->PreviewScale(), 0.5f);
    EXPECT_FALSE(run.dialog->PreviewBox());
    // No slider was moved, so OK must leave the radius at 10.
    EXPECT_EQ(run.filter->Settings()->Value(QStringLiteral("inputRadius")).DoubleValue(), 10);
}

TEST(ZuCoreImageSettingDialogTest, PreviewScaleIsTheLargerRatio) {
    Session run;
    DialogDriver::WhenModal([&](ZuCoreImageSettingDialog&) { run.Frame().OkButton()->click(); });
    run.dialog->ShowModalWithFilter(run.filter, Picture::New(401, 301), Picture::New(201, 151), nullptr, false);
    // The sides are rounded unevenly on purpose: 201 / 401 is about 0.50125 and 151 / 301 about
    // 0.50166. The height ratio is larger, and the gap is far wider than the tolerance of a float
    // comparison.
    EXPECT_FLOAT_EQ(run.dialog->PreviewScale(), float(151.0 / 301.0));
}

struct WindowCase {
    const char* name;
    bool giveOutput;
    bool openFlag;
    // The expected result of the two flags above: an output picture wins over openFlag, and
    // without either there is nowhere to show a preview, so expectPreviews is 0 as well.
    bool expectWindow;
    int expectPreviews;
};

class ZuCoreImageSettingDialogWindowTest : public ::testing::TestWithParam<WindowCase> {};

TEST_P(ZuCoreImageSettingDialogWindowTest, OwnPreviewWindowOnlyWithoutAnOutputAndWithTheFlag) {
    const WindowCase& c = GetParam();
    Session run;
    bool windowShown = false;
    int previews = -1;
    DialogDriver::WhenModal([&](ZuCoreImageSettingDialog& d) {
        // Read while the modal run is still on, because the answer ends the state being tested.
        // The null check comes first since a dialog without its own window returns no box.
        windowShown = d.PreviewBox() && d.PreviewBox()->isVisible();
        previews = d.PreviewCount();
        run.Frame().OkButton()->click();
    });
    const PicturePtr in = CoreImageTest::Fixture(120, 90);
    EXPECT_TRUE(run.dialog->ShowModalWithFilter(run.filter, in, c.giveOutput ? Picture::New(60, 45) : nullptr, nullptr, c.openFlag));
    EXPECT_EQ(windowShown, c.expectWindow);
    EXPECT_EQ(previews, c.expectPreviews);
}

INSTANTIATE_TEST_SUITE_P(All, ZuCoreImageSettingDialogWindowTest,
                         ::testing::Values(WindowCase{"OutputGiven", true, true, false, 1},
                                           WindowCase{"NoOutputFlagOn", false, true, true, 1},
                                           WindowCase{"NoOutputFlagOff", false, false, false, 0}),
                         [](const ::testing::TestParamInfo<WindowCase>& i) { return std::string(i.param.name); });

TEST(ZuCoreImageSettingDialogTest, CancelAnswersNoneAndTheFilterKeepsTheLastPreviewedValues) {
    Session run;
    DialogDriver::WhenModal([&](ZuCoreImageSettingDialog& d) {
        // The slider counts in hundredths, so 550 stands for a radius of 5.5.
        run.Frame().Slider(QStringLiteral("Rad"))->setValue(550);
        // Without this the queued preview would not have run when Escape arrives, and 5.5 would
        // not yet have been written to the filter.
        QApplication::processEvents();  // the queued preview
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&d, &escape);
    });
    EXPECT_FALSE(run.dialog->ShowModalWithFilter(run.filter, CoreImageTest::Fixture(), Picture::New(48, 32), nullptr, false));
    EXPECT_FALSE(run.dialog->isVisible());
    // Cancel does not roll the filter back. 5.5 is exact in both float and double, so an exact
    // comparison holds; a caller that wants the old values must keep them itself.
    EXPECT_EQ(run.filter->Settings()->Value(QStringLiteral("inputRadius")).DoubleValue(), double(5.5f));
}

TEST(ZuCoreImageSettingDialogTest, OkHandsTheCurrentPositionsAlsoWithoutAPreview) {
    Session run;
    DialogDriver::WhenModal([&](ZuCoreImageSettingDialog&) {
        // 2500 hundredths make 25. Events are not processed before Return is sent, so the value
        // cannot reach the filter through a queued preview.
        run.Frame().Slider(QStringLiteral("Rad"))->setValue(2500);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(run.dialog.get(), &enter);
    });
    // No pictures at all: no preview is ever rendered.
    EXPECT_TRUE(run.dialog->ShowModalWithFilter(run.filter, nullptr, nullptr, nullptr, true));
    // A count of zero shows that the 25 checked next was handed over by OK and not by a render.
    EXPECT_EQ(run.dialog->PreviewCount(), 0);
    EXPECT_EQ(run.filter->Settings()->Value(QStringLiteral("inputRadius")).DoubleValue(), 25);
}

// A dialog of buttons only, to see which one takes the cancel role.
class ButtonsDialog : public ZuCoreImageSettingDialog {
public:
    explicit ButtonsDialog(const QStringList& captions) {
        for (const QString& caption : captions) {
            // The dialog is the parent and owns the buttons; the list below just borrows the
            // pointers for the checks.
            auto* b = new QPushButton(caption, this);
            // Qt makes push buttons inside a QDialog auto-default, which would let focus change
            // what the Return key presses.
            b->setAutoDefault(false);
            buttons << b;
        }
    }
    QList<QPushButton*> buttons;
};

TEST(ZuCoreImageSettingDialogTest, OnlyTheFirstCancelCaptionTakesTheCancelRole) {
    // Two buttons carry the same caption so that the test can tell the first match from the last
    // one.
    ButtonsDialog d({QStringLiteral("OK"), QStringLiteral("キャンセル"), QStringLiteral("キャンセル")});
    EXPECT_FALSE(d.CancelButton());  // given when the window opens
    d.show();
    QApplication::processEvents();
    EXPECT_EQ(d.CancelButton(), d.buttons[1]);
    // Both spies exist before the key is sent, so the counts show that Escape presses the first
    // button once and leaves its twin alone.
    QSignalSpy first(d.buttons[1], &QPushButton::clicked), second(d.buttons[2], &QPushButton::clicked);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&d, &escape);
    EXPECT_EQ(first.count(), 1);
    EXPECT_EQ(second.count(), 0);

    // The role goes by the Japanese caption; an English "Cancel" does not qualify.
    ButtonsDialog none({QStringLiteral("OK"), QStringLiteral("Cancel")});
    none.show();
    QApplication::processEvents();
    EXPECT_FALSE(none.CancelButton());
    // sendEvent does not take ownership, so the event on the stack can be sent a second time.
    QApplication::sendEvent(&none, &escape);
    EXPECT_TRUE(none.isVisible());  // Escape has no button to press
}

TEST(ZuCoreImageSettingDialogTest, ClosingClosesThePreviewWindowHidingDoesNot) {
    Session run;
    // Guarded, because closing the dialog may destroy the preview window; the pointer then turns
    // null instead of dangling.
    QPointer<WinCIFilterPreview> box;
    DialogDriver::WhenModal([&](ZuCoreImageSettingDialog& d) {
        box = d.PreviewBox();
        run.Frame().OkButton()->click();
    });
    run.dialog->ShowModalWithFilter(run.filter, CoreImageTest::Fixture(160, 120), nullptr, nullptr, true);
    ASSERT_TRUE(box);
    // OK has ended the run and hidden the dialog, yet the preview window stays up until Close() is
    // called.
    EXPECT_TRUE(box->isVisible());
    run.dialog->Close();
    // Passes whether the window was destroyed or merely hidden; what counts is that the user no
    // longer sees it.
    EXPECT_TRUE(!box || !box->isVisible());
    EXPECT_FALSE(run.dialog->PreviewBox());
}

// Records the windows a modal run blocks (Qt tells each one with WindowBlocked).
class BlockedWindows : public QObject {
public:
    // A filter on the application sees events before their receivers do, whichever window they are
    // meant for. The destructor takes it off again so that no event reaches a dead object.
    BlockedWindows() { qApp->installEventFilter(this); }
    ~BlockedWindows() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::WindowBlocked) blocked.push_back(watched);
        // Dropping a window once it is unblocked keeps the list to those blocked at this moment,
        // not those blocked at some time in the past.
        if (event->type() == QEvent::WindowUnblocked) blocked.erase(std::remove(blocked.begin(), blocked.end(), watched), blocked.end());
        // False passes the event on, so watching does not change how the windows behave.
        return false;
    }
    // The pointers serve as identities to compare and are not dereferenced, so an entry may
    // outlive its window.
    std::vector<QObject*> blocked;
};

TEST(ZuCoreImageSettingDialogTest, ThePreviewWindowStandsBesideTheDialogOnTheScreenAndIsNotBlocked) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // A small picture, one larger than common screens on both sides, and a tall narrow one, so
    // that width and height each get to be the limit.
    for (const QSize picture : {QSize(160, 120), QSize(4000, 3000), QSize(300, 4000)}) {
        SCOPED_TRACE(std::to_string(picture.width()) + "x" + std::to_string(picture.height()));
        Session run;
        // Must exist before the modal run starts, since Qt sends WindowBlocked as the run opens.
        BlockedWindows blocked;
        QRect dialogRect, previewRect;
        // Starts as true so that the check fails if the action never runs.
        bool previewBlocked = true;
        DialogDriver::WhenModal([&](ZuCoreImageSettingDialog& d) {
            dialogRect = d.frameGeometry();
            // With no preview window the rectangle stays empty, which the assertion after the run
            // turns into a failure before the overlap checks, as an empty rectangle intersects
            // nothing.
            previewRect = d.PreviewBox() ? d.PreviewBox()->frameGeometry() : QRect();
            previewBlocked = d.PreviewBox() && std::count(blocked.blocked.begin(), blocked.blocked.end(), d.PreviewBox()) > 0;
            run.Frame().OkButton()->click();
        });
        run.dialog->ShowModalWithFilter(run.filter, CoreImageTest::Fixture(picture.width(), picture.height()), nullptr, nullptr, true);
        ASSERT_FALSE(previewRect.isEmpty());
        EXPECT_FALSE(dialogRect.intersects(previewRect)) << "dialog over the preview";
        EXPECT_TRUE(area.contains(dialogRect));
        EXPECT_TRUE(area.contains(previewRect));
        EXPECT_FALSE(previewBlocked) << "the modal run blocks the preview window (its close box)";
        // Closes this round's preview window, which would otherwise outlive the run and stand on
        // the screen during the next round.
        run.dialog->Close();
    }
}

TEST(WinCIFilterPreviewTest, PlaceBesideKeepsTheTwoApartOnSmallAndLargeScreens) {
    const QSize dialog(365, 200);
    // Two of the areas do not start at the origin, which catches placement that uses the size of
    // the area but forgets its offset.
    for (const QRect area : {QRect(0, 0, 1440, 900), QRect(0, 27, 1024, 741), QRect(0, 0, 800, 600), QRect(100, 0, 640, 480)}) {
        for (const QSize picture : {QSize(100, 100), QSize(4000, 100), QSize(2000, 2700), QSize(3000, 2000)}) {
            SCOPED_TRACE(std::to_string(area.width()) + " " + std::to_string(picture.width()));
            const auto place = WinCIFilterPreview::PlaceBeside(picture, dialog, area);
            const QRect d(place.dialog, dialog);
            EXPECT_FALSE(d.intersects(place.preview));
            EXPECT_TRUE(area.contains(d));
            EXPECT_TRUE(area.contains(place.preview));
            // The 400 x 300 minimum needs room beside the dialog. At 800 wide, 800 - 365 leaves
            // 435, which is enough; at 640 just 275 remain, so there the preview may be smaller.
            if (area.width() >= 800) {
                EXPECT_GE(place.preview.width(), 400);
                EXPECT_GE(place.preview.height(), 300);
            }
            const double s = double(place.preview.width()) / picture.width();
            // Proportions are checked only when both sides exceed the minimum, because raising a
            // side to it breaks the ratio: a 4000 x 100 picture shown 400 wide would be 10 high,
            // not 300. The tolerance of one pixel allows for rounding.
            if (place.preview.width() > 400 && place.preview.height() > 300)
                EXPECT_NEAR(double(place.preview.height()), s * picture.height(), 1.0) << "keeps the proportions";
        }
    }
}

TEST(ZuCoreImageSettingDialogTest, ClosingThePreviewWindowHidesItAndEndsThePreviewUntilPreviewIsOnAgain) {
    Session run;
    bool hidden = false, checkOff = false, stillOpen = false, shownAgain = false;
    int previewsWhileClosed = -1;
    DialogDriver::WhenModal([&](ZuCoreImageSettingDialog& d) {
        QPointer<WinCIFilterPreview> box = d.PreviewBox();
        ASSERT_TRUE(box);
        box->close();
        // Testing the guarded pointer first proves that the window was hidden and still exists, so
        // it can be brought back below.
        hidden = box && !box->isVisible();
        checkOff = !run.Frame().PreviewCheck()->isChecked();
        stillOpen = d.isVisible();
        // Counting from here leaves out the first preview, so the difference covers just the
        // slider move made while the window is closed.
        const int before = d.PreviewCount();
        run.Frame().Slider(QStringLiteral("Rad"))->setValue(300);
        QApplication::processEvents();
        previewsWhileClosed = d.PreviewCount() - before;
        run.Frame().PreviewCheck()->setChecked(true);
        // Read with no event processing in between: checking the box must show the same window
        // again at once.
        shownAgain = box && box->isVisible();
        run.Frame().OkButton()->click();
    });
    EXPECT_TRUE(run.dialog->ShowModalWithFilter(run.filter, CoreImageTest::Fixture(160, 120), nullptr, nullptr, true));
    EXPECT_TRUE(hidden);
    EXPECT_TRUE(checkOff);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(previewsWhileClosed, 0);
    EXPECT_TRUE(shownAgain);
    EXPECT_EQ(run.filter->Settings()->Value(QStringLiteral("inputRadius")).DoubleValue(), 3) << "OK hands the positions over";
    run.dialog->Close();
}

TEST(ZuCoreImageSettingDialogTest, AFailedPreviewIsLoggedAndTheDialogStaysUsable) {
    // A filter whose output raises, as one without an engine filter behind it does.
    struct Broken : ZuCIGaussianBlur {
        // Overrides the output alone, so settings and sliders work as for a normal blur and the
        // failure appears when a preview is rendered.
        ZuCoreImage::ZuCIImagePtr GetOutputCIImage() override { throw NilObjectException(QStringLiteral("no filter")); }
    };
    auto broken = std::make_shared<Broken>();
    LogRows log;
    // The dialog is made for the session's plain blur, but the run below gets the broken filter.
    // That works because Broken derives from the same class.
    Session run;
    bool stillOpen = false;
    DialogDriver::WhenModal([&](ZuCoreImageSettingDialog& d) {
        run.Frame().Slider(QStringLiteral("Rad"))->setValue(100);
        QApplication::processEvents();
        stillOpen = d.isVisible();
        run.Frame().OkButton()->click();
    });
    EXPECT_TRUE(run.dialog->ShowModalWithFilter(broken, CoreImageTest::Fixture(), Picture::New(48, 32), nullptr, false));
    EXPECT_TRUE(stillOpen);
    // Failed renders do not count as previews, neither the first one nor the one caused by the
    // slider.
    EXPECT_EQ(run.dialog->PreviewCount(), 0);
    // The input that could not be taken, the first preview and the slider's.
    EXPECT_EQ(log.Rows(QStringLiteral("ZuCoreImageSettingDialog")).size(), 3);
}

// ---- The preview window.

TEST(WinCIFilterPreviewTest, SizingRule) {
    struct Case {
        QSize picture, screen, window;
    };
    // In the first row 900 * 3/4 gives a height of 675, and 675 * 2000 / 2700 a width of 500. In
    // the third, 1024 * 100 / 4000 would be about 26 high, so the minimum of 300 takes over. The
    // last row shows that the minimum of 400 x 300 holds even on a screen smaller than that.
    for (const Case& c : {Case{{2000, 2700}, {1440, 900}, {500, 675}}, Case{{100, 100}, {1440, 900}, {675, 675}},
                          Case{{4000, 100}, {1440, 900}, {1024, 300}}, Case{{300, 200}, {800, 600}, {600, 400}},
                          Case{{50, 40}, {320, 240}, {400, 300}}})
        EXPECT_EQ(WinCIFilterPreview::FittedSize(c.picture, c.screen), c.window) << c.picture.width() << "x" << c.picture.height();
}

TEST(WinCIFilterPreviewTest, SetPictureSizesCentresShowsAndFitsOnTheScreen) {
    // The full screen geometry, not the available area: both the expected size and the centre
    // below are worked out from it.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    for (const QSize size : {QSize(60, 40), QSize(4000, 100)}) {
        WinCIFilterPreview w;
        EXPECT_FALSE(w.isVisible());
        EXPECT_EQ(w.windowTitle(), QStringLiteral("プレビュー"));
        EXPECT_FALSE(w.windowFlags() & Qt::WindowCloseButtonHint);
        KiriImgViewEdit* view = w.SetPicture(CoreImageTest::Fixture(size.width(), size.height()));
        ASSERT_EQ(view, w.MainView());
        QApplication::processEvents();
        const QSize expected = WinCIFilterPreview::FittedSize(size, screen.size());
        EXPECT_EQ(w.size(), expected);
        EXPECT_TRUE(w.isVisible());
        // Adding left and top keeps the window centred on a primary screen that does not start at
        // 0, 0. The integer division must round as the window's own placement does.
        EXPECT_EQ(w.pos(), QPoint(screen.left() + (screen.width() - expected.width()) / 2, screen.top() + (screen.height() - expected.height()) / 2));
        // The window for 60 x 40 is larger than the picture, but the view must not enlarge the
        // picture to fill it.
        EXPECT_LE(view->Scale(), 1.0);
        EXPECT_TRUE(view->IsFitted(1));
        if (size.height() == 100) {
            EXPECT_EQ(w.height(), 300);  // the minimum
        }
    }
    WinCIFilterPreview none;
    // A null picture gives no view and leaves the window hidden.
    EXPECT_EQ(none.SetPicture(nullptr), nullptr);
    EXPECT_FALSE(none.isVisible());
}

TEST(WinCIFilterPreviewTest, ResizeFitsThePictureAgain) {
    WinCIFilterPreview w;
    KiriImgViewEdit* view = w.SetPicture(CoreImageTest::Fixture(1600, 1200));
    // Lets the first layout finish, so that the scale read next is the fitted one.
    QApplication::processEvents();
    const double before = view->Scale();
    // 420 x 315 has the 4:3 shape of the picture and lies above the 400 x 300 minimum, so the
    // requested size can be taken as it is.
    w.resize(420, 315);
    QApplication::processEvents();
    EXPECT_EQ(view->size(), QSize(420, 315));
    EXPECT_TRUE(view->IsFitted(1));
    EXPECT_LT(view->Scale(), before);
}

// ---- The settled preview.

struct SettleCase {
    const char* name;
    std::function<ZuCIFilterPtr()> make;
    const char* slider;
    int position;
    bool fullSize;  // the reduced render is replaced by a full-size one
};

class ZuCoreImageSettingDialogSettleTest : public ::testing::TestWithParam<SettleCase> {};

// At a fit-to-window zoom the preview the dialog settles on, after a slider moved, is the result
// with the slider's value reduced the same way (an earlier preview's render never shows last).
TEST_P(ZuCoreImageSettingDialogSettleTest, TheSettledPreviewIsTheResultReduced) {
    CoreImageTest::Register();
    const SettleCase& c = GetParam();
    const ZuCIFilterPtr filter = c.make();
    const auto dialog = ZuCoreImageSettingDialog::NewDialogForFilter(filter);
    ASSERT_TRUE(dialog);
    const PicturePtr in = CoreImageTest::GrainyPhoto(400, 300);
    const PicturePtr out = Picture::New(100, 75);
    bool settled = false;
    int fullSize = -1, callbacks = 0, callbacksAtSettle = -1;
    QImage shown;
    DialogDriver::WhenModal([&](ZuCoreImageSettingDialog& d) {
        // Created before the slider moves, so a settled signal sent during processEvents is not
        // missed.
        QSignalSpy spy(&d, &ZuCoreImageSettingDialog::previewSettled);
        dynamic_cast<CIFilterDialogFrame&>(d).Slider(QString::fromLatin1(c.slider))->setValue(c.position);
        QApplication::processEvents();  // the queued preview
        // The state is tested before waiting, so a dialog that has already settled costs no wait.
        // spy.wait gives up after 20 seconds without a signal, which ends the loop and leaves
        // settled false.
        while (!d.PreviewIsSettled() && spy.wait(20000)) {
        }
        settled = d.PreviewIsSettled();
        fullSize = d.FullSizePreviewCount();
        // Taken before OK, so that callbacks made while the dialog is being answered do not count.
        callbacksAtSettle = callbacks;
        shown = out->Image().copy();
        dynamic_cast<CIFilterDialogFrame&>(d).OkButton()->click();
    });
    ASSERT_TRUE(dialog->ShowModalWithFilter(filter, in, out, [&] { ++callbacks; }, false));
    // 100 / 400 and 75 / 300 are both 0.25.
    EXPECT_FLOAT_EQ(dialog->PreviewScale(), 0.25f);
    ASSERT_TRUE(settled);
    EXPECT_EQ(fullSize >= 1, c.fullSize);
    EXPECT_GE(callbacksAtSettle, 2 + (c.fullSize ? 1 : 0));  // the first preview, the slider's, the full-size one
    // The reference is made after the run, when the filter holds the slider's value: the filter
    // runs on the full 400 x 300 input and the result is then reduced to 100 x 75.
    ZuCIFilterApplier result(in, filter);
    const QImage full = result.ExecuteFilter(nullptr, true)->Image();
    // Colours are premultiplied before averaging so that transparent pixels do not bleed their
    // colour into their neighbours.
    const QImage reference = ZuCoreImage::Kernels::Resample(ZuCoreImage::Kernels::Premultiplied(full), 100, 75);
    EXPECT_LE(CoreImageTest::MeanAbsDifference(shown, reference), 2.0);
}

// Edges and Crystallize depend on fine detail that a reduced input loses, so their quick preview
// has to be replaced by a full-size render. A blur removes that detail anyway, and its reduced
// render is close enough to stay.
INSTANTIATE_TEST_SUITE_P(
    All, ZuCoreImageSettingDialogSettleTest,
    ::testing::Values(SettleCase{"Edges", [] { return std::make_shared<ZuCIEdges>(); }, "Int", 50, true},
                      SettleCase{"Crystallize", [] { return std::make_shared<ZuCICrystallize>(); }, "Radius", 12, true},
                      SettleCase{"GaussianBlur", [] { return std::make_shared<ZuCIGaussianBlur>(); }, "Rad", 300, false}),
    [](const ::testing::TestParamInfo<SettleCase>& i) { return std::string(i.param.name); });

}  // namespace
