// The convolution filters' outside bytes (filter files, the stored "FilterString", archived
// filter steps) on arbitrary input. Each section takes the whole input, one after another:
// - filter text: the bytes as the text form (PictureFilter::ParseText). A text it takes gives an
//   odd size 1 to 15, weights within ±65,535, a finite weight, a mode 0 to 4 and an amount 0 to 1;
//   its archive reads back to the same filter and archives again to the same bytes; applying it to
//   an 8 x 8 picture (on one thread and on every core, the same bytes) never fails. A text it
//   refuses leaves the filter untouched.
// - filter file: the bytes as a filter file; the filter read equals the text form of the file's
//   first line within its first 64 KiB, and a file without one leaves no kernel.
// - the filter step: the bytes as a TPicEditFilter's archive (class number 2002); what restores
//   runs on the 8 x 8 picture without an exception, and its archive, restored through a copy,
//   archives again to the same bytes.
// Further sections (the colour step's archive and its stored answer) go into kSections.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <unistd.h>

#include <QDir>
#include <QFile>

#include "framework/Exceptions.h"
#include "framework/FolderItem.h"
#include "framework/Picture.h"
#include "picedit/PictureFilter.h"
#include "picedit/TPicEditFilter.h"
#include "platform/SystemLog.h"

namespace {

PicturePtr SmallPicture() {
    PicturePtr picture = Picture::New(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) picture->Image().setPixel(x, y, qRgb(x * 30, y * 31, (x * y * 7) & 255));
    return picture;
}

bool Sound(const PictureFilter& f) {
    const int32_t size = f.FilterSize();
    if (size < 1 || size > PictureFilter::kMaxSize || size % 2 == 0) return false;
    for (int32_t row = 0; row < size; ++row)
        for (int32_t column = 0; column < size; ++column)
            if (f.Tap(column, row) < -PictureFilter::kMaxTap || f.Tap(column, row) > PictureFilter::kMaxTap) return false;
    return std::isfinite(f.Weight) && f.PaintMode >= 0 && f.PaintMode <= 4 && f.Alpher >= 0 && f.Alpher <= 1;
}

void FilterText(const QByteArray& bytes) {
    PictureFilter filter(3);
    filter.Weight = 7;
    if (!PictureFilter::ParseText(bytes, filter)) {
        if (filter.FilterSize() != 3 || filter.Weight != 7) __builtin_trap();
        return;
    }
    if (!Sound(filter)) __builtin_trap();
    const QByteArray text = filter.ArchiveBytes();
    PictureFilter back;
    if (!PictureFilter::ParseText(text, back) || back.ArchiveBytes() != text) __builtin_trap();
    if (back.FilterSize() != filter.FilterSize() || back.Weight != filter.Weight || back.PaintMode != filter.PaintMode)
        __builtin_trap();
    const PicturePtr one = SmallPicture();
    const PicturePtr every = SmallPicture();
    const int32_t previous = PictureFilter::SetThreadLimitForTesting(1);
    const bool doneOne = filter.AcceptFilterToPicture(*one);
    PictureFilter::SetThreadLimitForTesting(0);
    const bool doneEvery = filter.AcceptFilterToPicture(*every);
    PictureFilter::SetThreadLimitForTesting(previous);
    if (!doneOne || !doneEvery || one->Image() != every->Image()) __builtin_trap();
}

QString FuzzFolderPath() { return QDir::tempPath() + QStringLiteral("/fuzz_filtertext-%1").arg(getpid()); }

// The filter file's folder, made at the first use and removed with its file when the run ends
// (libFuzzer leaves through exit() when its time is up). The removal names the folder anew: the
// kept name below is gone by then, its destructor having run before the handler registered ahead
// of it.
QString FuzzFolder() {
    static const QString folder = [] {
        const QString path = FuzzFolderPath();
        QDir().mkpath(path);
        std::atexit([] { QDir(FuzzFolderPath()).removeRecursively(); });
        return path;
    }();
    return folder;
}

void FilterFile(const QByteArray& bytes) {
    const QString path = FuzzFolder() + QStringLiteral("/filter.txt");
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) return;
    }
    QByteArray line = bytes.left(PictureFilter::kMaxFileBytes);
    for (qsizetype i = 0; i < line.size(); ++i)
        if (line[i] == '\n' || line[i] == '\r') {
            line.truncate(i);
            break;
        }
    PictureFilter expected;
    const bool valid = PictureFilter::ParseText(line, expected);
    PictureFilter read;
    if (read.InitWithFolderItem(FolderItem(path)) != valid) __builtin_trap();
    if (valid ? !read.SameSettings(expected) : read.FilterSize() != 0) __builtin_trap();
}

void FilterStepArchive(const QByteArray& bytes) {
    auto step = std::make_shared<TPicEditFilter>();
    try {
        step->InitWithArchive(bytes);
    } catch (const RuntimeException&) {
        return;  // a damaged archive is refused
    }
    if (!step->Filter()) __builtin_trap();
    const PicturePtr picture = SmallPicture();
    if (!step->Run(Variant(picture)).ObjectAs<Picture>()) __builtin_trap();
    const QByteArray once = step->Archive();
    const TaskPtr copy = step->Copy();
    if (!copy || copy->Archive() != once) __builtin_trap();
}

using Section = void (*)(const QByteArray& bytes);
constexpr Section kSections[] = {FilterText, FilterFile, FilterStepArchive};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    SystemLog::SetSink([](int32_t, const QString&) {});
    TPicEditFilter::RegisterArchiveClass();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const Section section : kSections) section(bytes);
    return 0;
}
