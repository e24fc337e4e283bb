// Picture memory with many opened pictures: 50 JPEG files of 24 megapixels (6000 x 4000, 96 MB
// of pixels each) opened as items in three windows, every tab visited in turn (the shown item's
// picture taken on a worker and held while it is shown, as the view holds it; the tab left is
// ReleaseImg'd), and an edit put back on every eighth item (a changed copy saved into its stack,
// as the edit chain's put-back step does), so that edited states exist. A second round visits
// every tab again: dropped pictures are read from their files, written ones from the disk cache.
//
// Prints the peak RSS (VmHWM, reset after the files are made), the picture budget, the bound
// (budget + one shown picture per window + 150 MB), the disk-cache bytes written and how many
// unedited pictures the registry dropped instead of writing them.
//
// Usage: bench_picturewindow_memory [budget MiB]   (default: this machine's default budget)
// Run it on a Release build, e.g. taskset -c 2-7 build/bench/bench_picturewindow_memory 512.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "framework/FolderItem.h"
#include "framework/Picture.h"
#include "picturewindow/PVTItem.h"
#include "tasks/PVTPictureSource.h"
#include "picturewindow/PVTPref.h"
#include "picturewindow/StackablePicture.h"
#include "tasks/CPicMng.h"
#include "tasks/PictureMemoryMng.h"

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr int kFiles = 50;
constexpr int kWindows = 3;
constexpr int kDistinct = 5;  // distinct pictures encoded; the other files are copies
constexpr int64_t kPictureBytes = int64_t(kWidth) * kHeight * 4;
constexpr int64_t kMB = 1'000'000;

int64_t StatusKb(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(key) + ":";
    while (std::getline(status, line))
        if (line.rfind(prefix, 0) == 0) return std::atoll(line.c_str() + prefix.size());
    return -1;
}

// Resets VmHWM to the present RSS (Linux: "5" into clear_refs).
void ResetPeak() {
    std::ofstream refs("/proc/self/clear_refs");
    refs << "5";
}

void MakeFiles(const QString& folder) {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    for (int k = 0; k < kDistinct; ++k) {
        for (int y = 0; y < kHeight; ++y) {
            QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < kWidth; ++x) row[x] = qRgb((x / 8 + k * 40) & 0xFF, (y / 8) & 0xFF, ((x ^ y) >> 4) & 0xFF);
        }
        image.save(folder + QStringLiteral("/p%1.jpg").arg(k, 2, 10, QLatin1Char('0')), "JPEG", 85);
    }
    for (int i = kDistinct; i < kFiles; ++i)
        QFile::copy(folder + QStringLiteral("/p%1.jpg").arg(i % kDistinct, 2, 10, QLatin1Char('0')),
                    folder + QStringLiteral("/p%1.jpg").arg(i, 2, 10, QLatin1Char('0')));
}

int64_t FolderBytes(const FolderItem& folder) {
    if (folder.IsNull()) return 0;
    int64_t total = 0;
    for (const QFileInfo& info : QDir(folder.NativePath()).entryInfoList(QDir::Files | QDir::Hidden)) total += info.size();
    return total;
}

// A worker's call, as the view's load and the edit chain make them.
template <typename F>
void OnWorker(F&& work) {
    std::thread worker(std::forward<F>(work));
    worker.join();
}

struct Window {
    std::vector<PVTItemPtr> tabs;
    PVTItemPtr shown;
    PicturePtr shownPicture;  // what the view holds while the tab is shown
};

int64_t g_writtenBytes = 0;  // disk-cache bytes, summed at every step (files come and go)

void Visit(Window& window, const PVTItemPtr& item, bool edit) {
    if (window.shown == item) return;
    window.shownPicture.reset();
    if (window.shown) window.shown->ReleaseImg();
    window.shown = item;
    OnWorker([item, edit, &window] {
        PicturePtr picture = item->Picture();
        if (!picture) {
            std::fprintf(stderr, "no picture for %s\n", qPrintable(item->FolderItem().Name()));
            return;
        }
        if (edit) {
            // The put-back of a changed picture.
            PicturePtr changed = picture->Clone();
            {
                QPainter painter(&changed->Image());
                painter.fillRect(100, 100, 2000, 1000, QColor(250, 20, 20));
            }
            const StackablePicturePtr stack = item->PictureStack();
            stack->Save();
            stack->ChangePicture(changed);
            item->MarkEditedByChain();
            picture = stack->Picture();
        }
        window.shownPicture = std::move(picture);
    });
    QCoreApplication::processEvents();
}

// Where the memory is: the registry's pictures, the pictures the sources keep, the pool's free
// pixel buffers.
void Phase(const char* name) {
    std::printf("%-14s peak %5lld MB, RSS %5lld MB: registered %4lld MB, kept by sources %4lld MB, free pooled buffers %4lld MB\n",
                name, static_cast<long long>(StatusKb("VmHWM") * 1024 / kMB),
                static_cast<long long>(StatusKb("VmRSS") * 1024 / kMB),
                static_cast<long long>(CPicMng::PictureSizeOnMemoryByte() / kMB),
                static_cast<long long>(PVTPictureSource::KeptBytes() / kMB),
                static_cast<long long>(PVTPictureSource::PooledBufferBytes() / kMB));
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int64_t budget = argc > 1 ? int64_t(std::atoll(argv[1])) * 1024 * 1024
                                    : PictureMemoryMng::DefaultBudgetByte(PictureMemoryMng::PhysicalMemoryByte());

    QTemporaryDir dir;
    const QString files = dir.path() + QStringLiteral("/files");
    QDir().mkpath(files);
    std::printf("making %d JPEG files of %d x %d ...\n", kFiles, kWidth, kHeight);
    std::fflush(stdout);
    MakeFiles(files);

    CPicMng::InitCPicMngAt(FolderItem(dir.path() + QStringLiteral("/cache")));
    CPicMng::SetMaxMemSizeByte(budget);
    const FolderItem cache = CPicMng::CashFolder();
    ResetPeak();
    const int64_t startKb = StatusKb("VmRSS");

    {
        // Opening: each file into the next window in turn; the newest tab of a window is shown.
        std::vector<Window> windows(kWindows);
        for (int i = 0; i < kFiles; ++i) {
            const FolderItem file(files + QStringLiteral("/p%1.jpg").arg(i, 2, 10, QLatin1Char('0')));
            Window& window = windows[size_t(i % kWindows)];
            auto item = std::make_shared<PVTItem>(file, nullptr);
            if (!item->IsItemInitted()) {
                std::fprintf(stderr, "cannot open %s\n", qPrintable(file.NativePath()));
                return 1;
            }
            window.tabs.push_back(item);
            window.shownPicture.reset();
            if (window.shown) window.shown->ReleaseImg();
            window.shown = item;
            g_writtenBytes = std::max(g_writtenBytes, FolderBytes(cache));
        }

        Phase("after opening");
        // Two rounds over every tab, the windows in turn; the first round edits every eighth.
        int64_t edits = 0;
        for (int round = 0; round < 2; ++round) {
            for (size_t t = 0; t < windows[0].tabs.size(); ++t)
                for (int w = 0; w < kWindows; ++w) {
                    Window& window = windows[size_t(w)];
                    if (t >= window.tabs.size()) continue;
                    const bool edit = round == 0 && (t * kWindows + size_t(w)) % 8 == 3;
                    edits += edit;
                    Visit(window, window.tabs[t], edit);
                    g_writtenBytes = std::max(g_writtenBytes, FolderBytes(cache));
                }
            Phase(round == 0 ? "after round 1" : "after round 2");
        }

        const int64_t peakKb = StatusKb("VmHWM");
        const int64_t bound = budget + kWindows * kPictureBytes + 150 * kMB;
        std::printf("pictures: %d files, %d windows, %lld edited, picture %lld MB\n", kFiles, kWindows,
                    static_cast<long long>(edits), static_cast<long long>(kPictureBytes / kMB));
        std::printf("budget:            %8lld MB\n", static_cast<long long>(budget / kMB));
        std::printf("bound:             %8lld MB  (budget + %d shown pictures + 150 MB)\n",
                    static_cast<long long>(bound / kMB), kWindows);
        std::printf("peak RSS (VmHWM):  %8lld MB  (RSS before opening %lld MB)  %s\n",
                    static_cast<long long>(peakKb * 1024 / kMB), static_cast<long long>(startKb * 1024 / kMB),
                    peakKb * 1024 <= bound ? "within the bound" : "ABOVE THE BOUND");
        std::printf("disk cache:        %8lld MB written in all, %lld MB at most at once, %lld MB now (%d on disk)\n",
                    static_cast<long long>(CPicMng::BytesWrittenToDisk() / kMB),
                    static_cast<long long>(g_writtenBytes / kMB), static_cast<long long>(FolderBytes(cache) / kMB),
                    CPicMng::CountOnDisk());
        std::printf("dropped, not written (unedited, reloadable): %d now\n", CPicMng::CountDropped());
        std::printf("registered in memory: %lld MB\n",
                    static_cast<long long>(CPicMng::PictureSizeOnMemoryByte() / kMB));
        for (Window& window : windows) window.shownPicture.reset();
    }
    QCoreApplication::processEvents();
    CPicMng::TerminateCPicMng();
    return 0;
}
