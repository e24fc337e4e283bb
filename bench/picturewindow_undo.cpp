// Undo and redo of a 24-megapixel edit (6000 x 4000, 96 MB of pixels): the time from the undo
// (or redo) until the other state's picture is in hand, as the picture window shows it.
//
// BM_Switch/<budget MiB>: the stack as built, with the picture budget of the argument: 1024 is
// within the program's default range (an eighth of the memory, 512 MiB to 2 GiB), where both
// states stay in memory; 128 holds one state only, so the registry writes the other out.
// BM_SwitchWritingOut: the old rule for comparison: every move off a state writes it to the disk
// cache at once and the next switch reads it back.
// BM_PushEdit: the put-back step's Save and ChangePicture with the edited picture.
// BM_UndoRotation/<budget MiB>: the undo of the rotation dialog's edit, 30 degrees with growth on
// red (the rotation step's own result, 7196 x 6464 and 186 MB, pushed as the put-back step pushes
// it), until the photo is in hand again; the redo in between is not timed. Target: at most 300 ms.
// 512 is the smallest default picture budget, where both states stay in memory; 128 holds
// neither, so every switch reads the other state back from the disk cache.
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

#include "framework/FolderItem.h"
#include "framework/Picture.h"
#include "framework/Variant.h"
#include "picedit/TPicEditRotate.h"
#include "picturewindow/StackablePicture.h"
#include "tasks/CPicMng.h"

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

PicturePtr Photo(int salt) {
    PicturePtr picture = Picture::New(kWidth, kHeight);
    QImage& image = picture->Image();
    for (int y = 0; y < kHeight; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < kWidth; ++x) row[x] = qRgb((x + salt) & 0xFF, y & 0xFF, (x ^ y) & 0xFF);
    }
    return picture;
}

// One undo or redo, whichever is possible, and the new current picture.
void Switch(StackablePicture& stack, benchmark::State& state) {
    if (stack.EnableUndo())
        stack.Undo();
    else
        stack.Redo();
    const PicturePtr p = stack.Picture();
    if (!p) state.SkipWithError("no picture");
    benchmark::DoNotOptimize(p.get());
}

void BM_Switch(benchmark::State& state) {
    QTemporaryDir dir;
    CPicMng::InitCPicMngAt(FolderItem(dir.path()));
    CPicMng::SetMaxMemSizeByte(state.range(0) * 1024 * 1024);
    {
        StackablePicture stack(Photo(0), 3);
        stack.Save();
        stack.ChangePicture(Photo(7));
        for (auto _ : state) Switch(stack, state);
        state.counters["on_disk"] = CPicMng::CountOnDisk();
    }
    CPicMng::TerminateCPicMng();
}
BENCHMARK(BM_Switch)->Arg(1024)->Arg(128)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

void BM_SwitchWritingOut(benchmark::State& state) {
    QTemporaryDir dir;
    CPicMng::InitCPicMngAt(FolderItem(dir.path()));
    CPicMng::SetMaxMemSizeByte(int64_t(1024) * 1024 * 1024);
    {
        StackablePicture stack(Photo(0), 3);
        stack.Save();
        stack.ChangePicture(Photo(7));
        for (auto _ : state) {
            const int32_t leaving = stack.StateIDAt(stack.CurrentIndex());
            Switch(stack, state);
            if (!CPicMng::ReleasePicture(leaving)) state.SkipWithError("write failed");
        }
    }
    CPicMng::TerminateCPicMng();
}
BENCHMARK(BM_SwitchWritingOut)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void BM_PushEdit(benchmark::State& state) {
    QTemporaryDir dir;
    CPicMng::InitCPicMngAt(FolderItem(dir.path()));
    CPicMng::SetMaxMemSizeByte(int64_t(1024) * 1024 * 1024);
    {
        StackablePicture stack(Photo(0), 3);
        const PicturePtr edited = Photo(9);
        for (auto _ : state) {
            stack.Save();
            stack.ChangePicture(edited);
        }
    }
    CPicMng::TerminateCPicMng();
}
BENCHMARK(BM_PushEdit)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

void BM_UndoRotation(benchmark::State& state) {
    QTemporaryDir dir;
    CPicMng::InitCPicMngAt(FolderItem(dir.path()));
    CPicMng::SetMaxMemSizeByte(state.range(0) * 1024 * 1024);
    {
        StackablePicture stack(Photo(0), 3);
        auto step = std::make_shared<TPicEditRotate>(nullptr, 30.0, true, Color(255, 0, 0));
        const PicturePtr turned = step->Run(Variant(stack.Picture())).ObjectAs<Picture>();
        if (!turned) {
            state.SkipWithError("the rotation gave no picture");
            CPicMng::TerminateCPicMng();
            return;
        }
        stack.Save();
        stack.ChangePicture(turned);
        for (auto _ : state) {
            stack.Undo();
            const PicturePtr back = stack.Picture();
            if (!back || back->Width() != kWidth) state.SkipWithError("the undo did not bring the photo back");
            benchmark::DoNotOptimize(back.get());
            state.PauseTiming();
            stack.Redo();
            benchmark::DoNotOptimize(stack.Picture().get());
            state.ResumeTiming();
        }
        state.counters["rotated_w"] = turned->Width();
        state.counters["rotated_h"] = turned->Height();
        state.counters["on_disk"] = CPicMng::CountOnDisk();
    }
    CPicMng::TerminateCPicMng();
}
BENCHMARK(BM_UndoRotation)->Arg(512)->Arg(128)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
