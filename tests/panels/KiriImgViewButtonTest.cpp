// One overlay button: its size measured once from caption, font and size, what it draws (plate,
// white underlined caption) and what it leaves of the drawing state, what it never draws, and
// its action run on a weakly held target with and without raising errors.
#include "panels/KiriImgViewButton.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "OverlayButtonRecorder.h"
#include "controls/KiriImgView.h"
#include "foundation/KiriCallback.h"
#include "framework/Exceptions.h"
#include "framework/Graphics.h"
#include "framework/Picture.h"

namespace {

// The three channels (48, 96, 192) differ from each other and from both black and white, so a
// shaded plate, an untouched backdrop and a white caption can be told apart by pixel value.
constexpr QRgb kButtonBackdrop = 0x3060C0;

PicturePtr buttonBackdrop(int w, int h) {
    PicturePtr p = Picture::New(w, h);
    p->Image().fill(QColor::fromRgb(kButtonBackdrop));
    return p;
}

// Compares channel by channel with the tolerance inclusive, and ignores alpha. The default of 4
// absorbs blending and rounding differences; the caption test passes 40 to let in softened glyph
// edges.
bool buttonNear(QRgb pixel, int r, int g, int b, int tolerance = 4) {
    return std::abs(qRed(pixel) - r) <= tolerance && std::abs(qGreen(pixel) - g) <= tolerance &&
           std::abs(qBlue(pixel) - b) <= tolerance;
}

// Builds a list of one argument, matching the single QString parameter of the recorder's Pressed.
KiriCallback::Arguments buttonArgs(const QString& caption) {
    return std::make_shared<std::vector<QVariant>>(std::vector<QVariant>{caption});
}

// The expected sizes come from a second Graphics given the same font and size, so they hold
// whatever fonts the machine has. Only the margins, 20 across and 8 down, are fixed numbers.
TEST(KiriImgViewButton, SizeIsTheCaptionMeasuredOnceWithItsFontAndSize) {
    struct Case {
        QString caption;
        QString font;
        int32_t size;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("コピー"), QString(), 12},   {QStringLiteral("編集画面で開く"), QString(), 12},
        {QStringLiteral("▲"), QString(), 12},        {QStringLiteral("Edit"), QString(), 24},
        {QStringLiteral("Edit"), QStringLiteral("Osaka"), 12}, {QString(), QString(), 12},
    };
    for (const Case& c : cases) {
        const KiriImgViewButton button(c.caption, nullptr, c.font, c.size);
        // Only text metrics are read from this picture, so its 10 by 10 pixels need not hold the
        // caption.
        const PicturePtr reference = Picture::New(10, 10);
        Graphics& g = reference->Graphics();
        g.SetTextFont(c.font);
        g.SetTextSize(c.size);
        EXPECT_EQ(button.Width(), g.StringWidth(c.caption) + 20) << c.caption.toStdString();
        EXPECT_EQ(button.Height(), g.TextHeight() + 8) << c.caption.toStdString();
        EXPECT_EQ(button.Caption(), c.caption);
        EXPECT_EQ(button.GetArea(), (Coodinates::sRect{0, 0, button.Width(), button.Height()}));
    }
    const KiriImgViewButton empty(QString(), nullptr, QString(), 12);
    // With no text the width is the margin alone: 0 + 20.
    EXPECT_EQ(empty.Width(), 20);
    const KiriImgViewButton small(QStringLiteral("Edit"), nullptr, QString(), 12);
    const KiriImgViewButton large(QStringLiteral("Edit"), nullptr, QString(), 24);
    EXPECT_GT(large.Width(), small.Width());
    EXPECT_GT(large.Height(), small.Height());
}

TEST(KiriImgViewButton, DrawsAPlateAndAnUnderlinedWhiteCaptionAndRestoresOnlyTheUnderline) {
    KiriImgView view;
    KiriImgViewButton button(QStringLiteral("Edit"), nullptr, QString(), 16);
    button.Left = 30;
    button.Top = 20;
    // Both starting states are needed: a button that simply switched the underline off after
    // drawing would pass with false and fail with true.
    for (const bool underlineBefore : {false, true}) {
        const PicturePtr canvas = buttonBackdrop(200, 80);
        Graphics& g = canvas->Graphics();
        // Red and size 9 differ from the white and 16 expected afterwards, so those checks can
        // pass only if DrawButton set both and left them set.
        g.SetForeColor(Color::FromUInt32(0xFF0000));
        g.SetTextSize(9);
        g.SetUnderline(underlineBefore);
        button.DrawButton(&view, &g);
        EXPECT_EQ(g.Underline(), underlineBefore);
        EXPECT_EQ(g.ForeColor(), Color::FromUInt32(0xFFFFFF));
        EXPECT_EQ(g.TextSize(), 16);

        const QImage& shown = canvas->Image();
        // Measured after the draw on purpose: the Graphics still has the button's size 16, so
        // these numbers describe the caption just drawn. Before the draw they would describe size
        // 9.
        const int textWidth = g.StringWidth(QStringLiteral("Edit"));
        const int textHeight = g.TextHeight();
        const int baseline = button.Top + g.TextAscent();
        // The plate: 35 % black over the backdrop, from (Left - 8, Top - 7), string width + 16 by
        // text height + 8; its inside left of the caption, and beyond it the backdrop untouched.
        const int midY = button.Top - 7 + (textHeight + 8) / 2;
        // Black at 35 % leaves 65 % of each channel, rounded to nearest: 48 gives 31, 96 gives 62
        // and 192 gives 125.
        const auto shade = [](int c) { return int(c * 0.65 + 0.5); };
        // With Left at 30 the plate starts at x = 22 and the caption at 30, so x = 26 shows the
        // plate with no glyph over it.
        EXPECT_TRUE(buttonNear(shown.pixel(button.Left - 4, midY), shade(0x30), shade(0x60), shade(0xC0)))
            << std::hex << shown.pixel(button.Left - 4, midY);
        // The next three samples lie 2 pixels outside the plate: x = 20 against its left edge at
        // 22, Left + textWidth + 10 against a right edge at + 8, and y = 11 against its top at 13.
        EXPECT_TRUE(buttonNear(shown.pixel(button.Left - 10, midY), 0x30, 0x60, 0xC0));
        EXPECT_TRUE(buttonNear(shown.pixel(button.Left + textWidth + 10, midY), 0x30, 0x60, 0xC0));
        EXPECT_TRUE(buttonNear(shown.pixel(button.Left, button.Top - 9), 0x30, 0x60, 0xC0));
        // The caption in white, with one row below the baseline lit along most of its width.
        int white = 0;
        // Counts only rows below the baseline. No letter of "Edit" descends, so a long lit row
        // there has to be the underline.
        int longestRow = 0;
        for (int y = button.Top; y < button.Top + textHeight; ++y) {
            int row = 0;
            for (int x = button.Left; x < button.Left + textWidth; ++x) {
                // A tolerance of 40 accepts channels from 215 up, which counts nearly white edge
                // pixels as caption but not the plate or the backdrop.
                const bool lit = buttonNear(shown.pixel(x, y), 255, 255, 255, 40);
                white += lit;
                if (y > baseline) row += lit;
            }
            longestRow = std::max(longestRow, row);
        }
        EXPECT_GT(white, 20);
        EXPECT_GE(longestRow, textWidth * 8 / 10);
    }
}

TEST(KiriImgViewButton, DrawsNothingHiddenWithAnEmptyCaptionOrWithoutViewOrGraphics) {
    KiriImgView view;
    const PicturePtr canvas = buttonBackdrop(200, 80);
    // A separate copy of the pixels, taken before the first call, so later drawing on the canvas
    // cannot change what it is compared with.
    const QImage before = canvas->Image().copy();
    Graphics& g = canvas->Graphics();

    KiriImgViewButton hidden(QStringLiteral("Edit"), nullptr, QString(), 12);
    hidden.Left = 30;
    hidden.Top = 20;
    hidden.Visible = false;
    hidden.DrawButton(&view, &g);
    KiriImgViewButton shown(QStringLiteral("Edit"), nullptr, QString(), 12);
    shown.Left = 30;
    shown.Top = 20;
    shown.DrawButton(nullptr, &g);
    shown.DrawButton(&view, nullptr);
    // One comparison covers three calls: the hidden button, the missing view and the missing
    // Graphics.
    EXPECT_EQ(canvas->Image(), before);
    EXPECT_FALSE(g.Underline());

    // An empty caption draws nothing, yet has a size and is a target while visible.
    KiriImgViewButton empty(QString(), nullptr, QString(), 12);
    empty.Left = 30;
    empty.Top = 20;
    empty.DrawButton(&view, &g);
    EXPECT_EQ(canvas->Image(), before);
    // The empty button is 20 wide at Left 30, so this point is its bottom right corner at Left +
    // Width and Top + Height. The hit area includes that edge.
    EXPECT_TRUE(empty.IsIn(30 + 20, 20 + empty.Height()));
}

TEST(KiriImgViewButton, ActionRunsOnItsTargetAndFailsAloudOnlyWhenAsked) {
    KiriImgViewButton plain(QStringLiteral("コピー"), nullptr, QString(), 12);
    // A button without an action does nothing, even when errors are asked for; a missing action is
    // not a failure.
    EXPECT_NO_THROW(plain.DoAction(true));

    OverlayButtonRecorder recorder;
    KiriImgViewButton copy(QStringLiteral("コピー"),
                           std::make_shared<KiriCallback>(&recorder, QStringLiteral("Pressed"),
                                                          buttonArgs(QStringLiteral("コピー"))),
                           QString(), 12);
    // The flag decides only how a failure is reported. A working action runs in both modes, hence
    // two recorded calls.
    copy.DoAction(true);
    copy.DoAction(false);
    EXPECT_EQ(recorder.calls, QStringList({QStringLiteral("コピー"), QStringLiteral("コピー")}));

    KiriImgViewButton failing(QStringLiteral("▲"), std::make_shared<KiriCallback>(&recorder, QStringLiteral("Fail")),
                              QString(), 12);
    EXPECT_NO_THROW(failing.DoAction(false));
    EXPECT_THROW(failing.DoAction(true), RuntimeException);
    // Fail records itself before it throws, so a count of 2 shows that the quiet call ran the
    // action too and did not skip it.
    EXPECT_EQ(recorder.calls.count(QStringLiteral("Fail")), 2);

    // The action holds its target weakly: a target gone is a failure, not a crash.
    auto gone = std::make_unique<OverlayButtonRecorder>();
    KiriImgViewButton orphan(QStringLiteral("▼"), std::make_shared<KiriCallback>(gone.get(), QStringLiteral("Fail")),
                             QString(), 12);
    // The target must go after the callback was built on it and before either DoAction, so that
    // both calls meet a lost target.
    gone.reset();
    EXPECT_NO_THROW(orphan.DoAction(false));
    // A lost target surfaces as NilObjectException, whereas an exception from the action's own
    // method came through as RuntimeException.
    EXPECT_THROW(orphan.DoAction(true), NilObjectException);
}

}  // namespace
