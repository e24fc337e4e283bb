// The picture disk cache: a 24-megapixel picture (6000 x 4000, 96 MB of pixels) moved to the
// cache folder (CPicture::ReleaseNow: header, checksum, write, rename) and read back
// (CPicture::Picture: read, checksum, a new picture). Times are milliseconds per move. The cache
// lives in a temporary folder (the page cache usually holds it, as it would in use).
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

#include "framework/FolderItem.h"
#include "framework/Picture.h"
#include "tasks/CPicMng.h"
#include "tasks/CPicture.h"

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

PicturePtr Photo() {
    PicturePtr picture = Picture::New(kWidth, kHeight);
    QImage& image = picture->Image();
    for (int y = 0; y < kHeight; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < kWidth; ++x) row[x] = qRgb(x & 0xFF, y & 0xFF, (x ^ y) & 0xFF);
    }
    return picture;
}

void BM_ToDisk(benchmark::State& state) {
    QTemporaryDir dir;
    CPicMng::InitCPicMngAt(FolderItem(dir.path()));
    CPicture handle(Photo());
    for (auto _ : state) {
        state.PauseTiming();
        if (!handle.Picture(true)) state.SkipWithError("reload failed");
        state.ResumeTiming();
        if (!handle.ReleaseNow()) state.SkipWithError("write failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight * 4);
    CPicMng::TerminateCPicMng();
}
BENCHMARK(BM_ToDisk)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FromDisk(benchmark::State& state) {
    QTemporaryDir dir;
    CPicMng::InitCPicMngAt(FolderItem(dir.path()));
    CPicture handle(Photo());
    for (auto _ : state) {
        state.PauseTiming();
        if (!handle.ReleaseNow()) state.SkipWithError("write failed");
        state.ResumeTiming();
        if (!handle.Picture(true)) state.SkipWithError("reload failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight * 4);
    CPicMng::TerminateCPicMng();
}
BENCHMARK(BM_FromDisk)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
