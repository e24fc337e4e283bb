// JPEG decoding from a file read in pieces: the same pixels as from memory whatever the pieces,
// and a progressive file read at 1/8 read only up to its first scans.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <vector>

#include "support/Sandbox.h"
#include "ThumbnailFiles.h"
#include "imaging/JpegFileInput.h"
#include "imaging/JpegThumbDecoder.h"

namespace {

using namespace ThumbnailFiles;
using JpegThumbDecoder::Status;

// Both coordinates feed the red and blue channels, so pieces joined in the wrong order or with
// bytes missing change the pixels. At (10, 2), for example, red is 30 + 14 = 44, green is 10 and
// blue is (10 ^ 2) >> 2 = 2.
QImage busyPicture(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.setPixel(x, y, qRgb((x * 3 + y * 7) & 255, (y * 5) & 255, ((x ^ y) >> 2) & 255));
    return image;
}

struct Read {
    JpegThumbDecoder::Output out;
    std::vector<uint8_t> pixels;
    // How far the input had got when the decode returned; it stays 0 for a decode from memory,
    // which has no file input.
    uint64_t offset = 0;
};

class JpegFileInputTest : public ::testing::Test {
protected:
    // Decodes the file with its first headSize bytes given from memory.
    Read decodeFile(const QString& name, const QByteArray& bytes, size_t headSize, int minWidth, int minHeight) {
        const FolderItem item = box.MakeFile(name, bytes);
        const int fd = ::open(item.NativePathBytes().constData(), O_RDONLY | O_CLOEXEC);
        // This function returns a value, and gtest's ASSERT macros only work in functions
        // returning void, so a failed open is recorded here and the run goes on.
        EXPECT_GE(fd, 0);
        Read r;
        // The head points into the caller's bytes, so these must outlive the input. The size is
        // passed in separately from the descriptor.
        JpegFileInput input(fd, reinterpret_cast<const uint8_t*>(bytes.constData()), headSize, uint64_t(bytes.size()), chunk);
        r.out = JpegThumbDecoder::Decode(input, minWidth, minHeight, r.pixels);
        // Cut to four bytes per pixel, so that comparing two vectors compares pictures and not
        // spare room in the buffer: 300 x 200 gives 240,000 bytes.
        r.pixels.resize(size_t(r.out.width) * size_t(r.out.height) * 4);
        r.offset = input.Offset();
        ::close(fd);
        return r;
    }
    static Read decodeMemory(const QByteArray& bytes, int minWidth, int minHeight) {
        Read r;
        r.out = JpegThumbDecoder::Decode(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()), minWidth,
                                         minHeight, r.pixels);
        r.pixels.resize(size_t(r.out.width) * size_t(r.out.height) * 4);
        return r;
    }

    Sandbox box;
    // Lent to each input in turn, so within one test a decode can start with the previous file's
    // bytes still in it.
    std::vector<uint8_t> chunk;
};

TEST_F(JpegFileInputTest, SamePixelsAsFromMemoryWhateverThePieces) {
    const QImage picture = busyPicture(2400, 1600);
    struct Case { const char* name; QByteArray bytes; int minWidth, minHeight; };
    // The minimum sizes pick the scale: for 2400 x 1600, asking for 300 x 200 allows 1/8, 600 x
    // 400 allows 1/4 and 1200 x 800 allows 1/2.
    const std::vector<Case> cases = {
        {"baseline-eighth.jpg", JpegBytes(picture, false), 300, 200},
        {"baseline-half.jpg", JpegBytes(picture, false), 1200, 800},
        {"progressive-eighth.jpg", JpegWithScanScript(picture, ScanScript::InterleavedDc), 300, 200},
        {"progressive-per-component.jpg", JpegWithScanScript(picture, ScanScript::DcPerComponent), 300, 200},
        {"progressive-quarter.jpg", JpegWithScanScript(picture, ScanScript::InterleavedDc), 600, 400},
        {"sequential-scans.jpg", JpegWithScanScript(picture, ScanScript::SequentialPerComponent), 300, 200},
    };
    for (const Case& c : cases) {
        const Read want = decodeMemory(c.bytes, c.minWidth, c.minHeight);
        ASSERT_EQ(want.out.status, Status::Ok) << c.name;
        // No head, a head that ends inside the markers, one past them, and the whole file.
        for (size_t head : {size_t(0), size_t(3), size_t(700), size_t(c.bytes.size())}) {
            const Read got = decodeFile(c.name, c.bytes, head, c.minWidth, c.minHeight);
            ASSERT_EQ(got.out.status, Status::Ok) << c.name << " head " << head;
            EXPECT_EQ(got.out.dcOnly, want.out.dcOnly) << c.name;
            EXPECT_EQ(got.out.width, want.out.width) << c.name;
            EXPECT_TRUE(got.pixels == want.pixels) << c.name << " head " << head;
        }
    }
}

TEST_F(JpegFileInputTest, ProgressiveAtAnEighthReadsOnlyItsFirstScans) {
    const QImage picture = busyPicture(4000, 3000);
    const QByteArray progressive = JpegWithScanScript(picture, ScanScript::InterleavedDc);
    const QByteArray baseline = JpegBytes(picture, false);
    // The file has to be much longer than a chunk, or stopping early could not be told from
    // reading to the end.
    ASSERT_GT(progressive.size(), qsizetype(4 * JpegFileInput::kChunkBytes));

    // 500 x 375 is exactly 1/8 of the picture, where one DC coefficient per 8 x 8 block is enough;
    // the 1000 x 750 asked for below is 1/4 and needs the later scans too.
    const Read dc = decodeFile("progressive.jpg", progressive, 1024, 500, 375);
    ASSERT_EQ(dc.out.status, Status::Ok);
    EXPECT_TRUE(dc.out.dcOnly);
    // The DC scans and at most one chunk past them.
    EXPECT_LE(dc.offset, uint64_t(ScanOffset(progressive, 2)) + JpegFileInput::kChunkBytes);
    EXPECT_LT(dc.offset, uint64_t(progressive.size()) / 2);

    // A full decode and a baseline file need every byte.
    EXPECT_EQ(decodeFile("progressive.jpg", progressive, 1024, 1000, 750).offset, uint64_t(progressive.size()));
    // Baseline blocks carry their DC and AC coefficients together, so even at 1/8 the DC values
    // are spread through to the end of the file.
    EXPECT_EQ(decodeFile("baseline.jpg", baseline, 1024, 500, 375).offset, uint64_t(baseline.size()));
}

TEST_F(JpegFileInputTest, EndsAtTheSizeWhenOpenedAndRewinds) {
    const QByteArray bytes = JpegBytes(busyPicture(1600, 1200), false);
    // The file on disk is 100,000 bytes longer than the size given to the input, as if it had
    // grown after being measured; none of the added bytes may come out.
    const FolderItem item = box.MakeFile("grown.jpg", bytes + QByteArray(100000, 'x'));
    const int fd = ::open(item.NativePathBytes().constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // With a head of 100 bytes each pass crosses from memory to the file, and the joined output
    // shows any byte repeated or skipped at that seam.
    JpegFileInput input(fd, reinterpret_cast<const uint8_t*>(bytes.constData()), 100, uint64_t(bytes.size()), chunk);
    QByteArray first, second;
    // The second pass checks that Rewind goes back to the head as well, not just to the start of
    // the part read from the file.
    for (QByteArray* into : {&first, &second}) {
        const uint8_t* data = nullptr;
        size_t size = 0;
        while (input.Next(&data, &size)) into->append(reinterpret_cast<const char*>(data), qsizetype(size));
        input.Rewind();
    }
    ::close(fd);
    EXPECT_EQ(first, bytes);
    EXPECT_EQ(second, bytes);
    EXPECT_EQ(chunk.size(), JpegFileInput::kChunkBytes);
}

}  // namespace
