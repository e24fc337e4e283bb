// Slide-show timings, figures printed:
//  1. one transition frame at 1920 x 1080 (cross-fade, an edge wipe, an iris star, a clock wipe, a
//     matrix wipe): median and 99th percentile beside a plain frame copy of the same size;
//  2. moving on with the next 24-megapixel JPEG prefetched: key to the transition's first frame,
//     and the prefetch's decode time (on its worker; the main thread never decodes);
//  3. many slides (12 and 24 megapixels) at an interval of 0.1 s with transitions: resident memory
//     from slide 50 on (TAVRA_BENCH_SLIDES, default 1000);
//  4. composing a slide at 1920 x 1080 from a 24-megapixel JPEG and a 6-megapixel PNG with
//     transparency: the alpha kept up to the background colour (ComposeSlide) beside the decode
//     laid on white first and then drawn (how slides were made before); and the cost of keeping the
//     alpha: a 6-megapixel PNG opaque and the same PNG half transparent (BenchAlphaCost.h, target
//     at most 1.10);
//  5. 10,000 items: time to the first slide, the longest main-thread stretch from the start on and
//     the time until every slide is listed (the first slide found on a worker, the rest checked on
//     the pool and listed a part per turn), beside the same start made at once on the main thread.
// Run: QT_QPA_PLATFORM=offscreen build-release/bench/bench_slideshow
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "BenchAlphaCost.h"
#include "BenchPictures.h"
#include "framework/Clock.h"
#include "imaging/Imaging.h"
#include "platform/OSLib.h"
#include "model/TavraFile.h"
#include "model/TavraFolder.h"
#include "model/TvFList.h"
#include "platform/QTEffectSequence.h"
#include "slideshow/SlideData.h"
#include "slideshow/SlidePrefetch.h"
#include "slideshow/SlideShowMng.h"
#include "slideshow/WinSlideCont.h"
#include "slideshow/WinSlideView.h"

namespace {

struct Figures {
    double median, p99;
};
Figures Of(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms[std::min(ms.size() - 1, size_t(double(ms.size()) * 0.99))]};
}

double RssMiB() {
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

void Frames() {
    QImage a = bench::PhotoLikePicture(1920, 1080)->Image().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage b = a.mirrored(true, true);
    QImage copy(a.size(), a.format());
    std::vector<double> plain;
    for (int i = 0; i < 200; ++i) {
        QElapsedTimer t;
        t.start();
        for (int y = 0; y < a.height(); ++y) std::memcpy(copy.scanLine(y), a.constScanLine(y), size_t(a.bytesPerLine()));
        plain.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    const Figures p = Of(plain);
    std::printf("frame 1920x1080   plain copy          median %6.2f ms  p99 %6.2f ms\n", p.median, p.p99);
    struct Effect {
        const char* name;
        int32_t code;
    };
    for (const Effect e : {Effect{"cross-fade", 1000}, Effect{"edge wipe 1", 1}, Effect{"iris star 128", 128},
                           Effect{"clock 201", 201}, Effect{"matrix 301", 301}}) {
        QElapsedTimer prep;
        prep.start();
        if (e.code != 1000) QTEffectSequence::PrepareWipe(e.code, a.size());
        const double prepMs = double(prep.nsecsElapsed()) / 1e6;
        QTEffectSequence seq(e.code == 1000 ? GetQTCrossFadeEffect() : GetQTSMPTEEffect(e.code), a, b, 1000);
        std::vector<double> ms;
        for (int f = 1; f < 1000; f += 3) {
            seq.SetFrame(f);
            QElapsedTimer t;
            t.start();
            seq.Image();
            ms.push_back(double(t.nsecsElapsed()) / 1e6);
        }
        const Figures r = Of(ms);
        std::printf("frame 1920x1080   %-18s  median %6.2f ms  p99 %6.2f ms  (map made once: %.0f ms)\n", e.name, r.median,
                    r.p99, prepMs);
    }
}

TavraFolderPtr FolderOf(const std::vector<FolderItem>& files, int count) {
    auto folder = TavraFolder::New();
    TvFList list;
    for (int i = 0; i < count; ++i) list.AddFile(TavraFile::New(files[size_t(i) % files.size()]));
    folder->AddItem(list);
    return folder;
}

WinSlideView* Prepared(double interval, int32_t effect) {
    auto d = SlideShowMng::DefaultPref();
    d->SetValue(QStringLiteral("InWindow"), true);
    d->SetValue(QStringLiteral("Position:Width"), int32_t(1920));
    d->SetValue(QStringLiteral("Position:Height"), int32_t(1080));
    d->SetValue(QStringLiteral("Interval"), interval);
    d->SetValue(QStringLiteral("EffID"), effect);
    d->SetValue(QStringLiteral("EffLen"), 0.05);
    WinSlideView* player = WinSlideView::Instance();
    player->resize(1920, 1080);
    player->SetSlidePreferences(d);
    return player;
}

WinSlideView* Player(const TavraFolderPtr& folder, double interval, int32_t effect) {
    WinSlideView* player = Prepared(interval, effect);
    if (!player->SetSlideWithTavraFolder(folder)) player->StartSlide();
    return player;
}

void Close() {
    FadingWindow::SetAppQuitting(true);
    if (WinSlideView* v = WinSlideView::Existing()) v->close();
    FadingWindow::SetAppQuitting(false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}


void Advance(const std::vector<FolderItem>& big) {
    WinSlideView* player = Player(FolderOf(big, 4), 0, 128);
    std::vector<double> keyMs;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 1500) QCoreApplication::processEvents();  // the prefetch lands
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
        QElapsedTimer t;
        t.start();
        QCoreApplication::sendEvent(player, &key);
        if (SlideEffectMaker* m = player->SEffMaker()) {
            m->Event_Action();
            player->repaint();
        }
        keyMs.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    const Figures k = Of(keyMs);
    std::printf("advance 24 MP     key to first frame  median %6.2f ms  max %6.2f ms  (prefetch decode on worker: %.0f ms)\n",
                k.median, *std::max_element(keyMs.begin(), keyMs.end()),
                double(SlidePrefetch::LastDecodeMicroseconds()) / 1000.0);
    Close();
}

// The earlier composition: the decode laid on white, then drawn over the background.
QImage ComposedOnWhite(const FolderItem& file, Color back, int w, int h) {
    DecodeLimits limits;
    limits.maxPixels = OSLib::PixelBudget();
    const Imaging::HeaderInfo header = Imaging::Header(file, limits);
    const QRect place = SlideData::Placement(header.size.width(), header.size.height(), w, h);
    Imaging::Request request;
    request.box = place.size().boundedTo(header.size);
    request.pixels = Imaging::Pixels::OpaqueOnWhite;
    const Imaging::Decoded d = Imaging::Reduced(file, request, limits);
    return SlideData::OverBackground(d.image, back, QSize(w, h), place);
}

void Compose(const std::vector<std::pair<const char*, FolderItem>>& files) {
    const Color back = Color::FromUInt32(0x203040);
    for (const auto& [name, file] : files) {
        std::vector<double> kept, white;
        for (int i = 0; i < 7; ++i) {
            QElapsedTimer t;
            t.start();
            const QImage a = SlideData::ComposeSlide(file, back, 1920, 1080, OSLib::PixelBudget());
            kept.push_back(double(t.nsecsElapsed()) / 1e6);
            t.restart();
            const QImage b = ComposedOnWhite(file, back, 1920, 1080);
            white.push_back(double(t.nsecsElapsed()) / 1e6);
            if (a.isNull() || b.isNull()) std::printf("compose %s: no picture\n", name);
        }
        const Figures k = Of(kept), w = Of(white);
        std::printf("compose %-10s alpha kept median %7.2f ms, on white first median %7.2f ms (%+.1f %%)\n", name, k.median,
                    w.median, (k.median / w.median - 1.0) * 100.0);
    }
}

void Memory(const std::vector<FolderItem>& mixed, int slides) {
    WinSlideView* player = Player(FolderOf(mixed, slides), 0.1, 1000);
    double at50 = 0, peak = 0;
    QElapsedTimer t;
    t.start();
    int last = -1;
    while (!player->IsFinished() && WinSlideView::Existing() == player) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const int now = player->SData().NowSObjIndex();
        if (now != last) {
            last = now;
            if (now == 50) at50 = RssMiB();
            if (now > 50) peak = std::max(peak, RssMiB());
        }
        if (t.elapsed() > 600000) break;
    }
    std::printf("%d slides 12/24 MP, 0.1 s, cross-fade: RSS at slide 50 %.0f MiB, highest after %.0f MiB (%+.1f %%), %lld s\n",
                slides, at50, peak, at50 > 0 ? (peak - at50) / at50 * 100 : 0.0, t.elapsed() / 1000);
    Close();
}

void ManyItems(const std::vector<FolderItem>& small) {
    const TavraFolderPtr folder = FolderOf(small, 10000);  // the folder as the window holds it
    // The reference: the list made and the first slide decoded at once on the main thread.
    QElapsedTimer t;
    t.start();
    WinSlideView* player = Player(folder, 4, 1000);
    const double atOnce = double(t.nsecsElapsed()) / 1e6;
    const int atOnceSlides = player->SData().GetSObjCount();
    // A show starts from a folder window that has drawn its controls: the process has its fonts
    // and style loaded. The reference show draws its window and palette before it closes, so the
    // start below meets the same.
    QElapsedTimer drawn;
    drawn.start();
    while (drawn.elapsed() < 500) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    Close();

    // The show's start as the folder command makes it: the order of the folder's files taken on
    // the main thread, their items and the first slide found on a worker, the rest of the list
    // checked on the pool.
    player = Prepared(4, 1000);
    QElapsedTimer stretch;
    t.start();
    stretch.start();
    player->StartSlideWithFolderFiles(SlideShowMng::ShowOrderFiles(folder));
    double longest = double(stretch.nsecsElapsed()) / 1e6;
    double first = -1, listed = -1;
    while (t.elapsed() < 10000 && (first < 0 || listed < 0 || t.elapsed() < listed + 1500)) {
        stretch.start();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        longest = std::max(longest, double(stretch.nsecsElapsed()) / 1e6);
        if (first < 0 && !player->DisplayPic().isNull()) first = double(t.nsecsElapsed()) / 1e6;
        if (listed < 0 && !player->IsPreparing()) listed = double(t.nsecsElapsed()) / 1e6;
    }
    std::printf("10000 items       first slide %.0f ms (goal <= 300 ms) %s, longest main-thread stretch from the start on %.1f ms "
                "(goal <= 50 ms) %s, %d slides, all listed at %.0f ms; made at once on the main thread: %.0f ms, %d slides\n",
                first, first >= 0 && first <= 300 ? "PASS" : "FAIL", longest, longest <= 50 ? "PASS" : "FAIL",
                player->SData().GetSObjCount(), listed, atOnce, atOnceSlides);
    Close();
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QByteArray only = qgetenv("TAVRA_BENCH_ONLY");  // frames, advance, compose, items or memory
    auto runs = [&](const char* part) { return only.isEmpty() || only == part; };
    if (runs("frames")) Frames();
    const std::string d = dir.path().toStdString();
    std::printf("writing the sample JPEGs (24 and 12 megapixels)...\n");
    std::fflush(stdout);
    bench::WritePhotoJpeg(d + "/24a.jpg", 6000, 4000);
    bench::WritePhotoJpeg(d + "/12a.jpg", 4240, 2832);
    bench::WritePhotoJpeg(d + "/small.jpg", 800, 600);
    const FolderItem big(dir.path() + QStringLiteral("/24a.jpg"));
    const FolderItem mid(dir.path() + QStringLiteral("/12a.jpg"));
    if (runs("advance")) Advance({big, mid});
    if (runs("compose")) {
        QImage clear(3000, 2000, QImage::Format_ARGB32);
        clear.fill(Qt::transparent);
        const QImage photo = bench::PhotoLikePicture(3000, 1000)->Image();
        for (int y = 0; y < 1000; ++y)
            for (int x = 0; x < 3000; ++x) clear.setPixel(x, y + 500, (photo.pixel(x, y) & 0x00ffffffu) | (uint(x % 256) << 24));
        clear.save(dir.path() + QStringLiteral("/clear.png"), "PNG");
        Compose({{"24 MP JPEG", big}, {"6 MP PNG", FolderItem(dir.path() + QStringLiteral("/clear.png"))}});
        // The same photo as an opaque PNG and as a half-transparent one.
        QImage opaque = bench::PhotoLikePicture(3000, 2000)->Image().convertToFormat(QImage::Format_ARGB32);
        QImage half = opaque.copy();
        for (int y = 0; y < half.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(half.scanLine(y));
            for (int x = 0; x < half.width(); ++x) row[x] = (row[x] & 0x00ffffffu) | 0x80000000u;
        }
        opaque.save(dir.path() + QStringLiteral("/opaque.png"), "PNG");
        half.save(dir.path() + QStringLiteral("/half.png"), "PNG");
        const auto compose = [&](const char* name) {
            const FolderItem file(dir.path() + QLatin1Char('/') + QLatin1String(name));
            return [file]() -> double {
                QElapsedTimer t;
                t.start();
                const QImage slide = SlideData::ComposeSlide(file, Color::FromUInt32(0x203040), 1920, 1080, OSLib::PixelBudget());
                return slide.isNull() ? -1 : double(t.nsecsElapsed()) / 1e6;
            };
        };
        std::printf("keeping the alpha (half-transparent PNG / opaque PNG, target <= %.2f)\n", bench::kAlphaCostTarget);
        bench::ReportAlphaCost("compose 6 MP PNG", 7, compose("opaque.png"), compose("half.png"));
    }
    if (runs("items")) ManyItems({FolderItem(dir.path() + QStringLiteral("/small.jpg"))});
    const int slides = qEnvironmentVariableIsSet("TAVRA_BENCH_SLIDES") ? qEnvironmentVariableIntValue("TAVRA_BENCH_SLIDES") : 1000;
    if (runs("memory")) Memory({mid, big}, slides);
    return 0;
}
