// The colour well by QTest mouse with an injected picker: which press paths open the picker,
// confirm and cancel, the frame by the enabled state, and a grab of enabled and disabled wells.
#include "controls/ColorWell.h"

#include <QDir>
#include <QHBoxLayout>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

// Records each opening of the picker and answers with the colour set (nullopt: cancel).
class ColorWellTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The picker is shared by all wells, so the one in place is kept for TearDown. The lambda
        // records the incoming colour before it writes the answer, so an Opening shows what the
        // well held beforehand.
        m_previous = ColorWell::SetPicker([this](Color& color, const QString& prompt, QWidget* parent) {
            opened.push_back({color, prompt, parent});
            // Returning false with the colour untouched is how a picker reports cancel.
            if (!answer) return false;
            color = *answer;
            return true;
        });
        well.resize(40, 24);
        well.SelColor = Color::FromUInt32(0x336699);
        well.MsgAtSelectColor = QStringLiteral("背景色を選択してください");
        well.show();
    }
    // The lambda captures this fixture, so it must be taken out before the fixture is destroyed.
    void TearDown() override { ColorWell::SetPicker(m_previous); }

    struct Opening {
        Color color;
        QString prompt;
        QWidget* parent;
    };
    std::vector<Opening> opened;
    // Empty unless a test sets it, so by default each opened picker is cancelled.
    std::optional<Color> answer;
    ColorWell well;

private:
    ColorWell::Picker m_previous;
};

TEST_F(ColorWellTest, PressPathsThatOpenThePicker) {
    struct Case {
        const char* name;
        std::vector<QPoint> moves;
        QPoint release;
        bool opens;
    };
    // The well is 40 by 24 and the release point alone decides: (-5, 12) opens nothing although
    // the last move was inside. The far edges count as inside, so (40, 24) opens, one past the
    // last pixel (39, 23).
    const Case cases[] = {
        {"click", {}, {20, 12}, true},
        {"press, out, in, release", {{60, 12}, {20, 40}, {10, 10}}, {10, 10}, true},
        {"release outside", {{30, 12}, {60, 12}}, {60, 12}, false},
        {"release past the last move inside", {{20, 12}}, {-5, 12}, false},
        {"release on the far edges", {{40, 24}}, {40, 24}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        opened.clear();
        QSignalSpy changes(&well, &ColorWell::Change);
        QTest::mousePress(&well, Qt::LeftButton, {}, QPoint(20, 12));
        EXPECT_TRUE(well.IsPressedInside());
        for (const QPoint& at : c.moves) QTest::mouseMove(&well, at);
        QTest::mouseRelease(&well, Qt::LeftButton, {}, c.release);
        EXPECT_EQ(opened.size(), c.opens ? 1u : 0u);
        // No answer is set here, so these pickers are all cancelled, and Change is still raised
        // once for each opening.
        EXPECT_EQ(changes.size(), c.opens ? 1 : 0);
        EXPECT_FALSE(well.IsPressedInside());
    }
    // A disabled well ignores the click.
    opened.clear();
    well.setEnabled(false);
    QTest::mouseClick(&well, Qt::LeftButton, {}, QPoint(20, 12));
    EXPECT_TRUE(opened.empty());
}

TEST_F(ColorWellTest, ConfirmStoresTheColourAndCancelKeepsItBothRaiseChange) {
    QSignalSpy changes(&well, &ColorWell::Change);
    answer = Color::FromUInt32(0xFF8000);
    QTest::mouseClick(&well, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].color, Color::FromUInt32(0x336699));
    EXPECT_EQ(opened[0].prompt, QStringLiteral("背景色を選択してください"));
    EXPECT_EQ(opened[0].parent, &well);
    EXPECT_EQ(well.SelColor, Color::FromUInt32(0xFF8000));
    EXPECT_EQ(changes.size(), 1);

    // Cancelled: the colour stays, and the owner still hears of the closed picker.
    answer.reset();
    // Opens the picker directly, without a press. Neither the spy nor the list is cleared, so both
    // counts go from 1 to 2.
    well.OpenSelector();
    EXPECT_EQ(well.SelColor, Color::FromUInt32(0xFF8000));
    EXPECT_EQ(changes.size(), 2);
    EXPECT_EQ(opened.size(), 2u);
}

TEST_F(ColorWellTest, SwatchAndFrameByEnabledState) {
    struct Case {
        bool enabled;
        QRgb frame;
    };
    for (const Case c : {Case{true, 0x000000}, Case{false, 0x808080}}) {
        SCOPED_TRACE(c.enabled);
        well.setEnabled(c.enabled);
        // A grab has device pixels, for example 80 by 48 at a ratio of 2. Scaling it back to 40 by
        // 24 lets the points below be given in widget coordinates.
        const QImage shot = well.grab().toImage().scaled(well.size());
        // The mask drops the alpha byte, so 0xFF336699 compares as 0x336699.
        EXPECT_EQ(shot.pixel(20, 12) & 0xFFFFFF, 0x336699u);
        // This and the next check read opposite corners, which covers all four sides of the frame.
        EXPECT_EQ(shot.pixel(0, 0) & 0xFFFFFF, c.frame);
        EXPECT_EQ(shot.pixel(39, 23) & 0xFFFFFF, c.frame);
    }
}

// A grab for a look by eye: build/screens/color_wells.png, three wells enabled, then the same
// three disabled.
TEST_F(ColorWellTest, ScreenGrabEnabledAndDisabled) {
    QWidget panel;
    auto* layout = new QHBoxLayout(&panel);
    const uint32_t colours[] = {0xC03030, 0x30A050, 0x3050C0};
    for (bool enabled : {true, false}) {
        for (uint32_t rgb : colours) {
            // The panel owns the wells and deletes them when it leaves scope.
            auto* w = new ColorWell(&panel);
            w->setFixedSize(40, 24);
            w->SelColor = Color::FromUInt32(rgb);
            w->setEnabled(enabled);
            layout->addWidget(w);
        }
    }
    panel.show();
    const QImage shot = panel.grab().toImage();
    EXPECT_FALSE(shot.isNull());
    // QImage::save creates no directories, so the path has to exist first; mkpath also succeeds
    // when it already does.
    QDir().mkpath(QStringLiteral(TAVRA_SCREENS_DIR));
    EXPECT_TRUE(shot.save(QStringLiteral(TAVRA_SCREENS_DIR "/color_wells.png")));
}

}  // namespace
