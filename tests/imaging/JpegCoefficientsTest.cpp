// The coefficient storage of progressive and multi-scan JPEGs: a ring of rows for a progressive
// file whose first scan holds every DC coefficient, whole-image arrays otherwise, and the memory
// kept from decode to decode (coefficient arenas and preview buffers).
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "ThumbnailFiles.h"
#include "imaging/CoefficientArena.h"
#include "imaging/JpegThumbDecoder.h"
#include "imaging/PreviewScratch.h"

namespace {

using namespace ThumbnailFiles;
using JpegThumbDecoder::Status;

// Every row of blocks differs from its neighbours, so rows handed out of order would show.
QImage coefficientsBusyPicture(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = qRgb((x * 3 + y * 7) & 255, (y * 5 + (x >> 4) * 40) & 255, ((x ^ y) >> 2) & 255);
    }
    return image;
}

struct Decoded {
    JpegThumbDecoder::Output out;
    std::vector<uint8_t> pixels;
};

Decoded decode(const QByteArray& jpeg, int minWidth, int minHeight) {
    Decoded d;
    d.out = JpegThumbDecoder::Decode(reinterpret_cast<const uint8_t*>(jpeg.constData()), size_t(jpeg.size()), minWidth,
                                     minHeight, d.pixels);
    d.pixels.resize(size_t(d.out.width) * size_t(d.out.height) * 4);
    return d;
}

// Both progressive scripts carry the same DC coefficients, so read up to their DC scans they give
// the same pixels whichever storage the decoder picks, although the memory lent for the second
// held another picture's coefficients just before.
TEST(JpegCoefficients, RingAndWholeArraysGiveTheSamePixels) {
    const QImage picture = coefficientsBusyPicture(1600, 1200);
    const QByteArray ring = JpegWithScanScript(picture, ScanScript::InterleavedDc);
    const QByteArray perComponent = JpegWithScanScript(picture, ScanScript::DcPerComponent);
    const QByteArray sequential = JpegWithScanScript(picture, ScanScript::SequentialPerComponent);
    const size_t wholeBytes = size_t(1600 / 8) * (1200 / 8) * 128 * 3 / 2;  // 4:2:0: Y plus a quarter each for Cb, Cr

    const Decoded a = decode(ring, 200, 150);
    // Every coefficient of another picture in the arrays (and the memory they are lent).
    const Decoded other = decode(JpegWithScanScript(coefficientsBusyPicture(1200, 1600), ScanScript::DcPerComponent), 600, 800);
    ASSERT_EQ(other.out.status, Status::Ok);
    EXPECT_FALSE(other.out.dcOnly);
    const Decoded b = decode(perComponent, 200, 150);
    const Decoded c = decode(sequential, 200, 150);
    for (const Decoded* d : {&a, &b, &c}) {
        ASSERT_EQ(d->out.status, Status::Ok);
        EXPECT_EQ(d->out.scaleDenominator, 8);
        EXPECT_EQ(d->out.width, 200);
        EXPECT_EQ(d->out.height, 150);
    }
    EXPECT_TRUE(a.out.dcOnly);
    EXPECT_TRUE(b.out.dcOnly);
    EXPECT_FALSE(c.out.dcOnly);
    // The ring holds a few rows of MCUs; the others hold every block.
    EXPECT_GT(a.out.coefficientBytes, 0u);
    EXPECT_LT(a.out.coefficientBytes, wholeBytes / 10);
    EXPECT_GE(b.out.coefficientBytes, wholeBytes);
    EXPECT_GE(c.out.coefficientBytes, wholeBytes);
    EXPECT_EQ(a.pixels, b.pixels);

    // At 1/2 the progressive file needs every scan in whole arrays: the same coefficients as the
    // sequential file, so the same pixels.
    const Decoded halfProgressive = decode(ring, 800, 600);
    const Decoded halfSequential = decode(sequential, 800, 600);
    ASSERT_EQ(halfProgressive.out.status, Status::Ok);
    ASSERT_EQ(halfSequential.out.status, Status::Ok);
    EXPECT_EQ(halfProgressive.out.scaleDenominator, 2);
    EXPECT_FALSE(halfProgressive.out.dcOnly);
    EXPECT_GE(halfProgressive.out.coefficientBytes, wholeBytes);
    EXPECT_EQ(halfProgressive.pixels, halfSequential.pixels);
}

// A file whose DC scan breaks off inside the ring gives no picture; one cut after it does.
TEST(JpegCoefficients, RingStopsAtTheDataItNeeds) {
    const QByteArray whole = JpegWithScanScript(coefficientsBusyPicture(1600, 1200), ScanScript::InterleavedDc);
    const qsizetype firstScan = ScanOffset(whole, 1), secondScan = ScanOffset(whole, 2);
    ASSERT_GT(firstScan, 0);
    ASSERT_GT(secondScan, firstScan);
    EXPECT_EQ(decode(whole.left((firstScan + secondScan) / 2), 200, 150).out.status, Status::Partial);
    const Decoded afterDc = decode(whole.left(secondScan), 200, 150);
    EXPECT_EQ(afterDc.out.status, Status::Ok);
    EXPECT_EQ(afterDc.pixels, decode(whole, 200, 150).pixels);
}

TEST(CoefficientArena, KeepsWhatWasTouchedAndClearsWhatIsAskedClear) {
    constexpr size_t kBytes = 3u * 1024 * 1024;
    CoefficientArena* first = CoefficientArena::Borrow();
    ASSERT_NE(first, nullptr);
    uint8_t* m = first->Take(kBytes, false);
    ASSERT_NE(m, nullptr);
    std::memset(m, 0xAB, kBytes);
    EXPECT_GE(first->Touched(), kBytes);
    CoefficientArena::Return(first);

    // Another thread borrows the most used arena: the memory outlived the first borrower.
    std::thread([&] {
        CoefficientArena* again = CoefficientArena::Borrow();
        ASSERT_NE(again, nullptr);
        EXPECT_GE(again->Touched(), kBytes);
        const uint8_t* clear = again->Take(kBytes, true);
        ASSERT_NE(clear, nullptr);
        size_t nonZero = 0;
        for (size_t i = 0; i < kBytes; ++i) nonZero += clear[i] != 0;
        EXPECT_EQ(nonZero, 0u);
        CoefficientArena::Return(again);
    }).join();

    // Beyond the reservation a decode gets memory of its own, fresh and zero.
    CoefficientArena* big = CoefficientArena::Borrow();
    ASSERT_NE(big, nullptr);
    const size_t huge = CoefficientArena::kReserveBytes + 4096;
    uint8_t* h = big->Take(huge, true);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h[0], 0);
    EXPECT_EQ(h[huge - 1], 0);
    h[huge - 1] = 1;
    CoefficientArena::Return(big);
}

TEST(PreviewScratch, BuffersOutliveTheThreadUpToTheKeepSize) {
    std::thread([] {
        const PreviewScratch::Lease lease;
        (*lease).file.resize(1 << 20);
        (*lease).pixels.reserve(PreviewScratch::kKeepBytes + 1);
    }).join();
    std::thread([] {
        const PreviewScratch::Lease lease;
        EXPECT_GE((*lease).file.capacity(), size_t(1 << 20));
        EXPECT_LE((*lease).pixels.capacity(), PreviewScratch::kKeepBytes);
        EXPECT_EQ((*lease).used, 0u);
    }).join();
    EXPECT_GE(PreviewScratch::PooledCount(), 1u);
}

}  // namespace
