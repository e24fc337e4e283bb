// Saving a photo through the save step (TSavePicture), as the picture window's save and a folder
// window's batch edit do: a 24-megapixel (6000 x 4000) JPEG saved over itself unchanged (the step
// reads the file, finds the same picture and writes nothing), saved with one pixel changed (the
// file read and compared, then the picture encoded and written), the comparison alone
// (PicEditSave::FileHoldsPicture) and the encoding alone; then the JPEG save at quality 90 as a new
// file (encoded by our libjpeg-turbo writer, written through the atomic-save helper, fsync
// included) beside `vips copy photo.v out.jpg[Q=90]` on the same picture, with the fsync's share of
// our save. Prints the median of each over the runs.
// Usage: bench_picedit_save [runs]
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <unistd.h>
#include <vector>

#include "foundation/AtomicSave.h"
#include "framework/FolderItem.h"
#include "framework/Picture.h"
#include "picedit/PicEditSave.h"
#include "picedit/TOpenImage.h"
#include "picedit/TSavePicture.h"
#include "platform/GraphicsExporter.h"

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

double nowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

QImage photoImage() {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    std::mt19937 random(7);
    for (int y = 0; y < kHeight; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < kWidth; ++x) {
            const int grain = int(random() % 24);
            row[x] = qRgb((x * 255 / kWidth + grain) & 255, (y * 255 / kHeight + grain) & 255, ((x + y) / 40 + grain) & 255);
        }
    }
    return image;
}

QByteArray photoJpeg(const QImage& image) {
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(90);
    writer.write(image);
    return jpeg;
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The fsync of freshly written bytes of that size, alone: what the atomic save pays for the data
// to reach the disk.
double fsyncMs(const QString& path, const QByteArray& bytes) {
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return 0;
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n <= 0) break;
        done += n;
    }
    const double start = nowMs();
    ::fsync(fd);
    const double spent = nowMs() - start;
    ::close(fd);
    ::unlink(native.constData());
    return spent;
}

// `vips copy photo.v out.jpg[Q=90]`, one process per run (its start-up included); -1 without vips.
double vipsSaveMs(const QString& vips, const QString& photoV, const QString& out) {
    QProcess process;
    QElapsedTimer timer;
    timer.start();
    process.start(vips, {QStringLiteral("copy"), photoV, out + QStringLiteral("[Q=90]")});
    if (!process.waitForFinished(120000) || process.exitCode() != 0) return -1;
    return double(timer.nsecsElapsed()) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir temporary(QDir::tempPath() + QStringLiteral("/tavra-bench-save-XXXXXX"));
    if (!temporary.isValid()) return 1;
    const QString path = temporary.path() + QStringLiteral("/photo.jpg");
    const QImage image = photoImage();
    const QByteArray original = photoJpeg(image);
    if (!writeFile(path, original)) return 1;
    const FolderItem file(path);
    const GraphicsExporterPtr jpeg = GraphicsExporter::GetQTGraphicsExporter(QStringLiteral("JPEG"));
    const PicturePtr same = TOpenImage::OpenPicture(file);
    if (!jpeg || !same) return 1;
    const PicturePtr changed = same->Clone();
    changed->Image().setPixel(10, 10, qRgb(0, 255, 0));

    std::vector<double> unchanged, edited, compare, encode;
    for (int i = 0; i < runs; ++i) {
        if (!writeFile(path, original)) return 1;
        double start = nowMs();
        auto keep = std::make_shared<TSavePicture>(same, file, jpeg);
        keep->Run(Variant());
        unchanged.push_back(nowMs() - start);
        if (keep->ErrorCode() != 0) return 1;

        start = nowMs();
        (void)PicEditSave::FileHoldsPicture(file, *same, jpeg->WriterFormat());
        compare.push_back(nowMs() - start);

        start = nowMs();
        (void)jpeg->Encode(*changed);
        encode.push_back(nowMs() - start);

        start = nowMs();
        auto save = std::make_shared<TSavePicture>(changed, file, jpeg);
        save->Run(Variant());
        edited.push_back(nowMs() - start);
        if (save->ErrorCode() != 0) return 1;
    }
    std::printf("24-megapixel JPEG (%.1f MB) saved over itself, median of %d runs:\n", original.size() / 1048576.0, runs);
    std::printf("  unchanged (read and compared, not written): %.0f ms\n", median(unchanged));
    std::printf("  one pixel changed (read and compared, encoded, written): %.0f ms\n", median(edited));
    std::printf("  the comparison alone (read and compare): %.0f ms\n", median(compare));
    std::printf("  the encoding alone: %.0f ms\n", median(encode));

    // The JPEG save at quality 90 as a new file, against vips on the same pixels.
    const QString vips = QStandardPaths::findExecutable(QStringLiteral("vips"));
    const QString photoV = temporary.path() + QStringLiteral("/photo.v");
    bool haveV = false;
    if (!vips.isEmpty()) {
        const QString ppm = temporary.path() + QStringLiteral("/photo.ppm");
        haveV = image.convertToFormat(QImage::Format_RGB888).save(ppm, "PPM") &&
                QProcess::execute(vips, {QStringLiteral("copy"), ppm, photoV}) == 0;
        QFile::remove(ppm);
    }
    std::vector<double> ours, ourEncode, ourWrite, ourFsync, theirs;
    for (int i = 0; i < runs; ++i) {
        const QString out = temporary.path() + QStringLiteral("/out%1.jpg").arg(i);
        double start = nowMs();
        auto save = std::make_shared<TSavePicture>(changed, FolderItem(out), jpeg);
        save->Run(Variant());
        ours.push_back(nowMs() - start);
        if (save->ErrorCode() != 0) return 1;
        start = nowMs();
        const QByteArray bytes = jpeg->Encode(*changed);
        ourEncode.push_back(nowMs() - start);
        start = nowMs();
        if (!AtomicSave::WriteFile(QFile::encodeName(out), bytes).Ok()) return 1;
        ourWrite.push_back(nowMs() - start);
        ourFsync.push_back(fsyncMs(temporary.path() + QStringLiteral("/fsync.bin"), bytes));
        QFile::remove(out);
        if (haveV) {
            const QString vout = temporary.path() + QStringLiteral("/vips%1.jpg").arg(i);
            theirs.push_back(vipsSaveMs(vips, photoV, vout));
            QFile::remove(vout);
        }
    }
    const double saveMs = median(ours);
    std::printf("JPEG save at quality 90 (6000 x 4000, a new file), median of %d runs:\n", runs);
    std::printf("  ours, the save step: %.0f ms (encoding %.0f ms, atomic write %.0f ms, of which fsync %.0f ms = %.0f%% "
                "of the save)\n",
                saveMs, median(ourEncode), median(ourWrite), median(ourFsync),
                saveMs > 0 ? 100.0 * median(ourFsync) / saveMs : 0.0);
    if (haveV)
        std::printf("  vips copy photo.v out.jpg[Q=90]: %.0f ms (its process start included, no fsync); ours / vips = %.2f\n",
                    median(theirs), median(theirs) > 0 ? saveMs / median(theirs) : 0.0);
    else
        std::printf("  vips copy photo.v out.jpg[Q=90]: not measured (vips is not installed)\n");
    return 0;
}
