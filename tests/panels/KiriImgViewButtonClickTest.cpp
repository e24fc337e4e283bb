// The overlay buttons in a picture view as a host uses them: the row drawn at the end of the
// view's paint, presses dispatched through ButtonAt to the buttons' actions, the rest of the view
// left to the picture, and the screenshot of a picture with the single panel's row of buttons.
#include <QDir>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "OverlayButtonRecorder.h"
#include "controls/KiriImgView.h"
#include "foundation/KiriCallback.h"
#include "framework/Graphics.h"
#include "framework/Picture.h"
#include "panels/KiriImgViewButtonLine.h"

namespace {

// A host as the single-picture panel is one: the row over the picture, a press on a button taken
// from the view and handed to that button's action.
class OverlayHostView : public KiriImgView {
public:
    OverlayHostView() {
        connect(this, &KiriImgView::Paint, this, [this](Graphics& g) { Row.DrawButtons(this, &g); });
    }
    KiriImgViewButtonLine Row;

protected:
    bool MouseDown(int32_t x, int32_t y) override {
        const KiriImgViewButtonPtr hit = Row.ButtonAt(x, y);
        if (!hit) return false;
        // An event handler lets no failure through; the action reports its own.
        hit->DoAction(false);
        return true;
    }
};

const QStringList kOverlayCaptions = {QStringLiteral("コピー"), QStringLiteral("編集画面で開く"),
                                      QStringLiteral("一覧に戻る"), QStringLiteral("▲"), QStringLiteral("▼")};

void overlayFill(OverlayHostView& view, OverlayButtonRecorder& recorder) {
    view.Row.Position = 0;
    view.Row.Align = 1;
    for (const QString& caption : kOverlayCaptions) {
        auto args = std::make_shared<std::vector<QVariant>>(std::vector<QVariant>{caption});
        view.Row.Buttons.push_back(std::make_shared<KiriImgViewButton>(
            caption, std::make_shared<KiriCallback>(&recorder, QStringLiteral("Pressed"), args), QString(), 12));
    }
}

PicturePtr overlayPhoto(int w, int h) {
    PicturePtr p = Picture::New(w, h);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(p->Image().scanLine(y));
        for (int x = 0; x < w; ++x) row[x] = qRgb(60 + x * 150 / w, 110 + y * 100 / h, 200 - x * 120 / w);
    }
    return p;
}

// The view's own paint pass into an image of its size (which also places the row).
QImage overlayShown(KiriImgView& view) {
    QImage image(view.size(), QImage::Format_RGB32);
    image.fill(Qt::magenta);
    view.render(&image);
    return image;
}

QPoint overlayCentre(const KiriImgViewButton& b) { return {b.Left + b.Width() / 2, b.Top + b.Height() / 2}; }

TEST(KiriImgViewButtonClicks, PressOnEachButtonRunsItsActionAndOthersStayWithTheView) {
    OverlayButtonRecorder recorder;
    OverlayHostView view;
    view.resize(600, 400);
    view.SetImage(overlayPhoto(800, 500));
    view.SetScalAuto(1);
    overlayFill(view, recorder);
    overlayShown(view);
    const auto& b = view.Row.Buttons;
    // Array order reads left to right, "▼" nearest the right edge.
    EXPECT_EQ(b[4]->Left, 600 - 8 - b[4]->Width());
    for (size_t i = 0; i + 1 < b.size(); ++i) EXPECT_EQ(b[i]->Left + b[i]->Width() + 8, b[i + 1]->Left) << i;

    // Only a press the owner took reaches the release signal.
    QSignalSpy taken(&view, &KiriImgView::MouseUp);
    for (const KiriImgViewButtonPtr& button : b)
        QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, overlayCentre(*button));
    EXPECT_EQ(taken.count(), 5);
    // The rectangles' far edges are inside too.
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier,
                      QPoint(b[0]->Left + b[0]->Width(), b[0]->Top + b[0]->Height()));
    EXPECT_EQ(recorder.calls, kOverlayCaptions + QStringList{QStringLiteral("コピー")});

    // The plate's corner, the gap between buttons and the picture are the view's own.
    recorder.calls.clear();
    taken.clear();
    for (const QPoint p : {QPoint(b[0]->Left - 5, b[0]->Top - 5), QPoint(b[1]->Left - 4, b[1]->Top + 5),
                           QPoint(300, 250)})
        QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, p);
    EXPECT_EQ(taken.count(), 0);
    EXPECT_TRUE(recorder.calls.isEmpty());
}

TEST(KiriImgViewButtonClicks, HiddenLastButtonGivesItsPlaceToTheOneBefore) {
    OverlayButtonRecorder recorder;
    OverlayHostView view;
    view.resize(600, 400);
    overlayFill(view, recorder);
    overlayShown(view);
    const KiriImgViewButtonPtr up = view.Row.Buttons[3];
    const KiriImgViewButtonPtr down = view.Row.Buttons[4];
    const QPoint oldDown = overlayCentre(*down);
    const int32_t oldUpLeft = up->Left;

    down->Visible = false;
    // Until the next paint the row keeps its places: the hidden button is only no target.
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, oldDown);
    EXPECT_TRUE(recorder.calls.isEmpty());

    overlayShown(view);
    EXPECT_EQ(up->Left, 600 - 8 - up->Width());
    EXPECT_GT(up->Left, oldUpLeft);
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, overlayCentre(*up));
    EXPECT_EQ(recorder.calls, QStringList{QStringLiteral("▲")});
}

TEST(KiriImgViewButtonClicks, ScreenshotOfAPictureWithTheButtonRow) {
    OverlayButtonRecorder recorder;
    OverlayHostView view;
    view.resize(640, 420);
    view.SetImage(overlayPhoto(900, 600));
    view.SetScalAuto(1);
    overlayFill(view, recorder);

    for (const auto& button : view.Row.Buttons) button->Visible = false;
    const QImage bare = overlayShown(view);
    for (const auto& button : view.Row.Buttons) button->Visible = true;
    const QImage shot = overlayShown(view);

    for (const KiriImgViewButtonPtr& button : view.Row.Buttons) {
        // Inside the plate, left of the caption: the picture darkened to 65 %.
        const QPoint p(button->Left - 4, button->Top + button->Height() / 2 - 4);
        const QRgb under = bare.pixel(p), over = shot.pixel(p);
        EXPECT_NEAR(qRed(over), qRed(under) * 0.65, 4) << button->Caption().toStdString();
        EXPECT_NEAR(qBlue(over), qBlue(under) * 0.65, 4) << button->Caption().toStdString();
        // Some of the caption is white.
        int white = 0;
        for (int y = button->Top; y < button->Top + button->Height() - 8; ++y)
            for (int x = button->Left; x < button->Left + button->Width() - 20; ++x)
                white += (shot.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF;
        EXPECT_GT(white, 3) << button->Caption().toStdString();
    }
    // Away from the row the picture is as it was.
    EXPECT_EQ(shot.copy(0, 60, 640, 360), bare.copy(0, 60, 640, 360));

    const QString screens = QStringLiteral(TAVRA_SCREENS_DIR);
    QDir().mkpath(screens);
    EXPECT_TRUE(shot.save(screens + QStringLiteral("/overlay-buttons.png")));
}

}  // namespace
