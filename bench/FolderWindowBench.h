#pragma once
// What the folder window's timing modes share: the application that times events (by type and
// receiver while a wheel step is split; every outermost event while a key step is probed), paint
// watchers, a folder window on the factory's window, and running the loop until something held.
#include <QApplication>
#include <QEvent>
#include <QMap>
#include <QPaintEvent>
#include <QTest>
#include <QWidget>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <utility>
#include <vector>

#include "CorpusFolder.h"
#include "FirstFrame.h"
#include "folderwindow/WinTabFolderView.h"
#include "model/TavraFile.h"
#include "model/TavraFileView.h"
#include "model/TavraFolder.h"
#include "model/TavraFolderMng.h"
#include "panels/TavraFileViewPanel.h"
#include "tasks/TaskMng.h"
#include "viewers/ViewerContentsUpdater.h"
#include "viewers/ViewerInterface.h"
#include "viewers/ViewerStatus.h"
#include "viewers/ViewerStatusTable.h"

inline double FwMax(const std::vector<double>& values) {
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

inline double ResidentMB() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Runs the loop until done() or the time is up; answers whether done() held.
using bench::RunUntil;

// Notes every paint of the grid, and the first at which a test on its cells held.
class FwPaintWatch : public QObject {
public:
    int paints = 0;
    double lastPaint = 0;
    double firstPaint = 0;
    std::function<bool()> test;
    double testHeldAt = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            const double now = BenchNowMs();
            if (paints++ == 0) firstPaint = now;
            lastPaint = now;
            if (test && testHeldAt == 0 && test()) testHeldAt = now;
        }
        return false;
    }
};

// Counts paint events by the class of the widget painted.
class FwPaintCounter : public QObject {
public:
    QMap<QByteArray, int> paints;
    QMap<QByteArray, double> pixels;  // area painted, in megapixels

protected:
    bool eventFilter(QObject* target, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            const QByteArray name(target->metaObject()->className());
            ++paints[name];
            for (const QRect& r : static_cast<QPaintEvent*>(event)->region())
                pixels[name] += double(r.width()) * r.height() / 1e6;
        }
        return false;
    }
};

// The application, timing each outermost event (by type and receiver class) while a step is
// being split: where a long step's events went.
class FwApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool recording = false;
    QMap<QByteArray, double> eventMs;

    // Time in paint events by widget class, at any depth, while recording.
    QMap<QByteArray, double> paintMs;

    // The step probe (keys and single modes): while it is on, the time of every outermost event is
    // added up, and for each test the end of the first outermost event in which a paint of the
    // watched widget (or of a widget inside it) found the test holding is noted.
    struct Probe {
        bool on = false;
        const QWidget* watched = nullptr;
        std::vector<std::function<bool()>> tests;
        std::vector<double> heldAt;  // per test; 0 until it held
        std::vector<bool> seen;      // per test, within the outermost event under way
        double busyMs = 0;
        QMap<QByteArray, double> events;  // outermost events of 0.5 ms or more, type:receiver class
        void Start(const QWidget* widget, std::vector<std::function<bool()>> paintTests) {
            *this = Probe();
            watched = widget;
            tests = std::move(paintTests);
            heldAt.assign(tests.size(), 0.0);
            seen.assign(tests.size(), false);
            on = true;
        }
    };
    Probe probe;

    bool notify(QObject* receiver, QEvent* event) override {
        if (probe.on) return probed(receiver, event);
        if (recording && depth > 0 && event->type() == QEvent::Paint) {
            const char* receiverClass = receiver->metaObject()->className();
            const double start = BenchNowMs();
            ++depth;
            const bool result = QApplication::notify(receiver, event);
            --depth;
            paintMs[receiverClass] += BenchNowMs() - start;
            return result;
        }
        if (!recording || depth > 0) {
            ++depth;
            const bool result = QApplication::notify(receiver, event);
            --depth;
            return result;
        }
        // The receiver may be gone once its event is delivered (a deferred delete): its class name
        // (static text of its meta-object) and the event's type are taken first.
        const char* receiverClass = receiver ? receiver->metaObject()->className() : "?";
        const int type = int(event->type());
        const double start = BenchNowMs();
        ++depth;
        const bool result = QApplication::notify(receiver, event);
        --depth;
        const double spent = BenchNowMs() - start;
        if (spent >= 0.2) eventMs[QByteArray::number(type) + ":" + receiverClass] += spent;
        return result;
    }

private:
    bool probed(QObject* receiver, QEvent* event) {
        if (depth > 0) {
            if (event->type() == QEvent::Paint && probe.watched && receiver->isWidgetType()) {
                const auto* widget = static_cast<const QWidget*>(receiver);
                if (widget == probe.watched || probe.watched->isAncestorOf(widget))
                    for (size_t i = 0; i < probe.tests.size(); ++i)
                        if (probe.heldAt[i] == 0 && !probe.seen[i] && probe.tests[i]()) probe.seen[i] = true;
            }
            ++depth;
            const bool result = QApplication::notify(receiver, event);
            --depth;
            return result;
        }
        const char* receiverClass = receiver ? receiver->metaObject()->className() : "?";
        const int type = int(event->type());
        const double start = BenchNowMs();
        ++depth;
        const bool result = QApplication::notify(receiver, event);
        --depth;
        const double end = BenchNowMs();
        probe.busyMs += end - start;
        if (end - start >= 0.5) probe.events[QByteArray::number(type) + ":" + receiverClass] += end - start;
        for (size_t i = 0; i < probe.tests.size(); ++i)
            if (probe.seen[i] && probe.heldAt[i] == 0) probe.heldAt[i] = end;
        return result;
    }

    int depth = 0;
};

// A folder window on the factory's window, sized, with the page's icon size.
struct FwWindow {
    ViewerInterfacePtr viewer;
    WinTabFolderView* window = nullptr;
    FwPaintWatch watch;

    FwWindow(int width, int height, int iconSize) {
        ViewerStatus::SetDefaultIconSize(iconSize);
        viewer = ViewerInterface::New();
        window = qobject_cast<WinTabFolderView*>(viewer->ViewerWindow());
        const ViewerWindowStatusPtr status = viewer->Status();
        status->ContainerWidth = width;
        status->ContainerHeight = height;
        Page()->IconSize = iconSize;
        window->MPanelM()->installEventFilter(&watch);
    }
    ~FwWindow() {
        if (window) window->MPanelM()->removeEventFilter(&watch);
        viewer->Close();
        QApplication::processEvents();
    }
    ViewerStatusPtr Page() const { return viewer->Status()->StatusTable()->CrStatus(); }
    TavraFileViewPanel* Grid() const { return window->MPanelM(); }
    ViewerContentsUpdater* Updater() const { return window->Updater(); }
    // Every visible cell painted from a picture made after its preview arrived.
    bool VisibleCellsDone() const {
        const TavraFolderPtr folder = viewer->Folder();
        const KiriRange range = viewer->GetRange();
        const int32_t last = std::min(range.EndPos, folder->Count());
        if (last < range.StartPos) return false;
        for (int32_t i = std::max(1, range.StartPos); i <= last; ++i) {
            const TavraFilePtr file = folder->GetContentsAtNum(i);
            if (!file || !file->IsPreviewLoaded() || file->FileView()->HasChanged.load()) return false;
        }
        return true;
    }
    int32_t Visible() {
        const Coodinates::sSize size = viewer->GetViewCount();
        return size.Width * size.Height;
    }
    bool LoaderIdle() const {
        const std::shared_ptr<TaskMng> loader = Updater() ? Updater()->LoaderTM() : nullptr;
        return !loader || !loader->IsRunning();
    }
    // Lets the updater look at once (as its timer would), then the events run.
    void Settle() {
        if (Updater()) Updater()->Fire();
        QApplication::processEvents();
    }
};

// One key step: the key pressed and released through the platform's road to the window (its
// shortcuts, then the focus widget), then the loop run until every paint test held (or limitMs
// went by), then settleMs more. Times in ms from just before the key.
struct FwKeyStep {
    double key = 0;               // the key's press and release handled
    std::vector<double> painted;  // per test: the frame in which it held painted (0: never)
    double busy = 0;              // main-thread time in events, key to the end of the settling
    bool done = false;            // every test held
    QMap<QByteArray, double> events;  // the probe's outermost events of 0.5 ms or more
};

inline FwKeyStep FwSendKey(FwApplication& app, QWidget* window, const QWidget* watched, Qt::Key key,
                           Qt::KeyboardModifiers modifiers, std::vector<std::function<bool()>> tests, int limitMs,
                           int settleMs) {
    FwKeyStep step;
    app.probe.Start(watched, std::move(tests));
    const double start = BenchNowMs();
    QTest::keyClick(window->windowHandle(), key, modifiers);
    step.key = BenchNowMs() - start;
    auto allHeld = [&app] {
        return std::all_of(app.probe.heldAt.begin(), app.probe.heldAt.end(), [](double at) { return at > 0; });
    };
    step.done = RunUntil(allHeld, limitMs);
    RunUntil([] { return false; }, settleMs);
    app.probe.on = false;
    for (const double at : app.probe.heldAt) step.painted.push_back(at > 0 ? at - start : 0);
    step.busy = app.probe.busyMs;
    step.events = app.probe.events;
    return step;
}

// The benchmark's modes kept in files of their own.
void BenchKeys(FwApplication& app, const QString& photos, const QStringList& previews);
void BenchSingle(FwApplication& app, const QString& folder);
// The quit mode: the parent starts children of this program, which run QuitChild.
void BenchQuit(const QString& root, const QString& photos, const QString& largePhotos);
bool IsQuitChild();
int QuitChild(int argc, char** argv);
