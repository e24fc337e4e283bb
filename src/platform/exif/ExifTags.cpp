/*
 * Turns parsed TIFF entries into dictionaries of Core Foundation values, driven by one table.
 * AddGroups takes Ifd0, Exif and Gps in turn, goes through kRules for the rows of that directory,
 * looks up each tag and passes the entry found to CreateValue. The row's conversion decides
 * whether the entry's bytes or its numbers are read. An entry without a usable value gives
 * nullptr, and its key is then left out of the group.
 */
#include "platform/exif/ExifTags.h"

#include <QStringDecoder>
#include <cmath>

namespace ExifTags {
namespace {

using D = TiffReader::Directory;
using C = Conversion;

// AddGroups reads the whole table once per group, so only the order of rows within one directory
// affects the result. Rows for directories other than Ifd0, Exif and Gps would not be picked up by
// it.
const Rule kRules[] = {
    {D::Ifd0, 0x010E, "ImageDescription", C::Text},
    {D::Ifd0, 0x010F, "Make", C::Text},
    {D::Ifd0, 0x0110, "Model", C::Text},
    {D::Ifd0, 0x0112, "Orientation", C::Number},
    {D::Ifd0, 0x011A, "XResolution", C::Number},
    {D::Ifd0, 0x011B, "YResolution", C::Number},
    {D::Ifd0, 0x0128, "ResolutionUnit", C::Number},
    {D::Ifd0, 0x0131, "Software", C::Text},
    {D::Ifd0, 0x0132, "DateTime", C::Text},
    {D::Ifd0, 0x013B, "Artist", C::Text},
    {D::Ifd0, 0x013C, "HostComputer", C::Text},
    {D::Ifd0, 0x8298, "Copyright", C::Text},
    {D::Ifd0, 0x0103, "Compression", C::Number},
    {D::Ifd0, 0x0106, "PhotometricInterpretation", C::Number},

    {D::Exif, 0x829A, "ExposureTime", C::Number},
    {D::Exif, 0x829D, "FNumber", C::Number},
    {D::Exif, 0x8822, "ExposureProgram", C::Number},
    {D::Exif, 0x8827, "ISOSpeedRatings", C::Array},
    {D::Exif, 0x9000, "ExifVersion", C::Version},
    {D::Exif, 0x9003, "DateTimeOriginal", C::Text},
    {D::Exif, 0x9004, "DateTimeDigitized", C::Text},
    {D::Exif, 0x9010, "OffsetTime", C::Text},
    {D::Exif, 0x9011, "OffsetTimeOriginal", C::Text},
    {D::Exif, 0x9012, "OffsetTimeDigitized", C::Text},
    {D::Exif, 0x9101, "ComponentsConfiguration", C::Array},
    {D::Exif, 0x9201, "ShutterSpeedValue", C::Number},
    {D::Exif, 0x9202, "ApertureValue", C::Number},
    {D::Exif, 0x9203, "BrightnessValue", C::Number},
    {D::Exif, 0x9204, "ExposureBiasValue", C::Number},
    {D::Exif, 0x9205, "MaxApertureValue", C::Number},
    {D::Exif, 0x9206, "SubjectDistance", C::Number},
    {D::Exif, 0x9207, "MeteringMode", C::Number},
    {D::Exif, 0x9208, "LightSource", C::Number},
    {D::Exif, 0x9209, "Flash", C::Number},
    {D::Exif, 0x920A, "FocalLength", C::Number},
    {D::Exif, 0x9290, "SubsecTime", C::Text},
    {D::Exif, 0x9291, "SubsecTimeOriginal", C::Text},
    {D::Exif, 0x9292, "SubsecTimeDigitized", C::Text},
    {D::Exif, 0xA000, "FlashPixVersion", C::Version},
    {D::Exif, 0xA001, "ColorSpace", C::Number},
    {D::Exif, 0xA002, "PixelXDimension", C::Number},
    {D::Exif, 0xA003, "PixelYDimension", C::Number},
    {D::Exif, 0xA20E, "FocalPlaneXResolution", C::Number},
    {D::Exif, 0xA20F, "FocalPlaneYResolution", C::Number},
    {D::Exif, 0xA210, "FocalPlaneResolutionUnit", C::Number},
    {D::Exif, 0xA217, "SensingMethod", C::Number},
    {D::Exif, 0xA401, "CustomRendered", C::Number},
    {D::Exif, 0xA402, "ExposureMode", C::Number},
    {D::Exif, 0xA403, "WhiteBalance", C::Number},
    {D::Exif, 0xA404, "DigitalZoomRatio", C::Number},
    {D::Exif, 0xA405, "FocalLenIn35mmFilm", C::Number},
    {D::Exif, 0xA406, "SceneCaptureType", C::Number},
    {D::Exif, 0xA431, "BodySerialNumber", C::Text},
    {D::Exif, 0xA432, "LensSpecification", C::Array},
    {D::Exif, 0xA433, "LensMake", C::Text},
    {D::Exif, 0xA434, "LensModel", C::Text},

    {D::Gps, 0x0000, "GPSVersion", C::Version},
    {D::Gps, 0x0001, "LatitudeRef", C::Text},
    {D::Gps, 0x0002, "Latitude", C::Degrees},
    {D::Gps, 0x0003, "LongitudeRef", C::Text},
    {D::Gps, 0x0004, "Longitude", C::Degrees},
    {D::Gps, 0x0005, "AltitudeRef", C::Number},
    {D::Gps, 0x0006, "Altitude", C::Number},
    {D::Gps, 0x0007, "TimeStamp", C::TimeStamp},
    {D::Gps, 0x000C, "SpeedRef", C::Text},
    {D::Gps, 0x000D, "Speed", C::Number},
    {D::Gps, 0x0010, "ImgDirectionRef", C::Text},
    {D::Gps, 0x0011, "ImgDirection", C::Number},
    {D::Gps, 0x001D, "DateStamp", C::Text},
};

// TiffReader stores numbers as doubles, which hold its integers of at most 32 bits exactly, so the
// cast loses nothing. A Long of 3000000000 exceeds INT32_MAX and becomes a 64-bit number. NaN or
// infinity, possible in Float and Double entries, becomes 0.
CFNumber* newNumber(const TiffReader::Entry& entry, double value) {
    if (entry.IsInteger()) {
        const int64_t whole = int64_t(value);
        if (whole >= INT32_MIN && whole <= INT32_MAX) return new CFNumber(int32_t(whole));
        return new CFNumber(whole);
    }
    return new CFNumber(std::isfinite(value) ? value : 0.0);
}

// A whole number of a value from outside, clamped so that the conversion is defined.
int clampedInt(double v) {
    // The negated test is also true for NaN, which compares false with everything; v != v then
    // tells it apart and gives 0 instead of the lower limit.
    if (!(v > -1e9)) return v != v ? 0 : -1000000000;
    if (v > 1e9) return 1000000000;
    return int(v);
}

// Stateless decoding reports a sequence cut short at the end as an error instead of waiting for
// more bytes. On any error the whole text is read again as Latin-1, which accepts every byte: a
// lone E9 becomes "é". Spaces at both ends are dropped.
QString textOf(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) text = QString::fromLatin1(bytes);
    return text.trimmed();
}

const char* groupName(D directory) {
    switch (directory) {
    case D::Ifd0: return "{TIFF}";
    case D::Exif: return "{Exif}";
    case D::Gps: return "{GPS}";
    default: return nullptr;
    }
}

}  // namespace

// A null count is allowed. The table is static, so the caller must not free it.
const Rule* Rules(int* count) {
    if (count) *count = int(std::size(kRules));
    return kRules;
}

CFObject* CreateValue(const TiffReader::Entry& entry, Conversion conversion) {
    const auto& n = entry.numbers;
    switch (conversion) {
    case C::Number:
        if (n.empty()) return nullptr;
        return newNumber(entry, n.front());
    case C::Text:
        if (entry.type != TiffReader::Ascii && entry.type != TiffReader::Undefined) return nullptr;
        if (entry.bytes.isEmpty()) return nullptr;
        return new CFString(textOf(entry.bytes));
    case C::Array: {
        if (n.empty()) return nullptr;
        auto* array = new CFArray;
        for (double v : n) {
            CFNumber* item = newNumber(entry, v);
            array->Append(item);
            // Appending is relied on to keep a reference of its own; the one from new is released
            // here, so the array alone holds the item.
            item->Release();
        }
        return array;
    }
    case C::Version: {
        auto* array = new CFArray;
        auto add = [&](int v) {
            auto* item = new CFNumber(int32_t(v));
            array->Append(item);
            item->Release();
        };
        if (!entry.bytes.isEmpty()) {
            // Written as digits ("0231"): a leading zero is dropped, as the platform shows it.
            QByteArray digits = entry.bytes;
            // Only the character '0' in front of exactly four bytes is dropped: "0100" gives 1, 0,
            // 0, while the raw bytes 2, 3, 0, 0 keep all four values. Bytes that are neither
            // digits nor 0 to 9 are skipped.
            if (digits.size() == 4 && digits.startsWith('0')) digits.remove(0, 1);
            for (char c : digits) {
                if (c >= '0' && c <= '9') add(c - '0');
                else if (c >= 0 && c <= 9) add(c);  // written as small numbers
            }
        } else {
            for (double v : n) add(clampedInt(v));
        }
        if (array->Count() == 0) {
            array->Release();
            return nullptr;
        }
        return array;
    }
    case C::Degrees: {
        if (n.empty()) return nullptr;
        // Minutes and seconds are optional: 40, 26, 46 gives 40 + 0.43333 + 0.01278 = 40.44611.
        // The hemisphere is not applied here; it stays in the separate LatitudeRef and
        // LongitudeRef values.
        double degrees = n[0];
        if (n.size() > 1) degrees += n[1] / 60.0;
        if (n.size() > 2) degrees += n[2] / 3600.0;
        return new CFNumber(std::isfinite(degrees) ? degrees : 0.0);
    }
    case C::TimeStamp: {
        if (n.size() < 3) return nullptr;
        // 9, 5 and 7.5 become "09:05:07.50": the seconds are padded to five characters, point
        // included. The remainders by 100 keep oversized values from widening the fields.
        return new CFString(QStringLiteral("%1:%2:%3")
                                .arg(clampedInt(n[0]) % 100, 2, 10, QLatin1Char('0'))
                                .arg(clampedInt(n[1]) % 100, 2, 10, QLatin1Char('0'))
                                .arg(std::fmod(std::fabs(n[2]), 100.0), 5, 'f', 2, QLatin1Char('0')));
    }
    }
    return nullptr;
}

void AddGroups(const TiffReader::Contents& contents, CFDictionary* properties) {
    if (!properties) return;
    for (D directory : {D::Ifd0, D::Exif, D::Gps}) {
        const TiffReader::Ifd* ifd = contents.Find(directory);
        if (!ifd) continue;
        auto* group = new CFDictionary;
        for (const Rule& rule : kRules) {
            if (rule.directory != directory) continue;
            const TiffReader::Entry* entry = ifd->Find(rule.tag);
            if (!entry) continue;
            // SetTaking receives the new reference, so no Release follows; the same holds for the
            // group below, which is released here only when it stayed empty.
            if (CFObject* value = CreateValue(*entry, rule.conversion))
                group->SetTaking(QString::fromLatin1(rule.key), value);
        }
        if (group->Count() > 0)
            properties->SetTaking(QString::fromLatin1(groupName(directory)), group);
        else
            group->Release();
    }
}

}  // namespace ExifTags

