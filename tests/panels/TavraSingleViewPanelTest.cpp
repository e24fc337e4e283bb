// The single-picture panel on a real viewer whose window records its redraws (the test plays the
// window: after each viewer change it hands the page's first number and folder to the panel and
// redraws it). Keys and buttons stepping through a folder of pictures, the loads a redraw starts,
// loads that end out of order, the size prompt, the copy button and the screenshot.
#include "panels/TavraSingleViewPanel.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "viewers/ViewersTestSupport.h"

namespace {

QRgb singleColourOf(int n) { return qRgb(20 + n * 9, 200 - n * 7, 90 + (n * 37) % 150); }

// A load whose picture is one colour per step. On the worker it waits while the gate is shut, so
// that the test decides when it ends; the test also runs replaced ones itself, at once.
class SingleGatedLoad : public Task {
public:
    SingleGatedLoad(int n, std::atomic<bool>& gateOpen) : number(n), m_gate(gateOpen) {}
    const int number;
    std::atomic<bool> ranOffMain{false};

protected:
    Variant RunTask(const Variant&) override {
        ranOffMain = QThread::currentThread() != qApp->thread();
        for (int i = 0; ranOffMain && i < 1000 && !m_gate.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        PicturePtr p = Picture::New(90, 60);
        p->Image().fill(singleColourOf(number));
        return Variant(p);
    }

private:
    std::atomic<bool>& m_gate;
};

class SingleViewProbe : public TavraSingleViewPanel {
public:
    using TavraSingleViewPanel::InputValue;
    using TavraSingleViewPanel::MouseDown;

    void OnImageLoaded() override {
        callbacksOnMain.push_back(QThread::currentThread() == qApp->thread());
        TavraSingleViewPanel::OnImageLoaded();
    }

    bool gated = false;
    std::atomic<bool> gateOpen{false};
    std::vector<std::shared_ptr<SingleGatedLoad>> gatedLoads;
    std::vector<bool> callbacksOnMain;
    QString answer;
    QStringList asked;

protected:
    TaskPtr NewLoader(const FolderItem& file) override {
        if (!gated) return TavraSingleViewPanel::NewLoader(file);
        gatedLoads.push_back(std::make_shared<SingleGatedLoad>(int(gatedLoads.size()) + 1, gateOpen));
        return gatedLoads.back();
    }
    QString AskUserValue(const QString& defaultText, const QString& label) override {
        asked << defaultText + QLatin1Char('|') + label;
        return answer;
    }
};

class TavraSingleViewPanelTest : public ::testing::Test {
protected:
    void Open(int count) {
        box.MakeFolder(QStringLiteral("pics"));
        for (int i = 1; i <= count; ++i) {
            QImage image(160, 100, QImage::Format_RGB32);
            image.fill(singleColourOf(i));
            EXPECT_TRUE(image.save(box.Path(QStringLiteral("pics/p%1.png").arg(i, 2, 10, QLatin1Char('0')))));
        }
        viewer = ViewerInterface::New();
        ASSERT_TRUE(viewer->Open(TavraFolderMng::NewTavraFolderForMainView(box.Item(QStringLiteral("pics")))));
        window = ScopedRecordingWindows::Of(viewer);
        // One column, one row: the viewer scrolls the page to the item stepped to.
        window->viewCount = Coodinates::sSize{1, 1};
        panel.SetViewerSelfInterface(viewer);
        panel.resize(480, 320);
    }
    ~TavraSingleViewPanelTest() override {
        panel.gateOpen = true;
        panel.SetViewerSelfInterface(nullptr);
        if (viewer) viewer->Close();
    }
    // What the window does on each page update.
    void Follow() {
        panel.SetFirstNum(viewer->Status()->GetStatus()->FirstIndex + 1);
        if (panel.CrFolder() != viewer->Folder()) panel.SetFolder(viewer->Folder());
        window->viewRange = panel.ViewRange();
        panel.Redraw();
    }
    void ShowItem(int32_t n, const std::vector<int32_t>& selected) {
        viewer->Folder()->SelectNone();
        for (const int32_t s : selected) viewer->Folder()->SetSelect(s, true);
        viewer->Status()->GetStatus()->FirstIndex = n - 1;
        Follow();
    }
    std::vector<int32_t> Selected() { return viewer->Folder()->SelectionIndex(); }
    bool WaitShown(int64_t shown) {
        return QTest::qWaitFor([&] { return panel.LoadsShown() >= shown; }, 5000);
    }
    KiriImgViewButtonPtr Button(const QString& caption) {
        for (const KiriImgViewButtonPtr& b : panel.ToolButtons().Buttons)
            if (b->Caption() == caption) return b;
        return nullptr;
    }
    // The panel's paint pass, which also places the buttons.
    QImage Shown() {
        QImage image(panel.size(), QImage::Format_RGB32);
        panel.render(&image);
        return image;
    }
    QRgb CentreOfPicture() {
        const PicturePtr p = panel.Image();
        return p ? p->Image().pixel(p->Width() / 2, p->Height() / 2) & 0xFFFFFF : 0;
    }

    ViewerXdgSandbox box;
    ScopedRecordingWindows windows;
    ViewerInterfacePtr viewer;
    RecordingViewerWindow* window = nullptr;
    SingleViewProbe panel;
};

TEST_F(TavraSingleViewPanelTest, ArrowKeysAndArrowButtonsStepThroughTheFolder) {
    Open(6);
    const QString right(QChar(29)), left(QChar(28));
    // Items 3 to 5 chosen in the list, 4 shown: the step answers true, but 5 is already selected.
    ShowItem(4, {3, 4, 5});
    EXPECT_TRUE(panel.PostKeyEvent(right));
    Follow();
    EXPECT_EQ(panel.FirstNum(), 4);
    EXPECT_EQ(Selected(), (std::vector<int32_t>{3, 4, 5}));

    // Only 4 selected: the key, sent to the focused panel, moves to 5 and 5 alone is selected.
    ShowItem(4, {4});
    panel.show();
    panel.activateWindow();
    panel.setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
    const int redraws = window->redraws;
    QTest::keyClick(&panel, Qt::Key_Right);
    Follow();
    EXPECT_EQ(panel.FirstNum(), 5);
    EXPECT_EQ(Selected(), std::vector<int32_t>{5});
    EXPECT_EQ(window->redraws, redraws + 1);

    // The ends: no step, false, and the button of that way hidden.
    ShowItem(6, {6});
    EXPECT_FALSE(panel.PostKeyEvent(right));
    Shown();
    EXPECT_FALSE(Button(QStringLiteral("▼"))->Visible);
    EXPECT_TRUE(Button(QStringLiteral("▲"))->Visible);
    EXPECT_TRUE(Button(QStringLiteral("一覧に戻る"))->Visible);
    EXPECT_TRUE(Button(QStringLiteral("編集画面で開く"))->Visible);
    EXPECT_FALSE(Button(QStringLiteral("コピー"))->Visible);
    ShowItem(1, {1});
    EXPECT_FALSE(panel.PostKeyEvent(left));
    EXPECT_EQ(panel.FirstNum(), 1);
    Shown();
    EXPECT_FALSE(Button(QStringLiteral("▲"))->Visible);

    // "▼" clicked steps as the key does; a press on the picture is the view's own.
    const KiriImgViewButtonPtr down = Button(QStringLiteral("▼"));
    QTest::mouseClick(&panel, Qt::LeftButton, Qt::NoModifier,
                      QPoint(down->Left + down->Width() / 2, down->Top + down->Height() / 2));
    Follow();
    EXPECT_EQ(panel.FirstNum(), 2);
    EXPECT_FALSE(panel.MouseDown(240, 200));
    EXPECT_EQ(panel.FirstNum(), 2);
}

TEST_F(TavraSingleViewPanelTest, RedrawLoadsOnlyANewOrChangedItemAndKeepsTheUsersZoom) {
    Open(3);
    ShowItem(2, {2});
    panel.Redraw();
    EXPECT_EQ(panel.LoadsStarted(), 1);
    ASSERT_TRUE(WaitShown(1));
    EXPECT_EQ(CentreOfPicture(), singleColourOf(2) & 0xFFFFFF);
    EXPECT_EQ(panel.Image()->Width(), 160);
    // The real reader ran on the worker and its result came back on the main thread.
    EXPECT_EQ(panel.callbacksOnMain, std::vector<bool>{true});

    // The user zooms in and scrolls; the window's next updates leave that alone.
    panel.SetScale(5.0);
    panel.SetScrollX(40);
    Follow();
    Follow();
    EXPECT_EQ(panel.LoadsStarted(), 1);
    EXPECT_DOUBLE_EQ(panel.Scale(), 5.0);
    EXPECT_EQ(panel.ScrollX(), 40);
    // A new panel size fits again.
    panel.resize(300, 200);
    Follow();
    EXPECT_DOUBLE_EQ(panel.Scale(), 1.0);
    EXPECT_EQ(panel.ScrollX(), 0);

    // A new modification time reads the file again.
    box.SetModifiedNs(QStringLiteral("pics/p02.png"), int64_t(1'600'000'000) * 1'000'000'000);
    Follow();
    EXPECT_EQ(panel.LoadsStarted(), 2);
    ASSERT_TRUE(WaitShown(2));
    // The same folder handed in again reloads the same item.
    panel.SetFolder(viewer->Folder());
    Follow();
    EXPECT_EQ(panel.LoadsStarted(), 3);
    ASSERT_TRUE(WaitShown(3));

    // Outside the folder: an empty view, nothing loading.
    panel.SetFirstNum(9);
    panel.Redraw();
    EXPECT_EQ(panel.Image(), nullptr);
    EXPECT_EQ(panel.ShownItem(), nullptr);
    EXPECT_EQ(panel.CurrentLoader(), nullptr);
}

TEST_F(TavraSingleViewPanelTest, QuickStepsWhoseLoadsEndOutOfOrderShowOnlyTheLast) {
    Open(21);
    panel.gated = true;
    ShowItem(1, {1});
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(panel.PostKeyEvent(QString(QChar(29))));
        Follow();
    }
    EXPECT_EQ(panel.FirstNum(), 21);
    ASSERT_EQ(panel.gatedLoads.size(), 21u);
    EXPECT_EQ(panel.LoadsCancelled(), 20);
    const PicturePtr placeholder = panel.Image();

    // Replaced loads ending before the current one, latest first, change nothing.
    for (int n = 20; n >= 12; --n) panel.gatedLoads[n - 1]->Run(Variant());
    QTest::qWait(20);
    EXPECT_EQ(panel.Image(), placeholder);
    // The current one ends on the worker and is shown.
    panel.gateOpen = true;
    ASSERT_TRUE(WaitShown(1));
    EXPECT_TRUE(panel.gatedLoads[20]->ranOffMain);
    EXPECT_EQ(CentreOfPicture(), singleColourOf(21) & 0xFFFFFF);
    // The rest end after it and change nothing either.
    for (int n = 2; n <= 11; ++n) panel.gatedLoads[n - 1]->Run(Variant());
    QTest::qWait(20);
    EXPECT_EQ(CentreOfPicture(), singleColourOf(21) & 0xFFFFFF);
    EXPECT_EQ(panel.LoadsShown(), 1);
    EXPECT_FALSE(panel.callbacksOnMain.empty());
    for (const bool onMain : panel.callbacksOnMain) EXPECT_TRUE(onMain);
}

TEST_F(TavraSingleViewPanelTest, SizePromptReadsANumberOrGivesZero) {
    struct Case {
        const char* name;
        const char* answer;
        int32_t expected;
        const char* asked;
    };
    const Case cases[] = {
        {"w", "abc", 0, "37|選択領域の幅"}, {"w", "250", 250, "37|選択領域の幅"},
        {"h", "", 0, "37|選択領域の高さ"},  {"h", " 64 ", 64, "37|選択領域の高さ"},
        {"x", "250", 0, ""},
    };
    for (const Case& c : cases) {
        panel.asked.clear();
        panel.answer = QString::fromUtf8(c.answer);
        EXPECT_EQ(panel.InputValue(QString::fromUtf8(c.name), 37), c.expected) << c.name << " " << c.answer;
        EXPECT_EQ(panel.asked.join(QString()), QString::fromUtf8(c.asked)) << c.name;
    }
}

TEST_F(TavraSingleViewPanelTest, CopyPutsExactlyTheSelectionOnTheClipboardAndScreenshot) {
    Open(2);
    panel.resize(640, 420);
    ShowItem(1, {1});
    ASSERT_TRUE(WaitShown(1));
    // A picture with detail, so that an off-by-one area would differ.
    PicturePtr photo = Picture::New(900, 600);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 900; ++x) photo->Image().setPixel(x, y, qRgb(60 + x * 150 / 900, 110 + y / 6, (x * y) % 256));
    panel.OnImageUpdate(photo);
    panel.SetScalAuto(1);
    Shown();
    EXPECT_FALSE(Button(QStringLiteral("コピー"))->Visible);

    panel.SelectionRect = Coodinates::sRect{210, 140, 333, 177};
    const QImage shot = Shown();
    const KiriImgViewButtonPtr copy = Button(QStringLiteral("コピー"));
    ASSERT_TRUE(copy->Visible);
    QGuiApplication::clipboard()->clear();
    EXPECT_TRUE(panel.MouseDown(copy->Left + 3, copy->Top + 3));
    const QImage copied = QGuiApplication::clipboard()->image();
    ASSERT_FALSE(copied.isNull());
    EXPECT_EQ(copied.convertToFormat(QImage::Format_RGB32),
              photo->Image().copy(210, 140, 333, 177).convertToFormat(QImage::Format_RGB32));

    const QString screens = QStringLiteral(TAVRA_SCREENS_DIR);
    QDir().mkpath(screens);
    EXPECT_TRUE(shot.save(screens + QStringLiteral("/single-panel.png")));
}

}  // namespace
