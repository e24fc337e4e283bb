#pragma once
// Our reader of TIFF structures from outside bytes: a TIFF file, or the TIFF block of a JPEG's
// Exif segment. It reads IFD0, the Exif sub-directory (with its interoperability directory),
// the GPS directory and IFD1 with its thumbnail's place. Every count and offset is checked
// against the buffer, the number of entries and the nesting are bounded, and a directory met
// twice is a loop: damage raises RuntimeException. Entries of unknown types are skipped (the
// format allows readers to). Values are kept as numbers (rationals as their quotient) or bytes,
// both capped, so a reader's memory stays small whatever the input says.
// Threads: any; no shared state.
#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <vector>

class TiffReader {
public:
    enum class Directory { Ifd0, Exif, Gps, Interop, Ifd1 };
    enum Type : uint16_t {
        Byte = 1, Ascii = 2, Short = 3, Long = 4, Rational = 5, SByte = 6, Undefined = 7,
        SShort = 8, SLong = 9, SRational = 10, Float = 11, Double = 12, IfdPointer = 13,
    };

    struct Entry {
        uint16_t tag = 0;
        uint16_t type = 0;
        uint32_t count = 0;
        // Numeric types: the values (at most kMaxNumbers of them); rationals as their quotient,
        // 0 for a zero denominator.
        std::vector<double> numbers;
        // Ascii and Undefined: the bytes (at most kMaxBytes), Ascii without its trailing NULs.
        QByteArray bytes;
        bool IsInteger() const;
    };
    struct Ifd {
        Directory directory = Directory::Ifd0;
        uint32_t offset = 0;
        std::vector<Entry> entries;
        const Entry* Find(uint16_t tag) const;
    };
    struct Contents {
        bool bigEndian = false;
        std::vector<Ifd> directories;
        // The JPEG thumbnail of IFD1 inside the buffer; both 0 when there is none or it does not
        // lie inside the buffer.
        uint32_t thumbnailOffset = 0;
        uint32_t thumbnailLength = 0;
        const Ifd* Find(Directory directory) const;
        const Entry* Find(Directory directory, uint16_t tag) const;
    };

    static constexpr int kMaxEntriesPerIfd = 1024;
    static constexpr int kMaxEntriesTotal = 2048;
    static constexpr int kMaxDepth = 4;
    static constexpr size_t kMaxNumbers = 256;
    static constexpr int kMaxBytes = 4096;

    // Parses the TIFF structure that starts at data[0]. Raises RuntimeException on damage.
    static Contents Parse(const uint8_t* data, size_t size);
    static Contents Parse(const QByteArray& bytes) {
        return Parse(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
    }

    // True when the data starts like a TIFF file ("II*\0" or "MM\0*").
    static bool LooksLikeTiff(const uint8_t* data, size_t size);
    // The bytes of one value of the type; 0 for a type the format does not know.
    static uint32_t TypeSize(uint16_t type);
};
