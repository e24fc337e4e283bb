// libFuzzer target for the imaging module's header reading over every format its table names
// (JPEG, PNG, GIF, BMP, TIFF, WebP; the seeds in fuzz/corpus/imagingheader/): Header and the
// metadata pass-through on the input as bytes. Neither may read past the input or raise; a
// declared size is only told, never allocated.
#include <QByteArray>
#include <cstddef>
#include <cstdint>

#include "framework/DecoderWarnings.h"
#include "imaging/Imaging.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The decoders' complaints about damaged inputs go where the program's go (its debug log),
    // here nowhere: on the terminal they would be most of the run's output.
    static const bool quiet = [] {
        DecoderWarnings::Install([](const QString&, const QString&) {});
        return true;
    }();
    (void)quiet;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const Imaging::HeaderInfo header = Imaging::Header(bytes, DecodeLimits{});
    if (header.status == Imaging::Status::Ok && (header.size.width() < 1 || header.size.height() < 1)) __builtin_trap();
    // The metadata pass-through reads the same head and its blocks.
    (void)Imaging::Metadata(bytes);
    return 0;
}
