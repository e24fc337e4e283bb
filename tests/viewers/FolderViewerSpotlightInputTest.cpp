// The folder window's search field typed with QTest on the fake clock: one search half a second
// after the last change, for the text then in the field; nothing without a viewer; the task that
// searches only while the field holds its text; and a look at the field on its rounded background.
#include "viewers/FolderViewerSpotlightInput.h"
#include "viewers/TFolderViewerQueryUpdate.h"

#include <QCoreApplication>
#include <QDir>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "controls/RoundedEditFieldBG.h"
#include "framework/Clock.h"
#include "tasks/TaskWaitRun.h"
#include "ViewersTestSupport.h"
#include "support/QtWaits.h"

namespace {

struct SpotlightSearch {
    ViewerInterfacePtr viewer;
    QString text;
};

// A shown field with a recording search, a viewer with a recording window, and every wait the
// field has made, so that a test can wake them all (the real timers run on real time).
class FolderViewerSpotlightInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        viewer = ViewerInterface::New();
        field.SetSearchFunction([this](const ViewerInterfacePtr& v, const QString& text) { searches.push_back({v, text}); });
        field.resize(200, 18);
        field.show();
        field.setFocus();
    }
    void TearDown() override {
        for (const auto& waiter : waiters) waiter->Stop();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // A key typed into the field; a new wait is remembered.
    void Type(Qt::Key key) {
        QTest::keyClick(&field, key);
        Remember();
    }
    void Type(const QString& text) {
        QTest::keyClicks(&field, text);
        Remember();
    }
    void Remember() {
        const auto waiter = field.Waitor();
        if (waiter && (waiters.empty() || waiters.back() != waiter)) waiters.push_back(waiter);
    }
    // Wakes every wait made so far, as their timers would.
    void WakeAll() {
        for (const auto& waiter : waiters) waiter->Event_Action();
    }
    std::vector<QString> SearchedTexts() const {
        std::vector<QString> texts;
        for (const SpotlightSearch& s : searches) texts.push_back(s.text);
        return texts;
    }

    ViewerSandbox box;
    ScopedRecordingWindows windows;
    ScopedFakeClock clock;
    ViewerInterfacePtr viewer;
    FolderViewerSpotlightInput field;
    std::vector<SpotlightSearch> searches;
    std::vector<std::shared_ptr<TaskWaitRun>> waiters;
};

TEST_F(FolderViewerSpotlightInputTest, TypingSearchesOnceHalfASecondAfterTheLastChangeForTheTextThen) {
    // Each step: milliseconds after the previous one, then the key.
    struct Step {
        int afterMs;
        Qt::Key key;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        QString searched;
        int waits;  // one per change
    };
    const std::vector<Case> cases = {
        {"three keystrokes 0.2 s apart", {{0, Qt::Key_A}, {200, Qt::Key_B}, {200, Qt::Key_C}}, QStringLiteral("abc"), 3},
        {"changed and changed back", {{0, Qt::Key_A}, {0, Qt::Key_B}, {100, Qt::Key_C}, {300, Qt::Key_Backspace}},
         QStringLiteral("ab"), 4},
        {"emptied", {{0, Qt::Key_X}, {450, Qt::Key_Backspace}}, QString(), 2},
    };
    field.SetInterface(viewer);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        field.blockSignals(true);
        field.clear();
        field.blockSignals(false);
        searches.clear();
        waiters.clear();
        for (const Step& step : c.steps) {
            clock.AdvanceMs(step.afterMs);
            Type(step.key);
        }
        ASSERT_EQ(int(waiters.size()), c.waits);
        EXPECT_EQ(waiters.back()->DueMicroseconds(), clock.Microseconds() + 500'000);
        for (size_t i = 0; i + 1 < waiters.size(); ++i) EXPECT_FALSE(waiters[i]->IsArmed()) << i;

        clock.AdvanceMs(499);
        WakeAll();
        EXPECT_TRUE(searches.empty());
        EXPECT_TRUE(waiters.back()->IsArmed());
        clock.AdvanceMs(1);
        WakeAll();
        ASSERT_EQ(searches.size(), 1u);
        EXPECT_EQ(searches[0].text, c.searched);
        EXPECT_EQ(searches[0].viewer, viewer);
        EXPECT_FALSE(waiters.back()->IsArmed());
        // Nothing else comes later.
        clock.AdvanceMs(2000);
        WakeAll();
        EXPECT_EQ(searches.size(), 1u);
    }
}

TEST_F(FolderViewerSpotlightInputTest, WithoutViewerNothingIsStartedThenOrLater) {
    Type(QStringLiteral("ab"));
    EXPECT_FALSE(field.Waitor());
    clock.AdvanceMs(300);
    field.SetInterface(viewer);
    clock.AdvanceMs(1000);
    QCoreApplication::processEvents();
    EXPECT_FALSE(field.Waitor());
    EXPECT_TRUE(searches.empty());

    // Typing on once the viewer is there searches the whole text.
    Type(Qt::Key_C);
    ASSERT_TRUE(field.Waitor());
    clock.AdvanceMs(500);
    WakeAll();
    EXPECT_EQ(SearchedTexts(), std::vector<QString>{QStringLiteral("abc")});

    // Taking the viewer away again ignores changes, and a viewer that is gone counts as none.
    field.SetInterface(nullptr);
    Type(Qt::Key_D);
    EXPECT_EQ(waiters.size(), 1u);
    auto gone = ViewerInterface::New();
    field.SetInterface(gone);
    const std::weak_ptr<ViewerInterface> goneWeak = gone;
    gone->Close();
    gone.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(goneWeak.expired());
    Type(Qt::Key_E);
    EXPECT_EQ(waiters.size(), 1u);
    EXPECT_EQ(searches.size(), 1u);
}

TEST_F(FolderViewerSpotlightInputTest, TheWaitsOwnTimerRunsTheSearchOnTheMainThread) {
    field.SetInterface(viewer);
    Type(QStringLiteral("sky"));
    clock.AdvanceMs(500);
    // No hand-made wake-up: the real single-shot timer fires and finds the time has come.
    QTRY_COMPARE_WITH_TIMEOUT(int(searches.size()), 1, 5000);
    EXPECT_EQ(searches[0].text, QStringLiteral("sky"));
}

// The task alone: made while the field shows one text, run while it shows another.
TEST_F(FolderViewerSpotlightInputTest, QueryTaskSearchesOnlyWhileTheFieldHoldsItsText) {
    struct Case {
        QString atMake;
        QString atRun;
        bool searches;
    };
    for (const Case& c : {Case{QStringLiteral("ab"), QStringLiteral("abc"), false}, Case{QStringLiteral("ab"), QStringLiteral("AB"), true},
                          Case{QString(), QString(), true}, Case{QStringLiteral("夕焼け"), QStringLiteral("夕焼け"), true},
                          Case{QStringLiteral("abc"), QStringLiteral("ab"), false}}) {
        SCOPED_TRACE(c.atMake.toStdString() + " -> " + c.atRun.toStdString());
        searches.clear();
        QLineEdit input(c.atMake);
        auto task = std::make_shared<TFolderViewerQueryUpdate>(
            viewer, &input, [this](const ViewerInterfacePtr& v, const QString& text) { searches.push_back({v, text}); });
        EXPECT_EQ(task->InitalText(), c.atMake);
        input.setText(c.atRun);
        EXPECT_TRUE(task->Run(Variant()).IsNull());
        EXPECT_TRUE(task->IsFinished());
        if (c.searches) {
            ASSERT_EQ(searches.size(), 1u);
            EXPECT_EQ(searches[0].text, c.atRun);
            EXPECT_EQ(searches[0].viewer, viewer);
        } else {
            EXPECT_TRUE(searches.empty());
        }
    }

    // A field deleted before the run, or no viewer: nothing.
    searches.clear();
    auto recorder = [this](const ViewerInterfacePtr& v, const QString& text) { searches.push_back({v, text}); };
    auto input = std::make_unique<QLineEdit>(QStringLiteral("x"));
    auto orphan = std::make_shared<TFolderViewerQueryUpdate>(viewer, input.get(), recorder);
    input.reset();
    orphan->Run(Variant());
    QLineEdit still(QStringLiteral("x"));
    auto noViewer = std::make_shared<TFolderViewerQueryUpdate>(nullptr, &still, recorder);
    noViewer->Run(Variant());
    EXPECT_TRUE(searches.empty());
}

// A grab for a look by eye: build/screens/search_field.png, the field with a Japanese keyword on
// its rounded background in a tool-bar-grey strip.
TEST_F(FolderViewerSpotlightInputTest, ScreenGrabOnTheRoundedBackground) {
    QWidget bar;
    bar.setAutoFillBackground(true);
    QPalette palette = bar.palette();
    palette.setColor(QPalette::Window, QColor(0xD4, 0xD4, 0xD4));
    bar.setPalette(palette);
    bar.resize(260, 32);
    auto* canvas = new RoundedEditField::FieldBG(&bar);
    canvas->setGeometry(10, 4, 240, 24);
    auto* input = new FolderViewerSpotlightInput(&bar);
    QObject::connect(canvas, &RoundedEditField::FieldBG::Open, [&] { canvas->SetEF(input); });
    input->setText(QStringLiteral("夕焼け"));
    bar.show();
    ASSERT_EQ(canvas->Field(), input);
    EXPECT_EQ(input->geometry(), QRect(24, 4, 200, 18));
    const QImage shot = bar.grab().toImage();
    const qreal ratio = shot.devicePixelRatio();
    auto at = [&](int x, int y) { return QColor(shot.pixel(int(x * ratio), int(y * ratio))).rgb() & 0xFFFFFF; };
    EXPECT_EQ(at(0, 0), 0xD4D4D4u);               // the strip
    EXPECT_EQ(at(10, 4), 0xD4D4D4u);              // outside the round left end
    EXPECT_EQ(at(10 + 120, 4), 0x9A9A9Au);        // the border along the top
    EXPECT_EQ(at(10 + 235, 4 + 12), 0xFFFFFFu);   // inside the right end
    QDir().mkpath(QStringLiteral(TAVRA_SCREENS_DIR));
    EXPECT_TRUE(shot.save(QStringLiteral(TAVRA_SCREENS_DIR "/search_field.png")));
}

}  // namespace
