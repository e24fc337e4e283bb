/*
 * Stores a picture as a raw file and loads it back. Write and Read wrap writeFile and readFile and
 * turn a failed allocation into an ordinary failure result. Writing goes from picture memory
 * through contiguous and checksumOf to a temporary file that is then renamed. Reading tests the
 * header against the expected size and the real file length before it allocates pixel memory, and
 * compares the checksum last. Both directions must hash pixels first and mask levels second,
 * because the second hash is seeded with the first.
 */
#include "tasks/CPicCacheFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr char kMagic[8] = {'T', 'V', 'C', 'P', 'I', 'C', '\0', '\x01'};
constexpr uint32_t kVersion = 1;
// Bit 0 says that mask levels follow the pixels. readFile refuses a file with other bits set, so a
// new flag needs a change there too.
constexpr uint32_t kFlagMask = 1;

// Written and read as raw memory, so field order and sizes are the file format. The 8 magic bytes
// and six 32-bit fields end at offset 32, which leaves no padding before the 64-bit fields.
struct Header {
    char magic[8];
    uint32_t version;
    uint32_t headerSize;
    uint32_t width;
    uint32_t height;
    uint32_t flags;
    uint32_t reserved;
    uint64_t payloadBytes;
    uint64_t checksum;
};
static_assert(sizeof(Header) == 48);

// Four independent lanes of multiply-xor, so the loop is not one long dependency chain.
uint64_t checksumOf(const uchar* data, size_t size, uint64_t seed) {
    constexpr uint64_t kPrime = 0x9E3779B97F4A7C15ull;
    uint64_t lane[4] = {seed ^ 1, seed ^ 2, seed ^ 3, seed ^ 4};
    size_t i = 0;
    for (; i + 32 <= size; i += 32) {
        for (int k = 0; k < 4; ++k) {
            uint64_t w;
            // memcpy because the data need not be aligned for a 64-bit load.
            std::memcpy(&w, data + i + 8 * k, 8);
            lane[k] = (lane[k] ^ w) * kPrime;
        }
    }
    uint64_t tail = 0;
    // The added 1 makes leading zero bytes count: a single zero byte gives a tail of 1, not 0.
    for (; i < size; ++i) tail = (tail << 8 | data[i]) * kPrime + 1;
    uint64_t h = size;
    for (uint64_t l : lane) h = (h ^ l) * kPrime;
    return (h ^ tail) * kPrime;
}

QString errnoText(const char* step) {
    return QString::fromLatin1(step) + QLatin1Char(':') + QString::fromLocal8Bit(std::strerror(errno));
}

// write may accept only part of the data, so the loop advances by what was taken and repeats. One
// call is capped at 1 GiB, and a signal interruption is retried rather than reported.
bool writeAll(int fd, const void* data, size_t size, QString* error) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size > (1u << 30) ? (1u << 30) : size);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (error) *error = errnoText("write");
            return false;
        }
        if (n == 0) {
            if (error) *error = QStringLiteral("write:no progress");
            return false;
        }
        p += n;
        size -= size_t(n);
    }
    return true;
}

bool readAll(int fd, void* data, size_t size) {
    char* p = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = ::read(fd, p, size > (1u << 30) ? (1u << 30) : size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // End of file before size bytes have arrived counts as failure, so a short file is never
        // taken as complete.
        if (n == 0) return false;
        p += n;
        size -= size_t(n);
    }
    return true;
}

// The pixels as one run of bytes: the image's own memory when its rows have no padding.
const uchar* contiguous(const QImage& image, int bytesPerPixel, std::vector<uchar>& scratch) {
    const size_t row = size_t(image.width()) * size_t(bytesPerPixel);
    if (size_t(image.bytesPerLine()) == row) return image.constBits();
    scratch.resize(row * size_t(image.height()));
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(scratch.data() + row * size_t(y), image.constScanLine(y), row);
    return scratch.data();
}

void setError(QString* error, const QString& text) {
    if (error) *error = text;
}

bool writeFile(const Picture& picture, const QString& path, QString* error) {
    // A picture that is itself a mask is refused, since the code below counts 4 bytes for each
    // pixel.
    if (picture.IsNull() || picture.IsMask()) {
        setError(error, QStringLiteral("no picture"));
        return false;
    }
    const QImage& image = picture.Image();
    const size_t pixelBytes = size_t(image.width()) * size_t(image.height()) * 4;
    std::vector<uchar> pixelScratch;
    const uchar* pixels = contiguous(image, 4, pixelScratch);
    const uchar* maskLevels = nullptr;
    size_t maskBytes = 0;
    std::vector<uchar> maskScratch;
    if (picture.HasMask()) {
        // Mask() makes no mask here: the picture has one. It is const in effect.
        const PicturePtr mask = const_cast<Picture&>(picture).Mask(false);
        maskLevels = contiguous(mask->Image(), 1, maskScratch);
        maskBytes = size_t(image.width()) * size_t(image.height());
    }

    // Zeroing the header gives the reserved field a defined value in the file.
    Header header{};
    std::memcpy(header.magic, kMagic, sizeof kMagic);
    header.version = kVersion;
    header.headerSize = sizeof(Header);
    header.width = uint32_t(image.width());
    header.height = uint32_t(image.height());
    header.flags = maskLevels ? kFlagMask : 0;
    header.payloadBytes = pixelBytes + maskBytes;
    header.checksum = checksumOf(pixels, pixelBytes, 0);
    // Seeding with the pixel checksum lets one number cover both blocks and their order.
    if (maskLevels) header.checksum = checksumOf(maskLevels, maskBytes, header.checksum);

    const QByteArray target = QFile::encodeName(path);
    // The temporary name is fixed for each target, so two writers of one path would truncate each
    // other's data.
    const QByteArray temporary = target + ".tmp";
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        setError(error, errnoText("open"));
        return false;
    }
    bool ok = writeAll(fd, &header, sizeof header, error) && writeAll(fd, pixels, pixelBytes, error) &&
              (!maskLevels || writeAll(fd, maskLevels, maskBytes, error));
    if (ok) {
        struct stat st{};
        if (::fstat(fd, &st) != 0 || uint64_t(st.st_size) != sizeof(Header) + header.payloadBytes) {
            setError(error, QStringLiteral("written size differs"));
            ok = false;
        }
    }
    // The close comes first in the condition so that it also runs after a failed write. The ok
    // test then keeps the earlier error text.
    if (::close(fd) != 0 && ok) {
        setError(error, errnoText("close"));
        ok = false;
    }
    // Renaming within one folder replaces the target in a single step, and only after the size and
    // the close were checked.
    if (ok && ::rename(temporary.constData(), target.constData()) != 0) {
        setError(error, errnoText("rename"));
        ok = false;
    }
    if (!ok) ::unlink(temporary.constData());
    return ok;
}

PicturePtr readFile(const QString& path, int expectedWidth, int expectedHeight, QString* error) {
    if (expectedWidth < 1 || expectedHeight < 1) {
        setError(error, QStringLiteral("bad size"));
        return nullptr;
    }
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        setError(error, errnoText("open"));
        return nullptr;
    }
    // Closes the descriptor on each return below and also when a vector allocation throws.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};

    struct stat st{};
    Header header{};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !readAll(fd, &header, sizeof header)) {
        setError(error, QStringLiteral("no header"));
        return nullptr;
    }
    // For 100 x 50 with a mask, this gives 20000 pixel bytes and 5000 mask bytes, so the file must
    // be 25048 bytes long.
    const uint64_t pixelBytes = uint64_t(expectedWidth) * uint64_t(expectedHeight) * 4;
    const uint64_t maskBytes = (header.flags & kFlagMask) ? pixelBytes / 4 : 0;
    if (std::memcmp(header.magic, kMagic, sizeof kMagic) != 0 || header.version != kVersion ||
        header.headerSize != sizeof(Header) || (header.flags & ~kFlagMask) != 0) {
        setError(error, QStringLiteral("not a cache file"));
        return nullptr;
    }
    if (header.width != uint32_t(expectedWidth) || header.height != uint32_t(expectedHeight)) {
        setError(error, QStringLiteral("size differs"));
        return nullptr;
    }
    // The header's length and the real length must both match the expected size, from which the
    // buffers below are sized.
    if (header.payloadBytes != pixelBytes + maskBytes ||
        uint64_t(st.st_size) != sizeof(Header) + header.payloadBytes) {
        setError(error, QStringLiteral("length differs"));
        return nullptr;
    }

    PicturePtr picture = Picture::New(expectedWidth, expectedHeight);
    if (!picture) {
        setError(error, QStringLiteral("no memory"));
        return nullptr;
    }
    QImage& image = picture->Image();
    uint64_t checksum = 0;
    // Without row padding the file is read straight into the image. Otherwise it goes through a
    // packed buffer, because the checksum was taken over packed rows.
    if (size_t(image.bytesPerLine()) == size_t(expectedWidth) * 4) {
        if (!readAll(fd, image.bits(), pixelBytes)) {
            setError(error, QStringLiteral("truncated"));
            return nullptr;
        }
        checksum = checksumOf(image.constBits(), pixelBytes, 0);
    } else {
        std::vector<uchar> buffer(pixelBytes);
        if (!readAll(fd, buffer.data(), pixelBytes)) {
            setError(error, QStringLiteral("truncated"));
            return nullptr;
        }
        checksum = checksumOf(buffer.data(), pixelBytes, 0);
        const size_t row = size_t(expectedWidth) * 4;
        for (int y = 0; y < expectedHeight; ++y) std::memcpy(image.scanLine(y), buffer.data() + row * size_t(y), row);
    }
    if (maskBytes) {
        std::vector<uchar> levels(maskBytes);
        if (!readAll(fd, levels.data(), maskBytes)) {
            setError(error, QStringLiteral("truncated"));
            return nullptr;
        }
        checksum = checksumOf(levels.data(), maskBytes, checksum);
        const PicturePtr mask = picture->Mask(true);
        if (!mask) {
            setError(error, QStringLiteral("no memory"));
            return nullptr;
        }
        QImage& maskImage = mask->Image();
        for (int y = 0; y < expectedHeight; ++y)
            std::memcpy(maskImage.scanLine(y), levels.data() + size_t(expectedWidth) * size_t(y), size_t(expectedWidth));
    }
    // By now the pixels are already in the picture. On a mismatch, the local pointer is dropped
    // and the caller gets nullptr.
    if (checksum != header.checksum) {
        setError(error, QStringLiteral("checksum differs"));
        return nullptr;
    }
    return picture;
}

}  // namespace

namespace CPicCacheFile {

// Five bytes a pixel with a mask: four of colour and one level. The 64-bit parameters keep the
// product from overflowing at int-sized dimensions.
int64_t FileSize(int64_t width, int64_t height, bool withMask) {
    return int64_t(sizeof(Header)) + width * height * (withMask ? 5 : 4);
}

bool Write(const Picture& picture, const QString& path, QString* error) {
    // The scratch vectors can throw when memory runs out, and callers expect false with a reason
    // instead.
    try {
        return writeFile(picture, path, error);
    } catch (const std::bad_alloc&) {
        setError(error, QStringLiteral("no memory"));
        return false;
    }
}

PicturePtr Read(const QString& path, int expectedWidth, int expectedHeight, QString* error) {
    try {
        return readFile(path, expectedWidth, expectedHeight, error);
    } catch (const std::bad_alloc&) {
        setError(error, QStringLiteral("no memory"));
        return nullptr;
    }
}

}  // namespace CPicCacheFile
