#pragma once
// What the start-up benchmark's child processes share (bench_app_shell's own and the bare window's
// program, bench_bare_window): the end of the event in which each window was first painted (its
// first frame), CPU times, the polled loop they wait in, and the bare window's run and the line it
// reports. Qt Widgets only: the bare window's program links nothing else of the tree.
#include <QApplication>
#include <QByteArray>
#include <QEvent>
#include <QEventLoop>
#include <QList>
#include <QThread>
#include <QWidget>

#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <map>
#include <vector>

#include "CorpusFolder.h"

namespace bench {

// CPU time in ms: of this thread (CLOCK_THREAD_CPUTIME_ID), or of the whole process, every thread
// (CLOCK_PROCESS_CPUTIME_ID).
inline double CpuMs(clockid_t clock) {
    timespec t{};
    ::clock_gettime(clock, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The Qt application of a child, noting the end of the outermost event in which each window
// was first painted: its first frame (BenchNowMs), and the main thread's CPU time then.
template <class Base>
class FramedApplication : public Base {
public:
    using Base::Base;
    std::map<const QWidget*, double> frameAt;
    std::map<const QWidget*, double> frameCpuAt;

    bool notify(QObject* receiver, QEvent* event) override {
        // The depth and the frames are the main thread's: an event sent on another thread (a
        // helper thread's own objects) must not touch them.
        if (QThread::currentThread() != Base::thread()) return Base::notify(receiver, event);
        if (depth > 0 && event->type() == QEvent::Paint && receiver->isWidgetType()) {
            const QWidget* top = static_cast<QWidget*>(receiver)->window();
            if (!frameAt.count(top)) painting.push_back(top);
        }
        ++depth;
        const bool result = Base::notify(receiver, event);
        --depth;
        if (depth == 0 && !painting.empty()) {
            const double end = BenchNowMs();
            const double cpu = CpuMs(CLOCK_THREAD_CPUTIME_ID);
            for (const QWidget* top : painting) {
                frameAt.emplace(top, end);
                frameCpuAt.emplace(top, cpu);
            }
            painting.clear();
        }
        return result;
    }

private:
    int depth = 0;
    std::vector<const QWidget*> painting;
};

// Runs the events until done() or limitMs; false on the limit. Main thread.
inline bool RunUntil(const std::function<bool()>& done, int limitMs) {
    const double end = BenchNowMs() + limitMs;
    while (!done()) {
        if (BenchNowMs() > end) return false;
        QApplication::processEvents(QEventLoop::AllEvents);
        if (!done()) ::usleep(100);
    }
    return true;
}

// A bare window's run: sizes `window` as the parent asks (TAVRA_BENCH_SIZE, "<width>x<height>",
// else 720 x 580), shows it and runs the events until its first frame; false, said on stderr,
// when it did not paint within 20 s.
inline bool ShowUntilFirstFrame(FramedApplication<QApplication>& app, QWidget& window) {
    const QList<QByteArray> size = qgetenv("TAVRA_BENCH_SIZE").split('x');
    window.resize(size.size() == 2 ? size[0].toInt() : 720, size.size() == 2 ? size[1].toInt() : 580);
    window.show();
    if (RunUntil([&] { return app.frameAt.count(&window) > 0; }, 20000)) return true;
    std::fprintf(stderr, "the bare window did not paint\n");
    return false;
}

// The line the parent reads from a bare window's run, on stdout:
// "BARE <main reached> <Qt application made> <first frame ended> <process CPU now> <main thread's CPU at the frame>",
// times of BenchNowMs and CPU times, all in ms.
inline void PrintBareFrame(FramedApplication<QApplication>& app, const QWidget& window, double atMain, double qtMade) {
    std::printf("BARE %.3f %.3f %.3f %.3f %.3f\n", atMain, qtMade, app.frameAt[&window], CpuMs(CLOCK_PROCESS_CPUTIME_ID),
                app.frameCpuAt[&window]);
    std::fflush(stdout);
}

}  // namespace bench
