// The picture export and the web gallery against libvips's tools over the same photos in the same
// run, and the export dialog's opening on many files.
//   conversion: 100 photos (6000 x 4000 JPEG, quality 90) to JPEG at quality 90 with the
//     conversion task on every core, against `vips copy in.jpg out.jpg[Q=90]` over the same files
//     with `xargs -P <cores>`; target: at most 1.2 times vips. Also PNG and TIFF, the per-file
//     split (decode, encode, write on one thread) and the peak memory.
//   gallery: the web export of 1,000 photos against `vips copy` plus `vipsthumbnail -s 100` over
//     the same files with `xargs -P <cores>`; target: at most 1.5 times vips. Peak memory.
//   dialog: the "書き出し" window on 1,000 files, made, filled and shown; target: 100 ms.
// The photos are one photo-like picture written once and copied (every file costs the same
// decode). Peak memory is this process's (ru_maxrss, the vips processes are children).
// Usage: bench_output_export [folder for the photos] [conversion photos] [gallery photos] [dialog files]
// (0 photos skips that part; the dialog's files are hard links to one photo, default 1,000).
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <string>

#include "BenchPictures.h"
#include "CorpusFolder.h"
#include "foundation/AtomicSave.h"
#include "model/FList.h"
#include "model/TavraFolderMng.h"
#include "output/ImgFormatExchanger.h"
#include "output/TExchangeImgFormat.h"
#include "output/TTavraFolderHTMLPage.h"
#include "output/WinExchangeFormat.h"
#include "picedit/TOpenImage.h"
#include "platform/GraphicsExporter.h"

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

double PeakMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

bool MakePhotos(const QString& dir, int count) {
    QDir().mkpath(dir);
    const QString first = dir + QStringLiteral("/photo0000.jpg");
    if (!QFile::exists(first) && !bench::WritePhotoJpeg(first.toStdString(), kWidth, kHeight)) return false;
    for (int i = 1; i < count; ++i) {
        const QString name = dir + QStringLiteral("/photo%1.jpg").arg(i, 4, 10, QLatin1Char('0'));
        if (!QFile::exists(name) && !QFile::copy(first, name)) return false;
    }
    return true;
}

double Shell(const QString& command) {
    const double start = BenchNowMs();
    const int status = std::system(command.toLocal8Bit().constData());
    return status == 0 ? BenchNowMs() - start : -1;
}

QString Fresh(const QString& path) {
    QDir(path).removeRecursively();
    QDir().mkpath(path);
    return path;
}

double Convert(const QString& photos, int count, const QString& type, const QString& out) {
    FList list;
    for (int i = 0; i < count; ++i) list.AddFile(FolderItem(photos + QStringLiteral("/photo%1.jpg").arg(i, 4, 10, QLatin1Char('0'))));
    const GraphicsExporterPtr exporter = GraphicsExporter::GetQTGraphicsExporter(type);
    auto task = std::make_shared<TExchangeImgFormat>(list, exporter, FolderItem(Fresh(out)),
                                                     exporter->DefaultExtension());
    const double start = BenchNowMs();
    task->Run(Variant());
    const double ms = BenchNowMs() - start;
    if (task->ErrorCode() != 0) std::printf("  (conversion ended with %d)\n", task->ErrorCode());
    return ms;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString root = BenchCorpusRoot(argc, argv, QStringLiteral("tavra-bench-output"));
    const int conversions = argc > 2 ? std::atoi(argv[2]) : 100;
    const int gallery = argc > 3 ? std::atoi(argv[3]) : 1000;
    const int dialogFiles = argc > 4 ? std::atoi(argv[4]) : 1000;
    const int cores = QThread::idealThreadCount();
    const QString photos = root + QStringLiteral("/photos");
    if (!MakePhotos(photos, std::max({1, conversions, gallery}))) {
        std::fprintf(stderr, "cannot make the photos in %s\n", qPrintable(photos));
        return 1;
    }
    const bool vips = std::system("command -v vips >/dev/null && command -v vipsthumbnail >/dev/null") == 0;
    std::printf("photos %dx%d, %d cores, conversion of %d, gallery of %d\n", kWidth, kHeight, cores, conversions, gallery);

    // One file on one thread, split.
    if (conversions > 0) {
        const FolderItem one(photos + QStringLiteral("/photo0000.jpg"));
        const GraphicsExporterPtr jpeg = GraphicsExporter::GetQTGraphicsExporter(QStringLiteral("JPEG"));
        double t = BenchNowMs();
        const PicturePtr picture = TOpenImage::OpenPicture(one);
        const double decode = BenchNowMs() - t;
        t = BenchNowMs();
        const QByteArray bytes = jpeg->Encode(*picture);
        const double encode = BenchNowMs() - t;
        const QString target = Fresh(root + QStringLiteral("/split")) + QStringLiteral("/one.jpg");
        t = BenchNowMs();
        AtomicSave::WriteFile(QFile::encodeName(target), bytes, AtomicSave::Existing::Keep);
        const double write = BenchNowMs() - t;
        std::printf("per file, one thread: decode %.0f ms, encode %.0f ms, write %.0f ms\n", decode, encode, write);
    }

    // Conversion.
    if (conversions > 0) {
        const QString listFile = root + QStringLiteral("/list.txt");
        {
            QFile list(listFile);
            list.open(QIODevice::WriteOnly | QIODevice::Truncate);
            for (int i = 0; i < conversions; ++i)
                list.write(QStringLiteral("photo%1\n").arg(i, 4, 10, QLatin1Char('0')).toLatin1());
        }
        const double ours = Convert(photos, conversions, QStringLiteral("JPEG"), root + QStringLiteral("/out-jpeg"));
        double theirs = -1;
        if (vips) {
            const QString out = Fresh(root + QStringLiteral("/vips-jpeg"));
            theirs = Shell(QStringLiteral("cd '%1' && xargs -P %2 -I{} vips copy {}.jpg '%3/{}.jpg[Q=90]' < '%4'")
                               .arg(photos).arg(cores).arg(out, listFile));
        }
        std::printf("conversion to JPEG: %.0f ms (%.1f ms per file), vips %.0f ms, ratio %.2f (target <= 1.20)\n", ours,
                    ours / conversions, theirs, theirs > 0 ? ours / theirs : 0.0);
        const int small = std::max(1, conversions / 5);
        const double png = Convert(photos, small, QStringLiteral("PNGf"), root + QStringLiteral("/out-png"));
        const double tiff = Convert(photos, small, QStringLiteral("TIFF"), root + QStringLiteral("/out-tiff"));
        std::printf("conversion of %d to PNG: %.0f ms (%.1f per file); to TIFF: %.0f ms (%.1f per file)\n", small, png,
                    png / small, tiff, tiff / small);
        std::printf("peak memory after the conversions: %.0f MB\n", PeakMb());
    }

    // Gallery.
    if (gallery > 0) {
        const QString folder = root + QStringLiteral("/gallery-src");
        Fresh(folder);
        for (int i = 0; i < gallery; ++i) {
            const QString name = QStringLiteral("photo%1.jpg").arg(i, 4, 10, QLatin1Char('0'));
            QFile::link(photos + QLatin1Char('/') + name, folder + QLatin1Char('/') + name);
        }
        TTavraFolderHTMLPage::SetTemplateFolder(FolderItem(QStringLiteral(TAVRA_SOURCE_DIR "/resources/TavraLibrary/HTML")));
        const QString site = root + QStringLiteral("/site");
        QDir(site).removeRecursively();
        auto task = std::make_shared<TTavraFolderHTMLPage>(FolderItem(site),
                                                           TavraFolderMng::NewTavraFolderForMainView(FolderItem(folder)));
        const double start = BenchNowMs();
        task->Run(Variant());
        const double oursGallery = BenchNowMs() - start;
        double theirsGallery = -1;
        if (vips) {
            const QString out = Fresh(root + QStringLiteral("/vips-site"));
            QDir().mkpath(out + QStringLiteral("/img"));
            QDir().mkpath(out + QStringLiteral("/thumb"));
            QFile list(root + QStringLiteral("/gallery.txt"));
            list.open(QIODevice::WriteOnly | QIODevice::Truncate);
            for (int i = 0; i < gallery; ++i) list.write(QStringLiteral("photo%1\n").arg(i, 4, 10, QLatin1Char('0')).toLatin1());
            list.close();
            theirsGallery = Shell(
                QStringLiteral("cd '%1' && xargs -P %2 -I{} sh -c \"vips copy {}.jpg '%3/img/{}.jpg' && "
                               "vipsthumbnail -s 100 -o '%3/thumb/%s.jpg' {}.jpg\" < '%4'")
                    .arg(folder).arg(cores).arg(out, list.fileName()));
        }
        std::printf("gallery of %d: %.0f ms (ended %d), vips %.0f ms, ratio %.2f (target <= 1.50); peak memory %.0f MB\n",
                    gallery, oursGallery, task->ErrorCode(), theirsGallery,
                    theirsGallery > 0 ? oursGallery / theirsGallery : 0.0, PeakMb());
    }

    // The dialog on many files.
    if (dialogFiles > 0) {
        const QString folder = root + QStringLiteral("/dialog-src");
        QDir().mkpath(folder);
        const QByteArray first = QFile::encodeName(photos + QStringLiteral("/photo0000.jpg"));
        ImgFormatExchanger job;
        for (int i = 0; i < dialogFiles; ++i) {
            const QString name = folder + QStringLiteral("/photo%1.jpg").arg(i, 4, 10, QLatin1Char('0'));
            if (!QFile::exists(name)) ::link(first.constData(), QFile::encodeName(name).constData());
            job.AddFile(FolderItem(name));
        }
        // The first window of this process also pays for what the running program has done
        // before any export (the icon theme, the fonts, the format table): printed apart; the
        // target is for the window of a running program, after one window on one file.
        const auto open = [&](ImgFormatExchanger& on) {
            QElapsedTimer timer;
            timer.start();
            WinExchangeFormat window;
            window.SetParent(&on);
            window.show();
            QCoreApplication::processEvents();
            return timer.nsecsElapsed() / 1e6;
        };
        ImgFormatExchanger one;
        one.AddFile(FolderItem(QFile::decodeName(first)));
        const double cold = open(one);
        QElapsedTimer filling;
        filling.start();
        ImgFormatExchanger again;
        for (int i = 0; i < job.Count(); ++i) again.AddFile(job.GetFileAtIndex(i));
        const double fill = filling.nsecsElapsed() / 1e6;
        const double warm = open(again);
        std::printf("dialog on %d files: %.1f ms, the files added before it %.1f ms (target <= 100 together); "
                    "the process's first window, on one file: %.1f ms\n",
                    again.Count(), warm, fill, cold);
    }
    return 0;
}
