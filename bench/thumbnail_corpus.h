#pragma once
// The thumbnail benchmark's photos: 200 photo-sized JPEGs (2000 to 6000 pixels, about one in six
// progressive, half with a small Exif thumbnail and one in twenty with one of 320 pixels, as
// cameras write them), synthesized once in a child process (so its memory does not count against
// the benchmark's) and kept in a folder with a "complete" marker.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QtEndian>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

namespace ThumbnailCorpus {

constexpr int kFiles = 200;

inline QString FileName(const QString& dir, int i) {
    return dir + QStringLiteral("/photo%1.jpg").arg(i, 3, 10, QLatin1Char('0'));
}

struct Spec {
    int width, height;
    bool progressive;
    int thumbnailLongSide;  // 0: no Exif thumbnail
};

inline Spec specOf(int i) {
    static const double aspects[] = {1.5, 4.0 / 3.0, 16.0 / 9.0, 1.5, 4.0 / 3.0};
    const int longSide = 2000 + int((uint32_t(i) * 2654435761u) % 4001u);  // spread over 2000..6000
    const double aspect = aspects[i % 5];
    int w = longSide, h = int(longSide / aspect);
    if (i % 7 == 3) std::swap(w, h);  // portraits
    const int thumb = i % 20 == 0 ? 320 : (i % 2 == 0 ? 160 : 0);
    return {w, h, i % 6 == 5, thumb};
}

// Photo-like: smooth colour fields with blobs, fine grain and edges, so entropy decoding costs
// what it does on camera pictures.
inline QImage synthesize(int w, int h, uint32_t seed) {
    QImage image(w, h, QImage::Format_RGB32);
    uint32_t s = seed * 2654435761u + 1;
    auto next = [&s] { s ^= s << 13; s ^= s >> 17; s ^= s << 5; return s; };
    const int cx = int(next() % uint32_t(w)), cy = int(next() % uint32_t(h));
    const int tint = int(next() % 80);
    for (int y = 0; y < h; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        const int gy = y * 200 / h;
        for (int x = 0; x < w; ++x) {
            const int gx = x * 200 / w;
            const int dx = (x - cx) >> 6, dy = (y - cy) >> 6;
            const int blob = ((dx * dx + dy * dy) & 63) * 2;
            const int grain = int(next() & 15) - 8;
            const int edge = ((x >> 7) ^ (y >> 7)) & 1 ? 24 : 0;
            row[x] = qRgb(std::clamp(gx + blob / 2 + grain + edge + tint / 2, 0, 255),
                          std::clamp(gy + grain + blob / 3 + 20, 0, 255),
                          std::clamp(255 - gx / 2 - gy / 2 + grain + tint, 0, 255));
        }
    }
    return image;
}

inline QByteArray jpegBytes(const QImage& image, int quality, bool progressive) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    writer.setProgressiveScanWrite(progressive);
    writer.write(image);
    return bytes;
}

// An APP1 Exif segment: IFD0 with orientation 1, IFD1 pointing at the JPEG thumbnail.
inline QByteArray exifSegment(const QByteArray& thumbnail) {
    QByteArray tiff("II*\0\x08\0\0\0", 8);
    auto put16 = [&tiff](uint16_t v) { char b[2]; qToLittleEndian(v, b); tiff.append(b, 2); };
    auto put32 = [&tiff](uint32_t v) { char b[4]; qToLittleEndian(v, b); tiff.append(b, 4); };
    const uint32_t ifd1 = 8 + 18, thumbAt = ifd1 + 2 + 24 + 4;
    put16(1); put16(0x0112); put16(3); put32(1); put16(1); put16(0); put32(ifd1);
    put16(2);
    put16(0x0201); put16(4); put32(1); put32(thumbAt);
    put16(0x0202); put16(4); put32(1); put32(uint32_t(thumbnail.size()));
    put32(0);
    tiff += thumbnail;
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment("\xFF\xE1", 2);
    char length[2];
    qToBigEndian(uint16_t(payload.size() + 2), length);
    return segment.append(length, 2).append(payload);
}

inline void makeOne(const QString& dir, int i) {
    const Spec spec = specOf(i);
    const QImage image = synthesize(spec.width, spec.height, uint32_t(i + 1));
    QByteArray jpeg = jpegBytes(image, 90, spec.progressive);
    if (spec.thumbnailLongSide > 0) {
        const QImage small = image.scaled(spec.thumbnailLongSide, spec.thumbnailLongSide, Qt::KeepAspectRatio,
                                          Qt::SmoothTransformation);
        jpeg = jpeg.left(2) + exifSegment(jpegBytes(small, 80, false)) + jpeg.mid(2);
    }
    QFile f(FileName(dir, i));
    if (f.open(QIODevice::WriteOnly)) f.write(jpeg);
}

// Makes the photos unless the folder holds a finished set; false when that fails.
inline bool Ensure(const QString& dir) {
    const QString marker = dir + QStringLiteral("/complete");
    if (QFileInfo::exists(marker)) return true;
    QDir().mkpath(dir);
    std::fprintf(stderr, "Synthesizing %d photos in %s ...\n", kFiles, qPrintable(dir));
    const pid_t child = fork();
    if (child == 0) {
        std::atomic<int> nextIndex{0};
        std::vector<std::thread> pool;
        for (unsigned t = 0; t < std::max(1u, std::thread::hardware_concurrency()); ++t)
            pool.emplace_back([&] {
                for (int i; (i = nextIndex++) < kFiles;) makeOne(dir, i);
            });
        for (std::thread& t : pool) t.join();
        QFile m(marker);
        _exit(m.open(QIODevice::WriteOnly) ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace ThumbnailCorpus
