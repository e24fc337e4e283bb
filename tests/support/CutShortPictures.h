#pragma once
// Pictures cut short, as a copy broken off or a download that stopped leaves them: a small picture
// of two halves in JPEG, PNG, GIF and TIFF, whole and with its last 40 % gone (inside the pixel
// data of each; a JPEG halfway through its scan). The GIF (Qt writes none) and the TIFF (directory first, so that the cut meets
// the strips, not the directory) are put together here by hand.
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstdint>
#include <tuple>
#include <vector>

namespace cutshort {

constexpr int kWidth = 64;
constexpr int kHeight = 48;
const QRgb kLeft = qRgb(220, 20, 20);
const QRgb kRight = qRgb(20, 20, 220);

inline QImage Halves() {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, kWidth / 2, kHeight, QColor(kLeft));
    painter.fillRect(kWidth / 2, 0, kWidth - kWidth / 2, kHeight, QColor(kRight));
    return image;
}

inline QByteArray ByQt(const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(Halves().save(&buffer, format)) << format;
    return bytes;
}

// A GIF of the halves over a four-colour table, its codes never compressed: a clear code before
// every two pixels keeps the code width at 3 bits.
inline QByteArray Gif() {
    QByteArray gif("GIF89a");
    auto word = [&gif](int value) {
        gif += char(value & 0xFF);
        gif += char(value >> 8);
    };
    word(kWidth);
    word(kHeight);
    gif += char(0x81);  // a global table of 4 colours
    gif += char(0);
    gif += char(0);
    for (const QRgb colour : {kLeft, kRight, qRgb(0, 0, 0), qRgb(255, 255, 255)}) {
        gif += char(qRed(colour));
        gif += char(qGreen(colour));
        gif += char(qBlue(colour));
    }
    gif += char(0x2C);
    word(0);
    word(0);
    word(kWidth);
    word(kHeight);
    gif += char(0);
    gif += char(2);  // minimum code size
    QByteArray codes;
    uint32_t bits = 0;
    int count = 0;
    auto put = [&](int code) {
        bits |= uint32_t(code) << count;
        count += 3;
        while (count >= 8) {
            codes += char(bits & 0xFF);
            bits >>= 8;
            count -= 8;
        }
    };
    for (int i = 0; i < kWidth * kHeight; ++i) {
        if (i % 2 == 0) put(4);
        put(i % kWidth < kWidth / 2 ? 0 : 1);
    }
    put(5);
    if (count > 0) codes += char(bits & 0xFF);
    for (qsizetype at = 0; at < codes.size(); at += 255) {
        const QByteArray block = codes.mid(at, 255);
        gif += char(block.size());
        gif += block;
    }
    gif += char(0);
    gif += char(0x3B);
    return gif;
}

// An uncompressed RGB TIFF, little-endian, its directory right after the header and eight rows
// a strip.
inline QByteArray Tiff() {
    constexpr int kRowsPerStrip = 8;
    constexpr int kStrips = kHeight / kRowsPerStrip;
    constexpr uint32_t kStripBytes = kWidth * 3 * kRowsPerStrip;
    QByteArray tiff("II*\0", 4);
    auto u16 = [&tiff](uint32_t v) {
        tiff += char(v & 0xFF);
        tiff += char((v >> 8) & 0xFF);
    };
    auto u32 = [&](uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    constexpr int kEntries = 10;
    const uint32_t directoryEnd = 8 + 2 + kEntries * 12 + 4;
    const uint32_t bitsAt = directoryEnd;
    const uint32_t offsetsAt = bitsAt + 6;
    const uint32_t countsAt = offsetsAt + 4 * kStrips;
    const uint32_t pixelsAt = countsAt + 4 * kStrips;
    u32(8);
    u16(kEntries);
    auto entry = [&](uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
        u16(tag);
        u16(type);
        u32(count);
        if (type == 3 && count == 1) {
            u16(value);
            u16(0);
        } else {
            u32(value);
        }
    };
    entry(256, 3, 1, kWidth);
    entry(257, 3, 1, kHeight);
    entry(258, 3, 3, bitsAt);
    entry(259, 3, 1, 1);  // no compression
    entry(262, 3, 1, 2);  // RGB
    entry(273, 4, kStrips, offsetsAt);
    entry(277, 3, 1, 3);
    entry(278, 3, 1, kRowsPerStrip);
    entry(279, 4, kStrips, countsAt);
    entry(284, 3, 1, 1);  // contiguous
    u32(0);
    for (int i = 0; i < 3; ++i) u16(8);
    for (int i = 0; i < kStrips; ++i) u32(pixelsAt + uint32_t(i) * kStripBytes);
    for (int i = 0; i < kStrips; ++i) u32(kStripBytes);
    const QImage image = Halves();
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const QRgb pixel = image.pixel(x, y);
            tiff += char(qRed(pixel));
            tiff += char(qGreen(pixel));
            tiff += char(qBlue(pixel));
        }
    return tiff;
}

struct Picture {
    const char* name;    // a file name of its format ("cut.jpg")
    const char* format;  // Qt's name of the format
    QByteArray whole;
    QByteArray cut;
    // Whether the reader still answers a picture for the cut file (what was decoded, the rest
    // grey or blank), which viewing shows.
    bool cutStillShows;
};

// A JPEG's tables are most of so small a file: it is cut halfway through its scan.
inline QByteArray CutOf(const QByteArray& whole) {
    const qsizetype scan = whole.indexOf(QByteArray("\xFF\xDA", 2));
    if (whole.startsWith("\xFF\xD8") && scan > 0) return whole.left(scan + (whole.size() - scan) / 2);
    return whole.left(whole.size() * 6 / 10);
}

inline std::vector<Picture> Pictures() {
    std::vector<Picture> pictures;
    for (const auto& [name, format, whole, shows] :
         {std::tuple<const char*, const char*, QByteArray, bool>{"photo.jpg", "jpeg", ByQt("jpeg"), true},
          {"drawing.png", "png", ByQt("png"), false},
          {"anim.gif", "gif", Gif(), true},
          {"scan.tif", "tiff", Tiff(), false}})
        pictures.push_back({name, format, whole, CutOf(whole), shows});
    return pictures;
}

}  // namespace cutshort
