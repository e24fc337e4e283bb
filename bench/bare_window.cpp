// The reference of bench_app_shell's frame figures: a bare Qt window in a program of its own that
// links Qt Widgets alone (and fontconfig, which Qt loads in any case), so that its start holds
// what any Qt program's holds and nothing of Tavra's libraries. bench_app_shell starts it beside
// itself as a child, the way it starts the program, with the mode in TAVRA_BENCH_CHILD:
//   bare       a QWidget of the size in TAVRA_BENCH_SIZE in a plain QApplication;
//   bare-text  the same window with one line of the program's menu titles in the program's font,
//              its fonts read ahead as the program reads them: fontconfig's configuration on a
//              thread from main's first line, the font database on a thread once the Qt
//              application is made.
// At the end of the event that painted the window's first frame it prints the BARE line of
// FirstFrame.h and ends. Not meant to be run by hand.
#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QLabel>
#include <QWidget>

#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

#include "FirstFrame.h"
#include "platform/ThreadPlacement.h"

int main(int argc, char** argv) {
    const double atMain = BenchNowMs();
    const QByteArray mode = qgetenv("TAVRA_BENCH_CHILD");
    const bool text = mode == "bare-text";
    if (!text && mode != "bare") {
        std::fprintf(stderr, "bench_bare_window is started by bench_app_shell (TAVRA_BENCH_CHILD=bare or bare-text)\n");
        return 1;
    }
    // Started aside, off this thread's processor, as the program's own reading is.
    ThreadPlacement::OnceAside configRead;
    if (text) configRead.Start([] { (void)FcInit(); });
    bench::FramedApplication<QApplication> qtApp(argc, argv);
    std::thread fonts;
    if (text) {
        QFont font(QStringLiteral("Noto Sans CJK JP"));
        font.setPixelSize(13);
        QApplication::setFont(font);
        fonts = std::thread([&configRead] {
            configRead.Wait();
            (void)QFontDatabase::families();
        });
    }
    const double qtMade = BenchNowMs();
    QWidget window;
    window.setWindowTitle(QStringLiteral("bare"));
    if (text) {
        // The program's first window waits for the configuration's reading before its first text,
        // so that fontconfig does not read it a second time on this thread.
        configRead.Wait();
        auto* label = new QLabel(QStringLiteral("ファイル 編集 表示 移動 画像 オプション ウインドウ Help"), &window);
        label->move(8, 8);
    }
    if (!bench::ShowUntilFirstFrame(qtApp, window)) std::_Exit(1);
    if (fonts.joinable()) fonts.join();
    bench::PrintBareFrame(qtApp, window, atMain, qtMade);
    // No teardown (the fonts' threads are left as they are): the parent has its figures.
    std::_Exit(0);
}
