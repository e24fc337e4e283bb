// Printing and the clipboard window against their references in the same run, figures printed.
//   print: photos (6000 x 4000 JPEG) one a sheet to a PDF through the "印刷設定" window's print,
//     against a bare decode of the same files into one reused buffer; target: at most 2 times.
//     PDF size and peak memory printed (one full picture at a time), and Qt's PDF engine alone
//     writing pictures of the printed size, to show its share.
//   sheet: a folder's contact sheet at icon size 128 (cells' pictures at 512 pixels) against the
//     thumbnailer making the same previews on all cores (timed before and after the sheet, the mean
//     taken); target: at most 1.5 times. The sheet
//     prints from the event loop: the longest stretch the main thread was away from it (the
//     longest event delivered while the sheet prints, and the print call itself) is printed;
//     target 100 ms.
//   preview: the "印刷設定" preview at 3 x 3 of 4000 x 3000 JPEGs: first build (target 400 ms) and
//     a rebuild after a setting change with the kept previews (target 50 ms).
//   clipboard: the clipboard window idle for 5 s with a 6000 x 4000 picture on the clipboard;
//     target: at most 2 % of one core.
// Usage: bench_output_print [folder] [print photos] [sheet items] (defaults 100 and 1,000).
#include <QApplication>
#include <QClipboard>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QComboBox>
#include <QPrinter>
#include <QThreadPool>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <future>
#include <vector>

#include "BenchPictures.h"
#include "model/FList.h"
#include "model/TavraFile.h"
#include "model/TavraFileView.h"
#include "model/TavraFolder.h"
#include "model/TavraFolderMng.h"
#include "output/WinClipboard.h"
#include "output/WinTavraPrinting.h"
#include "output/tavraPrintingMng.h"

namespace {

// Times each event the main thread's loop delivers (outermost only) while timing is on.
class TimedApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool timing = false;
    qint64 longest = 0;
    bool notify(QObject* receiver, QEvent* event) override {
        if (!timing || m_depth > 0) return QApplication::notify(receiver, event);
        ++m_depth;
        QElapsedTimer clock;
        clock.start();
        const bool done = QApplication::notify(receiver, event);
        longest = std::max(longest, clock.elapsed());
        --m_depth;
        return done;
    }

private:
    int m_depth = 0;
};

double PeakMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
}

std::vector<QString> MakePhotos(const QString& dir, const QString& stem, int count, int w, int h) {
    QDir().mkpath(dir);
    std::vector<QString> files;
    const QString first = dir + QStringLiteral("/%1-0000.jpg").arg(stem);
    if (!QFile::exists(first)) bench::WritePhotoJpeg(first.toStdString(), w, h);
    for (int i = 0; i < count; ++i) {
        const QString name = dir + QStringLiteral("/%1-%2.jpg").arg(stem).arg(i, 4, 10, QLatin1Char('0'));
        if (!QFile::exists(name)) QFile::copy(first, name);
        files.push_back(name);
    }
    return files;
}

void PdfHooks(const QString& pdf) {
    tavraPrintingMng::Hooks hooks;
    hooks.PageSetup = [](QPrinter& p) {
        p.setPageSize(QPageSize(QPageSize::A4));
        return true;
    };
    hooks.PrintDialog = [pdf](QPrinter& p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(pdf);
        p.setFromTo(0, 0);
        return true;
    };
    tavraPrintingMng::SetHooks(hooks);
}

void Print(const QString& dir, int count) {
    const std::vector<QString> files = MakePhotos(dir, QStringLiteral("photo"), count, 6000, 4000);
    QElapsedTimer clock;
    // The reference is timed before and after the print, and their mean taken: the machine's load
    // may change during a long print.
    const auto bareDecode = [&files] {
        QElapsedTimer decode;
        decode.start();
        QImage reused;
        for (const QString& f : files) {
            QImageReader reader(f);
            reader.read(&reused);
        }
        return double(decode.elapsed());
    };
    const double decodeBeforeMs = bareDecode();
    const QString pdf = dir + QStringLiteral("/print.pdf");
    PdfHooks(pdf);
    FList list;
    for (const QString& f : files) list.AddFile(FolderItem(f));
    tavraPrintingMng::PrintImgFiles(list);
    WinTavraPrinting* w = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<WinTavraPrinting*>(top)) w = p;
    if (!w) return;
    clock.start();
    w->Print();
    const double printMs = clock.elapsed();
    delete w;
    const double decodeAfterMs = bareDecode();
    const double decodeMs = (decodeBeforeMs + decodeAfterMs) / 2;
    const double peak = PeakMb();
    // Qt's PDF engine alone: the pictures as the print hands them (one a sheet, 600 dpi across the
    // A4 page's printable width, RGB32) written to a PDF.
    QImage printed;
    {
        QImageReader reader(files.front());
        reader.read(&printed);
    }
    QPrinter probe(QPrinter::HighResolution);
    probe.setPageSize(QPageSize(QPageSize::A4));
    const QRectF page = probe.pageRect(QPrinter::Point);
    const QSize handed = printed.size().scaled(int(page.width() * 600 / 72), int(page.height() * 600 / 72),
                                                Qt::KeepAspectRatio);
    printed = printed.scaled(handed, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
    probe.setOutputFormat(QPrinter::PdfFormat);
    probe.setOutputFileName(dir + QStringLiteral("/engine.pdf"));
    clock.restart();
    {
        QPainter painter(&probe);
        painter.scale(probe.resolution() / 72.0, probe.resolution() / 72.0);
        for (int i = 0; i < count; ++i) {
            if (i > 0) probe.newPage();
            // A changed picture each time (the engine keeps one it saw), without a fresh buffer.
            printed.setPixel(0, 0, qRgb(i % 256, 0, 0));
            painter.drawImage(QRectF(QPointF(0, 0), QSizeF(handed) * 72 / 600), printed);
        }
    }
    const double engineMs = clock.elapsed();
    std::printf("print: %d photos one a sheet: %.0f ms; bare decode into a reused buffer %.0f ms (before %.0f, after "
                "%.0f); ratio %.2f (target <= 2); PDF %.1f MB; peak RSS %.0f MB\n",
                count, printMs, decodeMs, decodeBeforeMs, decodeAfterMs, printMs / std::max(1.0, decodeMs),
                QFile(pdf).size() / 1e6, peak);
    std::printf("print: Qt's PDF engine alone, %d pictures of %d x %d: %.0f ms (%.0f %% of the print)\n", count,
                handed.width(), handed.height(), engineMs, 100.0 * engineMs / std::max(1.0, printMs));
}

void Sheet(const QString& dir, int count) {
    const QString folderPath = dir + QStringLiteral("/sheet");
    MakePhotos(folderPath, QStringLiteral("item"), count, 1600, 1200);
    // The reference: the same 512-pixel previews on all cores, timed before and after the sheet and
    // the mean taken (the machine's load may change meanwhile).
    const auto thumbnailer = [&folderPath] {
        const TavraFolderPtr folder = TavraFolderMng::NewTavraFolder(FolderItem(folderPath));
        QElapsedTimer clock;
        clock.start();
        std::vector<std::future<PicturePtr>> previews;
        for (int i = 1; i <= folder->Count(); ++i) {
            const TavraFilePtr item = folder->GetContentsAtNum(i);
            auto promise = std::make_shared<std::promise<PicturePtr>>();
            previews.push_back(promise->get_future());
            QThreadPool::globalInstance()->start([item, promise] { promise->set_value(item->Preview(512, 512, true)); });
        }
        for (auto& p : previews) p.get();
        return double(clock.elapsed());
    };
    {
        const double refBeforeMs = thumbnailer();
        QElapsedTimer clock;
        const TavraFolderPtr printed = TavraFolderMng::NewTavraFolder(FolderItem(folderPath));
        printed->GetContentsAtNum(1)->FileView()->ImgSize = 128;
        PdfHooks(dir + QStringLiteral("/sheet.pdf"));
        tavraPrintingMng::ReleasePrinterSetup();
        // The main thread's stretches away from the event loop: the print call, then each event
        // the loop delivers until the sheet is printed.
        auto* app = static_cast<TimedApplication*>(QCoreApplication::instance());
        clock.restart();
        QElapsedTimer call;
        call.start();
        tavraPrintingMng::PrintTavraFolder(printed);
        const qint64 callMs = call.elapsed();
        app->longest = 0;
        app->timing = true;
        tavraPrintingMng::FinishSheets();
        app->timing = false;
        const double sheetMs = clock.elapsed();
        const double refAfterMs = thumbnailer();
        const double refMs = (refBeforeMs + refAfterMs) / 2;
        std::printf("sheet: %d items at icon size 128: %.0f ms; thumbnailer on all cores %.0f ms (before %.0f, after "
                    "%.0f); ratio %.2f (target <= 1.5); PDF %.1f MB; main thread: print call (its dialog answered) %lld "
                    "ms, longest event while printing %lld ms (target <= 100)\n",
                    count, sheetMs, refMs, refBeforeMs, refAfterMs, sheetMs / std::max(1.0, refMs),
                    QFile(dir + QStringLiteral("/sheet.pdf")).size() / 1e6, static_cast<long long>(callMs),
                    static_cast<long long>(app->longest));
    }
}

void Preview(const QString& dir) {
    const std::vector<QString> files = MakePhotos(dir + QStringLiteral("/preview"), QStringLiteral("p"), 9, 4000, 3000);
    PdfHooks(dir + QStringLiteral("/unused.pdf"));
    FList list;
    for (const QString& f : files) list.AddFile(FolderItem(f));
    auto* w = new WinTavraPrinting();
    w->ImgFileList = std::make_shared<FList>(list);
    w->show();
    w->PopupMenu1()->setCurrentIndex(0);
    QElapsedTimer clock;
    clock.start();
    w->PopupMenu1()->setCurrentIndex(4);  // 3 x 3: the first build
    const double firstMs = clock.elapsed();
    clock.restart();
    w->CheckBox1()->setChecked(true);
    w->CheckBox1_Action();
    const double changeMs = clock.elapsed();
    std::printf("preview: 3 x 3 of 12-megapixel JPEGs: first build %.0f ms (target <= 400); after a setting change "
                "%.1f ms (target <= 50)\n",
                firstMs, changeMs);
    delete w;
}

void ClipboardIdle() {
    QGuiApplication::clipboard()->setImage(bench::PhotoLikePicture(6000, 4000)->Image());
    WinClipboard* w = WinClipboard::Instance();
    QCoreApplication::processEvents();
    const double cpu0 = CpuSeconds();
    const int64_t taken0 = w->PicturesTaken();
    QElapsedTimer clock;
    clock.start();
    // A real wait in the event loop: processEvents with a time spins for that time.
    QEventLoop idle;
    QTimer::singleShot(5000, &idle, &QEventLoop::quit);
    idle.exec();
    const double cpu = CpuSeconds() - cpu0;
    std::printf("clipboard: idle with a 24-megapixel picture: %.2f %% of one core (target <= 2); pictures taken "
                "while idle: %lld\n",
                100.0 * cpu / (clock.elapsed() / 1000.0), static_cast<long long>(w->PicturesTaken() - taken0));
    delete w;
}

}  // namespace

int main(int argc, char** argv) {
    TimedApplication app(argc, argv);
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath() + QStringLiteral("/tavra-bench-print");
    const int photos = argc > 2 ? std::atoi(argv[2]) : 100;
    const int items = argc > 3 ? std::atoi(argv[3]) : 1000;
    if (photos > 0) Print(dir, photos);
    if (items > 0) Sheet(dir, items);
    Preview(dir);
    ClipboardIdle();
    tavraPrintingMng::ReleasePrinterSetup();
    return 0;
}
