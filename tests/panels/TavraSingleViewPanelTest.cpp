// The single-picture panel's loads and drawing: keys and buttons stepping through a folder of
// pictures, the loads a redraw starts, loads that end out of order or after the panel is gone,
// the size prompt, the copy button, the empty view and the screenshot.
#include "panels/TavraSingleViewPanel.h"

#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#include <chrono>
#include <thread>
#include <vector>

#include "SingleViewPanelFixture.h"
#include "commands/QuickLookService.h"

namespace {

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
    *panel.gate = true;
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

TEST_F(TavraSingleViewPanelTest, APanelDeletedBeforeItsLoadArrivesGetsNothing) {
    Open(2);
    struct Case {
        const char* label;
        bool deleted;
        bool loadEndsFirst;  // the load has ended and its completion waits in the queue
        int calls;
    };
    const Case cases[] = {
        {"kept", false, false, 1},
        {"deleted while loading", true, false, 0},
        {"deleted with the completion queued", true, true, 0},
    };
    for (const Case& c : cases) {
        const auto gate = std::make_shared<std::atomic<bool>>(false);
        int calls = 0;
        auto* other = new SingleViewProbe;
        other->gated = true;
        other->gate = gate;
        other->loadedCalls = &calls;
        other->resize(200, 150);
        other->SetViewerSelfInterface(viewer);
        other->SetFolder(viewer->Folder());
        other->SetFirstNum(1);
        other->Redraw();
        ASSERT_EQ(other->gatedLoads.size(), 1u) << c.label;
        const std::shared_ptr<SingleGatedLoad> load = other->gatedLoads[0];
        // Started on the worker, so that the cancel of the deleted panel cannot drop it unrun.
        ASSERT_TRUE(QTest::qWaitFor([&] { return load->ranOffMain.load(); }, 5000)) << c.label;
        if (c.loadEndsFirst) {
            *gate = true;
            // Waits without turning the event loop, so the completion stays queued.
            for (int i = 0; i < 500 && !load->IsFinished(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            ASSERT_TRUE(load->IsFinished()) << c.label;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (c.deleted) delete other;
        *gate = true;
        EXPECT_TRUE(QTest::qWaitFor([&] { return load->IsFinished(); }, 5000)) << c.label;
        QTest::qWait(30);
        EXPECT_EQ(calls, c.calls) << c.label;
        if (!c.deleted) {
            EXPECT_EQ(other->LoadsShown(), 1) << c.label;
            delete other;
        }
    }
}

TEST_F(TavraSingleViewPanelTest, ArrowButtonsAndAnEmptyViewOutsideTheFolder) {
    // Without a folder the panel answers an empty one, made afresh each time and not kept.
    EXPECT_EQ(panel.Count(), 0);
    ASSERT_NE(panel.CrFolder(), nullptr);
    EXPECT_NE(panel.CrFolder(), panel.CrFolder());

    Open(3);
    panel.SetFolder(viewer->Folder());
    struct Case {
        int32_t first;
        bool up;
        bool down;
        bool item;  // an item is shown (and loading); else an empty view with nothing loading
    };
    const Case cases[] = {
        {1, false, true, true}, {0, false, true, false}, {3, true, false, true},
        {4, true, false, false}, {2, true, true, true}, {-1, false, true, false},
    };
    for (const Case& c : cases) {
        panel.SetFirstNum(c.first);
        panel.Redraw();
        Shown();
        EXPECT_EQ(Button(QStringLiteral("▲"))->Visible, c.up) << c.first;
        EXPECT_EQ(Button(QStringLiteral("▼"))->Visible, c.down) << c.first;
        EXPECT_EQ(panel.ShownItem() != nullptr, c.item) << c.first;
        if (!c.item) {
            EXPECT_EQ(panel.Image(), nullptr) << c.first;
            EXPECT_EQ(panel.CurrentLoader(), nullptr) << c.first;
        }
    }
}

TEST_F(TavraSingleViewPanelTest, WithoutAViewerOnlyTheSpaceKeysActAndNothingLoads) {
    Open(3);
    panel.SetViewerSelfInterface(nullptr);
    panel.SetFolder(TavraFolderMng::NewTavraFolderForMainView(box.Item(QStringLiteral("pics"))));
    panel.SetFirstNum(1);
    panel.Redraw();
    // The placeholder stays; no reader is started.
    EXPECT_NE(panel.Image(), nullptr);
    EXPECT_EQ(panel.CurrentLoader(), nullptr);
    EXPECT_EQ(panel.LoadsStarted(), 0);

    // An arrow step still answers true, and changes nothing.
    EXPECT_TRUE(panel.PostKeyEvent(QString(QChar(29))));
    EXPECT_EQ(panel.FirstNum(), 1);
    Shown();
    const KiriImgViewButtonPtr down = Button(QStringLiteral("▼"));
    ASSERT_TRUE(down->Visible);
    EXPECT_FALSE(panel.MouseDown(down->Left + 2, down->Top + 2));
    // The space keys still hide a preview that shows.
    for (const QString& space : {QStringLiteral(" "), QStringLiteral("　")}) {
        QuickLookService::Current()->Show(box.Item(QStringLiteral("pics/p01.png")));
        ASSERT_TRUE(QuickLookService::Current()->IsShown());
        EXPECT_FALSE(panel.PostKeyEvent(space));
        EXPECT_FALSE(QuickLookService::Current()->IsShown());
    }
}

// Names are bytes on every road to a decoder: pictures whose names are not valid UTF-8 are read
// and shown like any other (the grid and the picture window read them too).
TEST_F(TavraSingleViewPanelTest, PicturesWhoseNamesAreNotUtf8AreReadByTheirBytes) {
    struct Named {
        QByteArray name;
        const char* format;
        QRgb colour;
    };
    const std::vector<Named> pictures = {
        {QByteArray("caf\xe9-\xff\xfe.jpg"), "JPEG", qRgb(200, 40, 40)},
        {QByteArray("\xff\xfe-caf\xe9.png"), "PNG", qRgb(40, 40, 200)},
    };
    const QByteArray folder = box.PathBytes(QStringLiteral("pics"));
    box.MakeFolder(QStringLiteral("pics"));
    for (const Named& p : pictures) {
        QImage image(160, 100, QImage::Format_RGB32);
        image.fill(p.colour);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(image.save(&buffer, p.format));
        const QByteArray path = folder + '/' + p.name;
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
        ::close(fd);
    }
    Open(1);
    int64_t shown = 0;
    for (const Named& p : pictures) {
        SCOPED_TRACE(p.format);
        int32_t number = 0;
        const TavraFolderPtr listed = viewer->Folder();
        for (int32_t i = 1; i <= listed->Count() && number == 0; ++i)
            if (const TavraFilePtr f = listed->GetContentsAtNum(i); f && f->GetFolderItem().NameBytes() == p.name) number = i;
        ASSERT_GT(number, 0) << "not listed";
        ShowItem(number, {number});
        ASSERT_TRUE(WaitShown(++shown)) << "the picture never came";
        ASSERT_TRUE(panel.Image());
        EXPECT_EQ(panel.Image()->Width(), 160);
        const QRgb centre = CentreOfPicture();
        EXPECT_LE(std::abs(qRed(centre) - qRed(p.colour)) + std::abs(qGreen(centre) - qGreen(p.colour)) +
                      std::abs(qBlue(centre) - qBlue(p.colour)),
                  12);
    }
    panel.SetViewerSelfInterface(nullptr);
    viewer->Close();
    viewer.reset();
    // The sandbox removes names through text: these go by their bytes.
    for (const Named& p : pictures) ::unlink((folder + '/' + p.name).constData());
}

}  // namespace
