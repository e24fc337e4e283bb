// The file information window and the quick preview, timed on the main thread:
// - a new target to the painted window (24-megapixel JPEG, nothing cached): the main thread's
//   time from SetTarget through the paint (goal 16 ms), and until the preview is in place
//   (goal 80 ms);
// - 1,000 photos walked one item per frame with the window shown: every main-thread stretch
//   (a target change with its paint, each turn of the event loop), the 95th percentile and the
//   longest (goal: none over 16 ms);
// - the quick preview in our own window: a 24-megapixel JPEG until its picture is in place (goal
//   150 ms, as the picture window's first paint) and a 1 MB text file until it is painted (goal
//   50 ms).
// Run: QT_QPA_PLATFORM=offscreen build-release/bench/bench_fileinfo_window
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <vector>

#include "BenchEventLoop.h"
#include "BenchPictures.h"
#include "fileinfo/FileInfoMng.h"
#include "fileinfo/FileInfoViewerMng.h"
#include "fileinfo/QuickPreviewWindow.h"
#include "fileinfo/TavraQuickLookMng.h"
#include "fileinfo/WinInfoViewer.h"
#include "model/TavraFile.h"
#include "settings/AppPref.h"

namespace {

double Ms(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dir;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(QStringLiteral("config"))));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(dir.filePath(QStringLiteral("cache"))));
    QApplication app(argc, argv);
    AppPref::InitAppPref();
    FileInfoMng::InitFileInfoMng();
    TavraQuickLookMng::SetBus(QDBusConnection(QStringLiteral("bench-no-bus")));

    const QString photos = dir.filePath(QStringLiteral("photos"));
    QDir().mkpath(photos);
    const QString big = photos + QStringLiteral("/big.jpg");
    if (!bench::WritePhotoJpeg(big.toStdString(), 6000, 4000)) {
        std::fprintf(stderr, "cannot write the photo\n");
        return 1;
    }
    // Each name a file of its own for the program (no preview is cached by name); the bytes are
    // shared through hard links.
    std::vector<FolderItem> items;
    for (int i = 0; i < 1000; ++i) {
        const QString name = photos + QStringLiteral("/p%1.jpg").arg(i, 4, 10, QLatin1Char('0'));
        if (::link(QFile::encodeName(big).constData(), QFile::encodeName(name).constData()) != 0) return 1;
        items.emplace_back(name);
    }

    FileInfoViewerMng::FInfoViewer_SetVisible(true);
    FileInfoViewerMng::FInfoViewer_SetTarget(TavraFile::New(items[999]));
    bench::RunEventsUntil([] { return false; }, 300);
    WinInfoViewer* window = FileInfoViewerMng::Viewer();

    // A new target, painted.
    std::vector<double> targetMs, previewMs;
    for (int run = 0; run < 15; ++run) {
        QSignalSpy shown(window, &WinInfoViewer::PreviewShown);
        QElapsedTimer t;
        t.start();
        FileInfoViewerMng::FInfoViewer_SetTarget(TavraFile::New(items[size_t(run)]));
        window->repaint();
        targetMs.push_back(Ms(t));
        if (!bench::RunEventsUntil([&] { return shown.count() > 0; }, 5000)) return 1;
        previewMs.push_back(Ms(t));
    }
    std::printf("new target, main thread to painted: median %.2f ms, max %.2f ms (goal 16)\n", Percentile(targetMs, 0.5),
                Percentile(targetMs, 1.0));
    std::printf("new target, preview in place:       median %.2f ms, max %.2f ms (goal 80)\n", Percentile(previewMs, 0.5),
                Percentile(previewMs, 1.0));

    // The walk: one item per 16 ms frame, the event loop turning in between.
    std::vector<double> stretches, changes;
    for (size_t i = 0; i < items.size(); ++i) {
        QElapsedTimer t;
        t.start();
        FileInfoViewerMng::FInfoViewer_SetTarget(TavraFile::New(items[i]));
        window->repaint();
        changes.push_back(Ms(t));
        stretches.push_back(changes.back());
        QElapsedTimer frame;
        frame.start();
        while (frame.elapsed() < 16) {
            QElapsedTimer turn;
            turn.start();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
            stretches.push_back(Ms(turn));
        }
    }
    const auto over = std::count_if(stretches.begin(), stretches.end(), [](double ms) { return ms > 16.0; });
    std::printf("walk of %zu photos: target changes p95 %.2f ms; all %zu main-thread stretches p95 %.2f ms, longest %.2f ms, "
                "%td over 16 ms (goal: none)\n",
                items.size(), Percentile(changes, 0.95), stretches.size(), Percentile(stretches, 0.95), Percentile(stretches, 1.0), over);
    FileInfoViewerMng::FInfoViewer_SetVisible(false);

    // The quick preview in our own window.
    std::vector<double> pictureMs;
    for (int run = 0; run < 8; ++run) {
        TavraQuickLookMng::Hide();
        QElapsedTimer t;
        t.start();
        TavraQuickLookMng::Show(items[size_t(100 + run)]);
        QuickPreviewWindow* preview = TavraQuickLookMng::Window();
        if (!bench::RunEventsUntil([&] { return preview->Shown() == QuickPreviewWindow::Content::Picture; }, 10000)) return 1;
        preview->repaint();
        pictureMs.push_back(Ms(t));
    }
    std::printf("quick preview, 24 MP JPEG to picture painted: median %.2f ms, max %.2f ms (goal 150)\n", Percentile(pictureMs, 0.5),
                Percentile(pictureMs, 1.0));

    const QString text = dir.filePath(QStringLiteral("big.txt"));
    {
        QFile f(text);
        if (!f.open(QIODevice::WriteOnly)) return 1;
        QByteArray line = QStringLiteral("日本語の行とASCII text on one line, number ").toUtf8();
        while (f.size() < 1024 * 1024) f.write(line + QByteArray::number(f.size()) + '\n');
    }
    std::vector<double> textMs;
    for (int run = 0; run < 8; ++run) {
        TavraQuickLookMng::Hide();
        QElapsedTimer t;
        t.start();
        TavraQuickLookMng::Show(FolderItem(text));
        TavraQuickLookMng::Window()->repaint();
        textMs.push_back(Ms(t));
    }
    std::printf("quick preview, 1 MB text to painted: median %.2f ms, max %.2f ms (goal 50)\n", Percentile(textMs, 0.5),
                Percentile(textMs, 1.0));
    TavraQuickLookMng::TerminateTavraQuickLookMng();
    FileInfoViewerMng::ReleaseFInfoViewer();
    return 0;
}
