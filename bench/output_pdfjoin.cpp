// Joining a contact sheet's part PDFs into one, against the floor of the same bytes copied.
//   join: three parts written by Qt's PDF engine (A4, 1200 dpi, as the printer writes them) with
//     `pages` pages in all and `pictures` pictures a page (JPEG, about 45 KB each), joined
//     interleaved into one file through PdfPageJoin::Join (a temporary file, fsync, rename).
//   copy: the three parts' bytes streamed into one file through the same atomic save (the cost
//     of the disk alone).
// Runs alternate, the median of each printed with the pages, pictures and megabytes.
// Usage: bench_output_pdfjoin [folder] [pages] [pictures a page] [runs] (defaults 102, 10, 7).
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

#include "BenchTargets.h"
#include "foundation/AtomicSave.h"
#include "output/PdfPageJoin.h"

namespace {

constexpr int kParts = 3;

// A photograph-like cell picture: gradients with noise, so its JPEG is of a photo's size.
QImage CellPicture(int seed) {
    QImage image(520, 390, QImage::Format_RGB32);
    uint32_t state = uint32_t(seed) * 2654435761u + 1;
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            state = state * 1664525u + 1013904223u;
            const int noise = int(state >> 29);
            row[x] = qRgb((x * 255 / image.width() + noise + seed) & 255, (y * 255 / image.height()) ^ noise,
                          ((x >> 3) + (y >> 3) + seed * 7) & 255);
        }
    }
    return image;
}

void WritePart(const QString& path, int part, int pages, int pictures) {
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(1200);
    writer.setTitle(QStringLiteral("Contact sheet"));
    QPainter painter(&writer);
    for (int page = 0; page < pages; ++page) {
        if (page > 0) writer.newPage();
        for (int i = 0; i < pictures; ++i) {
            const QRect cell(600 + (i % 4) * 2200, 600 + (i / 4) * 1800, 2000, 1500);
            painter.drawImage(cell, CellPicture((part * pages + page) * pictures + i));
            painter.drawText(cell.translated(0, 1550), QStringLiteral("IMG_%1.jpg").arg(i));
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath() + QStringLiteral("/tavra-bench-pdfjoin");
    const int pages = argc > 2 ? std::atoi(argv[2]) : 102;
    const int pictures = argc > 3 ? std::atoi(argv[3]) : 10;
    const int runs = argc > 4 ? std::atoi(argv[4]) : 7;
    QDir().mkpath(dir);

    std::vector<QString> parts;
    std::vector<int> pagesOf;
    qint64 partBytes = 0;
    QElapsedTimer made;
    made.start();
    for (int p = 0; p < kParts; ++p) {
        const int n = pages / kParts + (p < pages % kParts ? 1 : 0);
        parts.push_back(dir + QStringLiteral("/part%1.pdf").arg(p));
        if (!QFileInfo::exists(parts.back()) || QFileInfo(parts.back()).size() == 0) WritePart(parts.back(), p, n, pictures);
        pagesOf.push_back(n);
        partBytes += QFileInfo(parts.back()).size();
    }
    std::printf("parts ready in %.1f s: %d pages, %d pictures, %.1f MB\n", made.elapsed() / 1000.0, pages, pages * pictures,
                partBytes / 1e6);

    // Print order: one page from each part in turn.
    std::vector<PdfPageJoin::PageRef> order;
    for (int i = 0; int(order.size()) < pages; ++i)
        for (int p = 0; p < kParts; ++p)
            if (i < pagesOf[size_t(p)]) order.push_back({p, i});

    const QByteArray joined = QFile::encodeName(dir + QStringLiteral("/joined.pdf"));
    const QByteArray copied = QFile::encodeName(dir + QStringLiteral("/copied.bin"));
    std::vector<double> joinMs, copyMs;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        const AtomicSave::Result result = PdfPageJoin::Join(parts, order, joined);
        joinMs.push_back(t.nsecsElapsed() / 1e6);
        if (!result.Ok()) {
            std::printf("join failed: %s\n", qPrintable(result.message));
            return 1;
        }
        t.restart();
        AtomicSave::WriteFileWith(copied, [&](int fd) {
            std::vector<char> buffer(1 << 20);
            for (const QString& part : parts) {
                const int in = ::open(QFile::encodeName(part).constData(), O_RDONLY | O_CLOEXEC);
                if (in < 0) return errno;
                for (ssize_t n; (n = ::read(in, buffer.data(), buffer.size())) > 0;)
                    if (const int error = AtomicSave::WriteAll(fd, buffer.data(), n)) {
                        ::close(in);
                        return error;
                    }
                ::close(in);
            }
            return 0;
        });
        copyMs.push_back(t.nsecsElapsed() / 1e6);
    }
    std::printf("join: %d pages, %d pictures, %.1f MB in, %.1f MB out: median %.1f ms (min %.1f) over %d runs\n", pages,
                pages * pictures, partBytes / 1e6, QFileInfo(QString::fromLocal8Bit(joined)).size() / 1e6, bench::Median(joinMs),
                *std::min_element(joinMs.begin(), joinMs.end()), runs);
    std::printf("copy of the same bytes (atomic save): median %.1f ms (min %.1f); join / copy %.2f\n", bench::Median(copyMs),
                *std::min_element(copyMs.begin(), copyMs.end()), bench::Median(joinMs) / bench::Median(copyMs));
    return 0;
}
