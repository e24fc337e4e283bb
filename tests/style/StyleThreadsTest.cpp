// Styles from several threads: two workers read properties, render patterns and fill through
// drawers while the main thread switches themes (run under ThreadSanitizer in CI).
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "framework/Graphics.h"
#include "framework/Picture.h"
#include "style/ImagePatt.h"
#include "style/TavraStyle.h"
#include "style/TavraStyleGraphics.h"
#include "ThemeSandbox.h"

namespace {

// Each theme uses a single colour for its text and for all of its pattern, so a reading or a
// filled pixel must be exactly one of two colours whichever theme is in force. Anything else is
// counted as wrong.
TEST(StyleThreads, WorkersReadAndRenderWhileTheMainThreadSwitchesThemes) {
    ThemeSandbox box;
    const QRgb colours[2] = {qRgb(0x10, 0x20, 0x30), qRgb(0x40, 0x50, 0x60)};
    const QString names[2] = {QStringLiteral("A"), QStringLiteral("B")};
    for (int i = 0; i < 2; ++i) {
        const QString path = ThemeSandbox::ThemePath(QStringLiteral("shipped"), names[i]);
        // The mask drops the alpha that qRgb sets, so theme A gets &c102030.
        const QString colour = QStringLiteral("&c%1").arg(colours[i] & 0xFFFFFF, 6, 16, QLatin1Char('0'));
        box.MakeTheme(QStringLiteral("shipped"), names[i],
                      {QStringLiteral("test.threads.*fillPatt=[bg]"), QStringLiteral("test.threads.*textColor=[") + colour + ']'});
        box.MakeFile(path + QStringLiteral("/bg/patt.ppref"),
                     ThemeSandbox::Document(QStringLiteral("Class:ImagePatt"), 100,
                                            {QStringLiteral("ImgExtension=[png]"), QStringLiteral("ImgResizeMethodX=[1]"),
                                             QStringLiteral("ColorBackground=[") + colour + ']'}));
        box.MakePng(path + QStringLiteral("/bg/2.png"), 3, 2, colours[i]);
        box.MakePng(path + QStringLiteral("/bg/5.png"), 4, 4, colours[i]);
    }
    // Loaded before the workers start, so they begin with a theme that has both settings.
    ASSERT_TRUE(box.Load(QStringLiteral("shipped"), names[0]));

    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::atomic<int> rendered{0};
    // Runs in both threads at once. Drawer and canvas belong to the one thread, while the flag and
    // counters are shared and therefore atomic. Style and drawer are fetched once and kept, so
    // they have to go on answering across theme switches.
    auto worker = [&] {
        const auto style = TavraStyle::StyleForPackage(QStringLiteral("test.threads"));
        TavraStyleGraphics drawer(QStringLiteral("test.threads"));
        const PicturePtr canvas = Picture::New(40, 16);
        while (!stop.load()) {
            const Color colour = style->PropColor(QStringLiteral("textColor"));
            const QRgb text = qRgb(colour.Red, colour.Green, colour.Blue);
            if (text != colours[0] && text != colours[1]) ++wrong;
            // A null pattern is passed over, but a pattern that yields no picture counts as wrong.
            if (const auto pattern = style->PropImgPatt(QStringLiteral("fillPatt"))) {
                const PicturePtr picture = pattern->CreateImg(30, 12);
                if (!picture) ++wrong;
            }
            drawer.FillRect(canvas->Graphics(), 0, 0, 40, 16);
            // Alpha is forced to opaque because the expected colours are.
            const QRgb filled = canvas->Image().pixel(20, 8) | 0xFF000000;
            if (filled != colours[0] && filled != colours[1]) ++wrong;
            ++rendered;
        }
    };
    std::thread first(worker);
    std::thread second(worker);
    // Begins with A, which is already loaded, so loading the current theme again is covered too.
    for (int i = 0; i < 60; ++i) ASSERT_TRUE(box.Load(QStringLiteral("shipped"), names[i % 2]));
    while (rendered.load() < 40) std::this_thread::yield();
    // Set only after 40 rounds by the workers together, however quickly the switches went by.
    stop = true;
    first.join();
    second.join();
    // Read after both joins, when the count can't change any more.
    EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
