// The developer tools' speed goals, figures printed:
// - one object-count monitor update with 200 reporting classes and 1,000,000 live objects
//   (goal ≤ 5 ms);
// - 1,000,000 heap objects the size of a TavraFile made and dropped on 8 threads, counted by the
//   live-object registry against the same objects uncounted, in the same run (goal ≤ 1.2×);
// - each developer window from its accessor to its first painted frame (goal ≤ 100 ms);
// - the picture resizer window on a 24-megapixel picture (time printed).
// Run: QT_QPA_PLATFORM=offscreen build-release/bench/bench_devtools
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "BenchEventLoop.h"
#include "BenchTargets.h"
#include "devtools/DevTestWindows.h"
#include "devtools/WinDebugSandBox.h"
#include "devtools/WinMemChecker.h"
#include "framework/Runtime.h"
#include "model/TavraFile.h"

namespace {
// RuntimeCounted takes the class itself as its argument, so every N is a class of its own to the
// registry: 200 values of N give 200 reporting classes.
template <int N>
struct Probe : RuntimeCounted<Probe<N>> {
    int value = N;
};

// Holds vectors of different Probe types behind shared_ptr<void>. The objects stay alive, and so
// counted, until the Population goes out of scope.
struct Population {
    std::vector<std::shared_ptr<void>> keep;
};

// Makes one vector of `each` probes per N by folding over the comma operator. The deleter casts
// back to the exact vector type, because deleting through void* would run no destructors and the
// probes would never be destroyed.
template <int... N>
void Populate(Population& p, int each, std::integer_sequence<int, N...>) {
    (p.keep.push_back(std::shared_ptr<void>(new std::vector<Probe<N>>(static_cast<size_t>(each)),
                                            [](void* v) { delete static_cast<std::vector<Probe<N>>*>(v); })),
     ...);
}

constexpr size_t kFileSize = sizeof(TavraFile);
// The virtual destructor brings one vtable pointer, and pad fills the rest up to the size of a
// TavraFile.
struct PlainObject {
    virtual ~PlainObject() = default;
    char pad[kFileSize - sizeof(void*)];
};
struct CountedObject : RuntimeCounted<CountedObject> {
    virtual ~CountedObject() = default;
    // The counting base is taken off the padding too, so both objects ask the allocator for the
    // same size and the ratio shows the counting alone. An empty base still has sizeof 1; rounding
    // up to the pointer's alignment makes up for that byte.
    char pad[kFileSize - sizeof(void*) - sizeof(RuntimeCounted<CountedObject>)];
};

// Returns milliseconds for the whole run, thread start and join included. Each thread deletes what
// it made, 1000 objects at a time, so with 8 threads at most 8000 objects are alive at once.
template <class T>
double MakeAndDrop(int threads, int total) {
    QElapsedTimer timer;
    timer.start();
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([=] {
            std::vector<T*> batch;
            batch.reserve(1000);
            // With 1,000,000 objects on 8 threads each share is 125,000, or 125 batches. A share
            // that is no multiple of 1000 is rounded up to a whole batch.
            for (int made = 0; made < total / threads; made += 1000) {
                for (int i = 0; i < 1000; ++i) batch.push_back(new T);
                for (T* o : batch) delete o;
                // Keeps the reserved capacity, so the list of pointers allocates only once per
                // thread.
                batch.clear();
            }
        });
    for (std::thread& w : workers) w.join();
    return timer.nsecsElapsed() / 1e6;
}

class FirstPaint : public QObject {
public:
    bool painted = false;
    // Runs before the widget handles the event; returning false lets the paint go on to it.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) painted = true;
        return false;
    }
};

template <class W>
double AccessorToFirstFrame() {
    QElapsedTimer timer;
    timer.start();
    FirstPaint watch;
    QPointer<QWidget> window = W::Instance();
    window->installEventFilter(&watch);
    // Paints a visible window at once instead of queueing the paint. The wait below covers a
    // window whose paint comes later through the event loop.
    window->repaint();
    bench::RunEventsUntil([&] { return watch.painted; }, 5000);
    // Read before the window is closed, so tearing it down isn't part of the figure.
    const double ms = timer.nsecsElapsed() / 1e6;
    window->removeEventFilter(&watch);
    window->close();
    // No event loop runs between measurements, so deferred deletions are carried out here. A
    // window that deletes itself on close is then gone before the next Instance() call.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return ms;
}
}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);

    {
        Population population;
        // 200 classes of 5000 objects make the 1,000,000 live objects. They are freed at the end
        // of this block, before the allocation test starts.
        Populate(population, 5000, std::make_integer_sequence<int, 200>());
        WinMemChecker* monitor = WinMemChecker::Instance();
        // The first update is left out of the times, so the median describes an update of a
        // monitor already filled.
        monitor->Update();
        std::vector<double> times;
        for (int round = 0; round < 15; ++round) {
            QElapsedTimer timer;
            timer.start();
            monitor->Update();
            times.push_back(timer.nsecsElapsed() / 1e6);
        }
        std::printf("monitor update, %lld live objects in %zu classes: %.3f ms (goal <= 5)\n",
                    static_cast<long long>(Runtime::ObjectCount()), Runtime::ClassCounts().size(), bench::Median(times));
        monitor->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    {
        std::vector<double> plain, counted;
        // The two kinds take turns, so a change in the machine's load during the run falls on both
        // sides of the ratio.
        for (int round = 0; round < 7; ++round) {
            plain.push_back(MakeAndDrop<PlainObject>(8, 1'000'000));
            counted.push_back(MakeAndDrop<CountedObject>(8, 1'000'000));
        }
        const double p = bench::Median(plain), c = bench::Median(counted);
        std::printf("1,000,000 objects of %zu bytes on 8 threads: uncounted %.2f ms, counted %.2f ms, %.2fx (goal <= 1.2)\n",
                    sizeof(CountedObject), p, c, c / p);
    }

    const std::vector<std::pair<const char*, std::function<double()>>> windows = {
        {"WinDebugSandBox", AccessorToFirstFrame<WinDebugSandBox>},
        {"WinMemChecker", AccessorToFirstFrame<WinMemChecker>},
        {"WinDebugSandBox_Rect", AccessorToFirstFrame<WinDebugSandBox_Rect>},
        {"WinDebugSandBox_Picture", AccessorToFirstFrame<WinDebugSandBox_Picture>},
        {"WinDebugSandBox_Style", AccessorToFirstFrame<WinDebugSandBox_Style>},
        {"WinDebugSandbox_PicResizer", AccessorToFirstFrame<WinDebugSandbox_PicResizer>},
        {"WinDebugSandBox_Report", AccessorToFirstFrame<WinDebugSandBox_Report>},
        {"WinDebugSandBox_VerCheck", AccessorToFirstFrame<WinDebugSandBox_VerCheck>},
        {"WinDebugSandBox_Tween", AccessorToFirstFrame<WinDebugSandBox_Tween>},
        {"WinDebugSandBox_Tween2", AccessorToFirstFrame<WinDebugSandBox_Tween2>},
        {"WinDebugSandBox_TvFView", AccessorToFirstFrame<WinDebugSandBox_TvFView>},
        {"WinDebugSandBox_CoreImage", AccessorToFirstFrame<WinDebugSandBox_CoreImage>},
    };
    for (const auto& [name, measure] : windows) {
        measure();  // the first opening pays for fonts and styles once
        std::vector<double> times;
        for (int round = 0; round < 5; ++round) times.push_back(measure());
        std::printf("%-28s accessor to first frame: %.2f ms (goal <= 100)\n", name, bench::Median(times));
    }

    {
        WinDebugSandbox_PicResizer* w = WinDebugSandbox_PicResizer::Instance();
        PicturePtr big = Picture::New(6000, 4000);
        QElapsedTimer timer;
        // Started after the window and the picture are made, so only OpenPicture is timed.
        timer.start();
        w->OpenPicture(big);
        const double open = timer.nsecsElapsed() / 1e6;
        w->TFWidth()->setText(QStringLiteral("3000"));
        w->TFHeight()->setText(QStringLiteral("2000"));
        // Restarted after the fields are filled in: the second figure is UpdateResize alone.
        timer.restart();
        w->UpdateResize();
        const double update = timer.nsecsElapsed() / 1e6;
        std::printf("resizer window, 24-megapixel picture: opening (preview and 1:1 result) %.1f ms, update to 3000x2000 %.1f ms\n",
                    open, update);
        w->close();
    }
    return 0;
}
