// The parallel reduced JPEG decoder: close to libjpeg-turbo's scaled decode (PSNR) for every
// sampling it takes, the same pixels however the entropy data is split, and a refusal (so that
// the caller decodes with libjpeg-turbo) for every file it does not take or finds inconsistent.
#include <cstdio>

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QSize>
#include <QTemporaryDir>
#include <QTransform>

#include <gtest/gtest.h>
#include <jpeglib.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "framework/FolderItem.h"
#include "framework/ParallelJobs.h"
#include "imaging/JpegParallel.h"
#include "tasks/PVTPictureSource.h"
#include "imaging/JpegThumbDecoder.h"
#include "JpegOrientation.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct Encoding {
    int components = 3;
    int h = 2, v = 2;  // the first component's sampling factors
    int quality = 90;
    int restart = 0;  // restart interval in MCUs
    bool progressive = false;
    bool cmyk = false;
    bool optimize = false;  // Huffman tables made for the picture (short codes, long values)
    int flatAbove = 0;      // rows above this one are one flat grey (almost no data)
};

// A photo-like w x h picture: gradients, fine noise and a few hard edges, coded by libjpeg.
Bytes EncodeJpeg(int w, int h, const Encoding& e, unsigned seed = 1) {
    const int channels = e.cmyk ? 4 : 3;
    std::vector<JSAMPLE> pixels(size_t(w) * size_t(h) * size_t(channels));
    std::mt19937 random(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            JSAMPLE* p = &pixels[(size_t(y) * size_t(w) + size_t(x)) * size_t(channels)];
            const int n = int(random() % 20);
            const bool inside = (x - w / 3) * (x - w / 3) + (y - h / 2) * (y - h / 2) < (h / 4) * (h / 4);
            p[0] = JSAMPLE((x * 255 / w + n + (inside ? 90 : 0)) & 255);
            p[1] = JSAMPLE((y * 255 / h + n) & 255);
            p[2] = JSAMPLE(((x ^ y) / 24 + n + ((x / 40) % 2) * 60) & 255);
            if (channels == 4) p[3] = JSAMPLE((x + y) & 255);
            if (y < e.flatAbove) p[0] = p[1] = p[2] = 128;
        }
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = JDIMENSION(w);
    c.image_height = JDIMENSION(h);
    c.input_components = channels;
    c.in_color_space = e.cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&c);
    if (e.components == 1) jpeg_set_colorspace(&c, JCS_GRAYSCALE);
    jpeg_set_quality(&c, e.quality, TRUE);
    c.comp_info[0].h_samp_factor = e.h;
    c.comp_info[0].v_samp_factor = e.v;
    c.restart_interval = unsigned(e.restart);
    c.optimize_coding = e.optimize ? TRUE : FALSE;
    if (e.progressive) jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = &pixels[size_t(c.next_scanline) * size_t(w) * size_t(channels)];
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    Bytes bytes(out, out + size);
    free(out);
    jpeg_destroy_compress(&c);
    return bytes;
}

// libjpeg-turbo's scaled decode of the file (the thumbnailer's decoder) at 1/denominator.
Bytes Reference(const Bytes& jpeg, int denominator, int* w, int* h) {
    JpegThumbDecoder::Header header;
    EXPECT_TRUE(JpegThumbDecoder::ReadHeader(jpeg.data(), jpeg.size(), &header));
    Bytes pixels;
    const JpegThumbDecoder::Output out =
        JpegThumbDecoder::Decode(jpeg.data(), jpeg.size(), (header.width + denominator - 1) / denominator,
                                 (header.height + denominator - 1) / denominator, pixels);
    EXPECT_EQ(out.status, JpegThumbDecoder::Status::Ok);
    EXPECT_EQ(out.scaleDenominator, denominator);
    *w = out.width;
    *h = out.height;
    pixels.resize(size_t(out.width) * size_t(out.height) * 4);
    return pixels;
}

// PSNR of the colour channels of two ARGB32 pixel runs.
double Psnr(const uint8_t* a, const uint8_t* b, size_t pixels) {
    double sum = 0;
    for (size_t i = 0; i < pixels * 4; ++i) {
        if (i % 4 == 3) continue;
        const double d = double(a[i]) - double(b[i]);
        sum += d * d;
    }
    const double mse = sum / double(pixels * 3);
    return mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

JpegParallel::Options Parallel(int workers, size_t minChunkBytes) {
    JpegParallel::Options o;
    o.run = [](std::vector<std::function<void()>>& jobs) { ParallelJobs::RunAll(jobs); };
    o.workers = workers;
    o.minChunkBytes = minChunkBytes;
    return o;
}

struct Sampling {
    const char* name;
    int components, h, v;
};
constexpr Sampling kSamplings[] = {{"4:2:0", 3, 2, 2}, {"4:2:2", 3, 2, 1}, {"4:4:4", 3, 1, 1}, {"grey", 1, 1, 1}};

// Each sampling, with and without restart markers and with the standard or optimised Huffman
// tables, at each scale: the size libjpeg gives and pixels within 40 dB of its scaled decode;
// without restart markers the data really is split.
TEST(JpegParallelTest, MatchesLibjpegScaledDecodeForEverySamplingAndScale) {
    for (const Sampling& s : kSamplings)
        for (const int variant : {0, 1, 2}) {
            Encoding e;
            e.components = s.components;
            e.h = s.h;
            e.v = s.v;
            e.restart = variant == 1 ? 7 : 0;
            e.optimize = variant == 2;
            const int restart = e.restart;
            const Bytes jpeg = EncodeJpeg(517, 389, e);
            for (const int denominator : {8, 4, 2}) {
                SCOPED_TRACE(std::string(s.name) + " restart " + std::to_string(restart) + (e.optimize ? " optimised" : "") +
                             " 1/" + std::to_string(denominator));
                int w = 0, h = 0;
                const Bytes expected = Reference(jpeg, denominator, &w, &h);
                Bytes pixels;
                JpegParallel::Output out;
                ASSERT_TRUE(JpegParallel::Supported(jpeg.data(), jpeg.size()));
                ASSERT_TRUE(JpegParallel::Decode(jpeg.data(), jpeg.size(), denominator, 1 << 24, Parallel(4, 4096), pixels, &out));
                ASSERT_EQ(out.width, w);
                ASSERT_EQ(out.height, h);
                EXPECT_GT(out.chunks, restart ? 1 : 4);
                EXPECT_GT(Psnr(pixels.data(), expected.data(), size_t(w) * size_t(h)), 40.0);
            }
        }
}

// The resynchronised decode of many chunks (some smaller than a block) gives the very pixels of
// one sequential pass.
TEST(JpegParallelTest, SplittingTheDataChangesNoPixel) {
    for (const Sampling& s : kSamplings)
        for (const int restart : {0, 3}) {
            Encoding e;
            e.components = s.components;
            e.h = s.h;
            e.v = s.v;
            e.restart = restart;
            e.quality = 80;
            const Bytes jpeg = EncodeJpeg(300, 211, e, 5);
            Bytes whole;
            JpegParallel::Output one;
            ASSERT_TRUE(JpegParallel::Decode(jpeg.data(), jpeg.size(), 4, 1 << 24, Parallel(1, 1 << 30), whole, &one));
            ASSERT_EQ(one.chunks, 1);
            for (const size_t chunkBytes : {size_t(16), size_t(700), size_t(5000)}) {
                SCOPED_TRACE(std::string(s.name) + " restart " + std::to_string(restart) + " chunks of " + std::to_string(chunkBytes));
                Bytes split;
                JpegParallel::Output many;
                JpegParallel::Options o = Parallel(3, chunkBytes);
                o.chunksPerWorker = 400;
                ASSERT_TRUE(JpegParallel::Decode(jpeg.data(), jpeg.size(), 4, 1 << 24, o, split, &many));
                EXPECT_GT(many.chunks, 1);
                ASSERT_EQ(many.width, one.width);
                ASSERT_EQ(many.height, one.height);
                EXPECT_EQ(std::memcmp(split.data(), whole.data(), size_t(one.width) * size_t(one.height) * 4), 0);
            }
        }
}

// Restart intervals of very different byte sizes (the last, shortest in MCUs, holding nearly all
// the data): chunks of whole intervals, some of them empty, still give every block in its place.
TEST(JpegParallelTest, RestartIntervalsOfVeryUnevenSize) {
    Encoding e;
    e.restart = 140;  // 20 x 15 MCUs: intervals of 140, 140 and 20 MCUs
    e.flatAbove = 224;
    const Bytes jpeg = EncodeJpeg(320, 240, e);
    Bytes whole, split;
    JpegParallel::Output one, many;
    ASSERT_TRUE(JpegParallel::Decode(jpeg.data(), jpeg.size(), 4, 1 << 24, Parallel(1, 1 << 30), whole, &one));
    JpegParallel::Options o = Parallel(3, 16);
    ASSERT_TRUE(JpegParallel::Decode(jpeg.data(), jpeg.size(), 4, 1 << 24, o, split, &many));
    EXPECT_EQ(many.chunks, 3);
    ASSERT_EQ(QSize(many.width, many.height), QSize(80, 60));
    EXPECT_EQ(std::memcmp(split.data(), whole.data(), 80 * 60 * 4), 0);
    int w = 0, h = 0;
    const Bytes expected = Reference(jpeg, 4, &w, &h);
    EXPECT_GT(Psnr(split.data(), expected.data(), size_t(w) * size_t(h)), 40.0);
}

// Chunks are cut by bytes: over a flat part one chunk holds far more blocks than the average
// (more than its first storage was sized for), and the decode still gives the pixels of one
// sequential pass, at each scale (at 1/4 and 1/2 with residual samples per block).
TEST(JpegParallelTest, AChunkOfManyMoreBlocksThanTheAverage) {
    Encoding e;
    e.flatAbove = 768;  // three quarters of the rows flat: almost no data
    const Bytes jpeg = EncodeJpeg(2048, 1024, e, 3);
    for (const int denominator : {8, 4, 2}) {
        SCOPED_TRACE(denominator);
        Bytes whole, split;
        JpegParallel::Output one, many;
        ASSERT_TRUE(JpegParallel::Decode(jpeg.data(), jpeg.size(), denominator, 1 << 24, Parallel(1, 1 << 30), whole, &one));
        ASSERT_TRUE(JpegParallel::Decode(jpeg.data(), jpeg.size(), denominator, 1 << 24, Parallel(3, 4096), split, &many));
        EXPECT_GE(many.chunks, 3);
        ASSERT_EQ(QSize(many.width, many.height), QSize(one.width, one.height));
        EXPECT_EQ(std::memcmp(split.data(), whole.data(), size_t(one.width) * size_t(one.height) * 4), 0);
    }
}

// The offset of the first byte of entropy data (just past the SOS segment).
size_t ScanStartOf(const std::vector<uint8_t>& jpeg);

// A file of which only the head is in memory: the decoder reads the rest (from the head's end, in
// one read) and gives the pixels of the decode of the whole file; a failing or missing read makes
// it answer false, as does a head that ends before the scan.
TEST(JpegParallelTest, ReadsTheRestOfAFileBeyondItsHead) {
    for (const int restart : {0, 3}) {
        Encoding e;
        e.restart = restart;
        const Bytes jpeg = EncodeJpeg(320, 240, e, 9);
        const size_t scan = ScanStartOf(jpeg);
        ASSERT_GT(scan, 0u);
        ASSERT_LT(scan + 1000, jpeg.size());
        Bytes whole;
        JpegParallel::Output one;
        ASSERT_TRUE(JpegParallel::Decode(jpeg.data(), jpeg.size(), 4, 1 << 24, Parallel(3, 512), whole, &one));
        for (const size_t head : {scan, scan + 1000, jpeg.size()}) {
            SCOPED_TRACE("restart " + std::to_string(restart) + ", head of " + std::to_string(head) + " bytes");
            std::vector<std::pair<uint64_t, size_t>> reads;
            const JpegParallel::ReadRest read = [&](uint8_t* to, uint64_t offset, size_t n) {
                reads.emplace_back(offset, n);
                if (offset + n > jpeg.size()) return false;
                std::memcpy(to, jpeg.data() + offset, n);
                return true;
            };
            Bytes pixels;
            JpegParallel::Output out;
            ASSERT_TRUE(JpegParallel::DecodeFile(jpeg.data(), head, jpeg.size(), read, 4, 1 << 24, Parallel(3, 512), pixels, &out));
            ASSERT_EQ(QSize(out.width, out.height), QSize(one.width, one.height));
            EXPECT_EQ(std::memcmp(pixels.data(), whole.data(), size_t(out.width) * size_t(out.height) * 4), 0);
            if (head == jpeg.size())
                EXPECT_TRUE(reads.empty());
            else
                EXPECT_EQ(reads, (std::vector<std::pair<uint64_t, size_t>>{{head, jpeg.size() - head}}));
            // The rest cannot be had.
            const JpegParallel::ReadRest failing = [](uint8_t*, uint64_t, size_t) { return false; };
            const bool needsRead = head < jpeg.size();
            EXPECT_EQ(JpegParallel::DecodeFile(jpeg.data(), head, jpeg.size(), failing, 4, 1 << 24, Parallel(3, 512), pixels, nullptr),
                      !needsRead);
            EXPECT_EQ(JpegParallel::DecodeFile(jpeg.data(), head, jpeg.size(), JpegParallel::ReadRest(), 4, 1 << 24,
                                                  Parallel(3, 512), pixels, nullptr),
                      !needsRead);
        }
        // A head that stops inside the markers, and a declared size shorter than the head.
        Bytes pixels;
        EXPECT_FALSE(JpegParallel::DecodeFile(jpeg.data(), scan - 1, jpeg.size(), JpegParallel::ReadRest(), 4, 1 << 24,
                                                 Parallel(3, 512), pixels, nullptr));
        EXPECT_FALSE(JpegParallel::DecodeFile(jpeg.data(), scan + 1000, scan + 10, JpegParallel::ReadRest(), 4, 1 << 24,
                                                 Parallel(3, 512), pixels, nullptr));
    }
}

// The offset of the first marker `m` after the start of the file; -1 when there is none.
long MarkerAt(const Bytes& jpeg, uint8_t m) {
    for (size_t i = 2; i + 1 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == m) return long(i);
    return -1;
}

size_t ScanStartOf(const std::vector<uint8_t>& jpeg) {
    const long sos = MarkerAt(jpeg, 0xDA);
    if (sos < 0 || size_t(sos) + 3 >= jpeg.size()) return 0;
    return size_t(sos) + 2 + size_t(jpeg[size_t(sos) + 2] << 8 | jpeg[size_t(sos) + 3]);
}

Bytes WithSofHeight(Bytes jpeg, int delta) {
    const long sof = MarkerAt(jpeg, 0xC0);
    EXPECT_GT(sof, 0);
    const int h = (jpeg[size_t(sof) + 5] << 8 | jpeg[size_t(sof) + 6]) + delta;
    jpeg[size_t(sof) + 5] = uint8_t(h >> 8);
    jpeg[size_t(sof) + 6] = uint8_t(h & 0xFF);
    return jpeg;
}

// Files it does not take, and damage it must notice, answer false (the caller decodes with
// libjpeg-turbo); nothing crashes.
TEST(JpegParallelTest, RefusesFilesItDoesNotTakeOrFindsInconsistent) {
    Encoding plain;
    const Bytes good = EncodeJpeg(320, 240, plain);
    const long sos = MarkerAt(good, 0xDA);
    ASSERT_GT(sos, 0);
    const size_t middle = (size_t(sos) + good.size()) / 2;

    Encoding progressive = plain;
    progressive.progressive = true;
    Encoding wide = plain;
    wide.h = 4;
    wide.v = 1;
    Encoding cmyk = plain;
    cmyk.cmyk = true;
    Encoding restarts = plain;
    restarts.restart = 4;
    Bytes withoutRst = EncodeJpeg(320, 240, restarts);
    for (size_t i = size_t(MarkerAt(withoutRst, 0xDA)); i + 1 < withoutRst.size();)
        if (withoutRst[i] == 0xFF && withoutRst[i + 1] >= 0xD0 && withoutRst[i + 1] <= 0xD7)
            withoutRst.erase(withoutRst.begin() + long(i), withoutRst.begin() + long(i) + 2);
        else
            ++i;
    Bytes comment = good;
    const uint8_t com[] = {0xFF, 0xFE, 0x00, 0x04, 'a', 'b'};
    comment.insert(comment.begin() + long(middle), std::begin(com), std::end(com));
    Bytes noEoi = good;
    noEoi.resize(noEoi.size() - 2);

    struct Case {
        const char* name;
        Bytes jpeg;
        int denominator;
    };
    const Case cases[] = {
        {"progressive", EncodeJpeg(320, 240, progressive), 4},
        {"4:1:1 sampling", EncodeJpeg(320, 240, wide), 4},
        {"CMYK", EncodeJpeg(320, 240, cmyk), 4},
        {"truncated in the data", Bytes(good.begin(), good.begin() + long(middle)), 4},
        {"no end marker", noEoi, 4},
        {"a marker in the data", comment, 4},
        {"more rows declared than coded", WithSofHeight(good, 16), 4},
        {"fewer rows declared than coded", WithSofHeight(good, -16), 4},
        {"restart interval without its markers", withoutRst, 4},
        {"full scale", good, 1},
        {"no such scale", good, 3},
        {"header only", Bytes(good.begin(), good.begin() + sos + 14), 4},
        {"not a JPEG", Bytes(1000, 0x42), 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes pixels;
        JpegParallel::Output out;
        EXPECT_FALSE(JpegParallel::Decode(c.jpeg.data(), c.jpeg.size(), c.denominator, 1 << 24, Parallel(3, 512), pixels, &out));
        EXPECT_EQ(out.width, 0);
    }
    // The declared size beyond the cap.
    Bytes pixels;
    EXPECT_FALSE(JpegParallel::Decode(good.data(), good.size(), 4, 320 * 240 - 1, Parallel(3, 512), pixels, nullptr));
    EXPECT_TRUE(JpegParallel::Decode(good.data(), good.size(), 4, 320 * 240, Parallel(3, 512), pixels, nullptr));
    // Files whose header alone tells.
    EXPECT_FALSE(JpegParallel::Supported(cases[0].jpeg.data(), cases[0].jpeg.size()));
    EXPECT_FALSE(JpegParallel::Supported(cases[2].jpeg.data(), cases[2].jpeg.size()));
}

// The reduced picture of a large baseline file (the parallel decoder's road) is turned upright
// and stays within 40 dB of libjpeg-turbo's scaled decode turned the same way.
TEST(JpegParallelTest, ReducedPictureOfALargeTurnedFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const Bytes jpeg = EncodeJpeg(2400, 1600, Encoding{});
    ASSERT_GT(jpeg.size(), 1024u * 1024u);
    const QByteArray turned =
        WithOrientation(QByteArray(reinterpret_cast<const char*>(jpeg.data()), qsizetype(jpeg.size())), 6);
    const QString path = dir.filePath(QStringLiteral("large.jpg"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(turned), turned.size());
    f.close();

    PVTPictureSource source{FolderItem(path)};
    const PVTPictureSource::ReducedPicture reduced = source.Reduced(QSize(400, 600));
    ASSERT_EQ(reduced.status, PVTPictureSource::Status::Ok);
    EXPECT_EQ(reduced.fullSize, QSize(1600, 2400));
    EXPECT_EQ(reduced.orientation, 6);
    EXPECT_EQ(reduced.scaleDenominator, 4);
    EXPECT_FALSE(reduced.dcOnly);
    ASSERT_EQ(reduced.image.size(), QSize(400, 600));

    int w = 0, h = 0;
    const Bytes expected = Reference(jpeg, 4, &w, &h);
    const QImage stored(expected.data(), w, h, w * 4, QImage::Format_ARGB32);
    const QImage upright = stored.transformed(QTransform().rotate(90)).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(upright.size(), reduced.image.size());
    double worst = 99;
    for (int y = 0; y < upright.height(); ++y)
        worst = std::min(worst, Psnr(upright.constScanLine(y), reduced.image.constScanLine(y), size_t(upright.width())));
    EXPECT_GT(Psnr(upright.constBits(), reduced.image.constBits(), size_t(upright.width()) * size_t(upright.height())), 40.0);
    EXPECT_GT(worst, 30.0);  // no row is off (a misplaced band of blocks would show here)
}

}  // namespace
