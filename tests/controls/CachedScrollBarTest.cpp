// The scroll bar painted from cached pictures: through a table of changes (value, ends, range,
// size, orientation, direction, palette, enabled, style, a pressed button) it shows exactly what a
// plain QScrollBar in the same state shows; moving the handle draws nothing again; the style
// paints itself where the copy might differ.
#include "controls/CachedScrollBar.h"

#include <QPalette>
#include <QScrollBar>
#include <QStyle>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "support/ImageCompare.h"

namespace {

class CachedScrollBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        fusion.reset(QStyleFactory::create(QStringLiteral("Fusion")));
        windows.reset(QStyleFactory::create(QStringLiteral("Windows")));
        ASSERT_TRUE(fusion);
        for (QScrollBar* bar : Bars()) {
            bar->setStyle(fusion.get());
            bar->setRange(0, 100);
            bar->setPageStep(20);
            bar->resize(16, 600);
            bar->show();
        }
    }

    std::vector<QScrollBar*> Bars() { return {&plain, &cached}; }
    void Both(const std::function<void(QScrollBar&)>& change) {
        for (QScrollBar* bar : Bars()) change(*bar);
    }
    // The cached bar's picture, after checking it against the plain bar's.
    QImage Compare() {
        const QImage expected = plain.grab().toImage();
        const QImage actual = cached.grab().toImage();
        EXPECT_EQ(FirstPixelDifference(expected, actual), "");
        return actual;
    }

    std::unique_ptr<QStyle> fusion;
    std::unique_ptr<QStyle> windows;
    QScrollBar plain{Qt::Vertical};
    CachedScrollBar cached{Qt::Vertical};
};

struct BarChange {
    const char* name;
    std::function<void(QScrollBar&)> change;
};

TEST_F(CachedScrollBarTest, ShowsWhatTheStyleDrawsThroughEveryChangeOfLook) {
    const std::vector<BarChange> changes = {
        {"at the minimum", [](QScrollBar&) {}},
        {"in the middle", [](QScrollBar& bar) { bar.setValue(37); }},
        {"moved on", [](QScrollBar& bar) { bar.setValue(61); }},
        {"at the maximum", [](QScrollBar& bar) { bar.setValue(100); }},
        {"short handle", [](QScrollBar& bar) { bar.setRange(0, 100000); bar.setPageStep(10); bar.setValue(50000); }},
        {"shorter bar", [](QScrollBar& bar) { bar.resize(16, 240); }},
        {"no range", [](QScrollBar& bar) { bar.setRange(0, 0); }},
        {"horizontal", [](QScrollBar& bar) { bar.setRange(0, 50); bar.setOrientation(Qt::Horizontal); bar.resize(500, 16); bar.setValue(20); }},
        {"right to left", [](QScrollBar& bar) { bar.setLayoutDirection(Qt::RightToLeft); }},
        {"palette", [](QScrollBar& bar) { QPalette p = bar.palette(); p.setColor(QPalette::Button, QColor(200, 40, 40)); bar.setPalette(p); }},
        {"disabled", [](QScrollBar& bar) { bar.setEnabled(false); }},
    };
    for (const BarChange& c : changes) {
        SCOPED_TRACE(c.name);
        Both(c.change);
        Compare();
        EXPECT_TRUE(cached.LastPaintCopied());
    }
}

TEST_F(CachedScrollBarTest, MovingTheHandleDrawsNoPictureAgain) {
    Both([](QScrollBar& bar) { bar.setValue(10); });
    Compare();
    const int drawn = cached.PicturesDrawn();
    EXPECT_EQ(drawn, 3);  // the groove, the handle, the buttons
    for (int value : {11, 30, 55, 79}) {
        SCOPED_TRACE(value);
        Both([value](QScrollBar& bar) { bar.setValue(value); });
        Compare();
        EXPECT_EQ(cached.PicturesDrawn(), drawn);
    }
    // A new handle length draws the handle again, not the bar.
    Both([](QScrollBar& bar) { bar.setPageStep(40); });
    Compare();
    EXPECT_EQ(cached.PicturesDrawn(), drawn + 1);
}

TEST_F(CachedScrollBarTest, PaintsAsQScrollBarWhileAButtonIsDownOrForOtherStyles) {
    Both([](QScrollBar& bar) { bar.setValue(40); });
    QStyleOptionSlider option;
    option.initFrom(&cached);
    option.orientation = Qt::Vertical;
    option.minimum = 0;
    option.maximum = 100;
    option.pageStep = 20;
    option.sliderPosition = option.sliderValue = 40;
    const QPoint onHandle =
        fusion->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, &cached).center();
    Both([onHandle](QScrollBar& bar) { QTest::mousePress(&bar, Qt::LeftButton, Qt::NoModifier, onHandle); });
    ASSERT_TRUE(plain.isSliderDown());
    Compare();
    EXPECT_FALSE(cached.LastPaintCopied());
    Both([onHandle](QScrollBar& bar) { QTest::mouseRelease(&bar, Qt::LeftButton, Qt::NoModifier, onHandle); });
    Compare();
    EXPECT_TRUE(cached.LastPaintCopied());

    ASSERT_TRUE(windows);
    Both([this](QScrollBar& bar) { bar.setStyle(windows.get()); });
    Compare();
    EXPECT_FALSE(cached.LastPaintCopied());
}

// The application's own style, a proxy over Fusion with a name of its own (empty): the bar copies
// its pictures, and they are the proxy's paint. Over another style it paints as QScrollBar does.
TEST_F(CachedScrollBarTest, CopiesUnderAProxyOverFusionAsUnderFusion) {
    struct Case {
        const char* base;
        bool copies;
    };
    for (const Case& c : {Case{"Fusion", true}, Case{"Windows", false}}) {
        SCOPED_TRACE(c.base);
        QProxyStyle proxy(QStyleFactory::create(QString::fromLatin1(c.base)));
        Both([&proxy](QScrollBar& bar) {
            bar.setStyle(&proxy);
            bar.setValue(30);
        });
        Compare();
        EXPECT_EQ(cached.LastPaintCopied(), c.copies);
        Both([](QScrollBar& bar) { bar.setStyle(nullptr); });
    }
}

}  // namespace
