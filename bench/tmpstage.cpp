// TEMPORARY stage timings (not to be committed).
#include <QGuiApplication>
#include <QImage>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>
#include "controls/KiriImgView.h"
#include "controls/KiriImgViewScaledCache.h"
#include "tasks/PVTPictureDecode.h"
#include "tasks/PVTPictureSource.h"
// Times the stages of turning one picture file into an image fitted to 1920 x 1080, in
// milliseconds of wall clock and CPU. Given just a file, it runs reduced decode, full decode and
// two fits, five times over. A further argument, whatever its value, leaves only the fit, repeated
// ten times on one decoded picture.
static double now() { return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count(); }
// Counts the calling thread alone, so work handed to other threads shows in the wall time but not
// here; 2 s and 500,000,000 ns give 2500.
static double cpu() { timespec t; clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t); return t.tv_sec * 1e3 + t.tv_nsec / 1e6; }
int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const FolderItem file(QString::fromLocal8Bit(argv[1]));
    if (argc > 2) {
        auto full = PVTPictureDecode::Full(file, nullptr);
        const QSize fit = KiriImgView::FittedSize(full.picture->Image().size(), QSize(1920, 1080), 1.0);
        for (int rep = 0; rep < 10; ++rep) {
            double w0 = now(), c0 = cpu();
            QImage a = KiriImgViewScaledCache::Fitted(*full.picture, fit, KiriImgViewScaledCache::Urgency::Ahead);
            std::printf("fitted-one %.1f (cpu %.1f)\n", now() - w0, cpu() - c0);
        }
        return 0;
    }
    for (int rep = 0; rep < 5; ++rep) {
        double w0 = now(), c0 = cpu();
        auto red = PVTPictureDecode::Reduced(file, QSize(1920, 1080));
        double w1 = now(), c1 = cpu();
        auto full = PVTPictureDecode::Full(file, nullptr);
        double w2 = now(), c2 = cpu();
        // Runs after w2 is read, so this size calculation counts towards fitted-one.
        const QSize fit = KiriImgView::FittedSize(full.picture->Image().size(), QSize(1920, 1080), 1.0);
        QImage a = KiriImgViewScaledCache::Fitted(*full.picture, fit, KiriImgViewScaledCache::Urgency::Ahead);
        double w3 = now(), c3 = cpu();
        QImage b = KiriImgViewScaledCache::Fitted(*full.picture, fit, KiriImgViewScaledCache::Urgency::Awaited);
        double w4 = now(), c4 = cpu();
        // The comparison of the two images comes after w4 and c4 are read, so it adds to no stage.
        std::printf("reduced %.1f (cpu %.1f) full %.1f (cpu %.1f) fitted-one %.1f (cpu %.1f) fitted-pool %.1f (cpu %.1f) same %d\n",
                    w1 - w0, c1 - c0, w2 - w1, c2 - c1, w3 - w2, c3 - c2, w4 - w3, c4 - c3, int(a == b));
    }
}
