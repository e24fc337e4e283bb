// Saving a photo over itself through the save step (TSavePicture), as the picture window's save and
// a folder window's batch edit do: a 24-megapixel (6000 x 4000) JPEG saved unchanged (the step reads
// the file, finds the same picture and writes nothing), saved with one pixel changed (the file read
// and compared, then the picture encoded and written), the comparison alone
// (PicEditSave::FileHoldsPicture) and the encoding alone. Prints the median of each over the runs.
// Usage: bench_picedit_save [runs]
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "framework/FolderItem.h"
#include "framework/Picture.h"
#include "picedit/GraphicsExporter.h"
#include "picedit/PicEditSave.h"
#include "picedit/TOpenImage.h"
#include "picedit/TSavePicture.h"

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

QByteArray photoJpeg() {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    std::mt19937 random(7);
    for (int y = 0; y < kHeight; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < kWidth; ++x) {
            const int grain = int(random() % 24);
            row[x] = qRgb((x * 255 / kWidth + grain) & 255, (y * 255 / kHeight + grain) & 255, ((x + y) / 40 + grain) & 255);
        }
    }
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

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir temporary(QDir::tempPath() + QStringLiteral("/tavra-bench-save-XXXXXX"));
    if (!temporary.isValid()) return 1;
    const QString path = temporary.path() + QStringLiteral("/photo.jpg");
    const QByteArray original = photoJpeg();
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
    return 0;
}
