// Converting photos in place: 20 photos of 24 megapixels (6000 x 4000) from JPEG to PNG with
// ViewerOFI_ExchangeTo, the posted batch run on a background manager of one worker, as the
// program runs it. Prints the time per file and the process's peak memory (ru_maxrss); target:
// peak under 400 MB (one photo decoded at a time).
//
// The photos are made in a temporary folder by a child process, so that the peak is the
// conversion's own. Usage: bench_viewers_convert [number of photos]
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QThread>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "model/TavraFolder.h"
#include "model/TavraFolderMng.h"
#include "tasks/AppBackGround.h"
#include "tasks/TaskMng.h"
#include "viewers/ViewerInterface.h"
#include "viewers/ViewerOFIPost.h"
#include "viewers/ViewerOptionalFuncsInterface.h"

namespace {

constexpr int kPhotoWidth = 6000;
constexpr int kPhotoHeight = 4000;

double nowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

double peakMb() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// A photo-like picture: smooth colour fields with fine grain, so that neither codec has it easy.
bool makePhotos(const QString& folder, int count) {
    QImage image(kPhotoWidth, kPhotoHeight, QImage::Format_RGB32);
    std::mt19937 random(20);
    for (int y = 0; y < kPhotoHeight; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < kPhotoWidth; ++x) {
            const int grain = int(random() % 24);
            row[x] = qRgb((x * 255 / kPhotoWidth + grain) & 255, (y * 255 / kPhotoHeight + grain) & 255,
                          ((x + y) / 40 + grain) & 255);
        }
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(90);
    if (!writer.write(image)) return false;
    for (int i = 1; i <= count; ++i) {
        QFile file(folder + QStringLiteral("/photo%1.jpg").arg(i, 2, 10, QLatin1Char('0')));
        if (!file.open(QIODevice::WriteOnly) || file.write(jpeg) != jpeg.size()) return false;
    }
    std::printf("made %d photos of %d x %d, %.1f MB each as JPEG\n", count, kPhotoWidth, kPhotoHeight,
                double(jpeg.size()) / (1024.0 * 1024.0));
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    QTemporaryDir temporary(QDir::tempPath() + QStringLiteral("/tavra-bench-convert-XXXXXX"));
    if (!temporary.isValid()) return 1;
    const QString folder = temporary.path();

    std::fflush(stdout);
    const pid_t child = ::fork();
    if (child == 0) {
        const bool made = makePhotos(folder, count);
        std::fflush(stdout);
        ::_exit(made ? 0 : 1);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "could not make the photos\n");
        return 1;
    }

    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const double startPeak = peakMb();
    std::shared_ptr<TaskMng> manager = TaskMng::Create(1, 5);
    SetAppBackGround(manager);
    TaskPtr posted;
    ViewerOFIPost::SetPoster([&](const TaskPtr& task) { posted = task; });

    ViewerInterfacePtr viewer = ViewerInterface::New();
    viewer->Open(TavraFolderMng::NewTavraFolderForMainView(FolderItem(folder)));
    viewer->Folder()->Count();
    viewer->Folder()->SelectAll();

    const double start = nowMs();
    if (!ViewerOptionalFuncsInterface::ViewerOFI_ExchangeTo(viewer, QStringLiteral("PNGf")) || !posted) {
        std::fprintf(stderr, "the conversion was not posted\n");
        return 1;
    }
    manager->AddTask(posted);
    while (!posted->IsFinished()) {
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    const double elapsed = nowMs() - start;
    manager->WaitUntilThreadsEnded(10000);
    manager->Update();

    const QStringList pngs = QDir(folder).entryList({QStringLiteral("*.png")}, QDir::Files);
    const QStringList jpegs = QDir(folder).entryList({QStringLiteral("*.jpg")}, QDir::Files);
    std::printf("converted %lld of %d photos (%lld JPEG left), errors %d\n", (long long)pngs.size(), count,
                (long long)jpegs.size(), posted->ErrorCode());
    std::printf("time: %.0f ms in all, %.0f ms per file\n", elapsed, elapsed / count);
    std::printf("peak memory: %.0f MB (%.0f MB before converting); target under 400 MB\n", peakMb(), startPeak);
    viewer->Close();
    return pngs.size() == count ? 0 : 1;
}
