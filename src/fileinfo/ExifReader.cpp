/*
 * Finds the Exif block of a JPEG, collects the entries of its directories and turns the known tags
 * into fields, from which a Japanese text is built. Event_Open drives it: findExif sets
 * BaseOffSet, the directory walk gathers entries, and one pass over them fills the fields through
 * the read helpers. Offsets stored in the Exif data count from BaseOffSet, so it must be set
 * before a helper runs. The helpers move the shared file position, which is why each one sets it
 * before reading out-of-line data.
 */
#include "fileinfo/ExifReader.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "fileinfo/IfdWalk.h"
#include "framework/Format.h"

namespace {

// Bounds the marker loop in findExif; markers without a length count towards it too.
constexpr int kMaxSegments = 512;

// Values start at 1, hence the index v - 1. An empty result means an unknown value, which makes
// Event_Open leave the tag open for a later directory.
QString exposureProgramName(int32_t v) {
    static const char* const names[] = {"マニュアル", "通常", "絞り優先", "シャッター速度優先",
                                        "低速プログラム", "高速プログラム", "ポートレートモード", "風景モード"};
    return v >= 1 && v <= 8 ? QString::fromUtf8(names[v - 1]) : QString();
}

// Compares the whole value, not single bits, so a value such as 16 has no name here and yields an
// empty string.
QString flashName(int32_t v) {
    switch (v) {
    case 0: return QStringLiteral("非発光");
    case 1: return QStringLiteral("発光");
    case 5: return QStringLiteral("発光（反射未検出）");
    case 7: return QStringLiteral("発光（反射検出）");
    default: return QString();
    }
}

QString unitName(int32_t v) {
    switch (v) {
    case 1: return QStringLiteral("none");
    case 2: return QStringLiteral("inch");
    case 3: return QStringLiteral("cm");
    default: return QString();
    }
}

}  // namespace

int32_t ExifReader::PrGetDataLengthByFormat(int32_t format) {
    static const int32_t sizes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};
    // The range check guards the table index; entry 0 only keeps the table aligned with the type
    // numbers.
    return format >= 1 && format <= 12 ? sizes[format] : 0;
}

// Walks the JPEG markers from the start of the file. A result of 0 can mean "none" because a real
// header lies at 12 or later: two bytes of start marker, two of segment marker, two of length and
// six of signature.
uint64_t ExifReader::findExif(ByteReader& file) {
    file.SetPosition(0);
    if (file.ReadByte() != 0xFF || file.ReadByte() != 0xD8) return 0;
    for (int segments = 0; segments < kMaxSegments && file.Position() + 4 <= file.Size(); ++segments) {
        if (file.ReadByte() != 0xFF) return 0;
        uint8_t marker = file.ReadByte();
        while (marker == 0xFF && file.Position() < file.Size()) marker = file.ReadByte();
        if (marker == 0xDA || marker == 0xD9) return 0;  // the image data (or the end) begins
        if ((marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) continue;  // markers without a length
        file.LittleEndian = false;
        const uint64_t start = file.Position();
        const uint16_t length = file.ReadU16();
        // The length counts its own two bytes, so anything smaller is malformed and would not move
        // the walk past the length field.
        if (length < 2) return 0;
        // The 8 is the length field plus the six signature bytes. With the segment marker at 2,
        // start is 4 and the TIFF header is at 12. Other APP1 segments are skipped like the rest.
        if (marker == 0xE1 && length >= 8 && file.Read(6) == QByteArray("Exif\0\0", 6)) return start + 8;
        file.SetPosition(start + length);
    }
    return 0;
}

void ExifReader::Event_Open(ByteReader* file) {
    if (!file) return;
    BaseOffSet = findExif(*file);
    if (BaseOffSet == 0) return;
    file->SetPosition(BaseOffSet);
    // The first two bytes of the TIFF header choose the byte order for every number that follows,
    // so this must precede ReadU32. An order mark other than "II" is read as big-endian.
    file->LittleEndian = file->Read(2) == "II";
    const bool le = file->LittleEndian;
    file->Skip(2);

    IfdWalk::Limits limits;
    std::vector<IfdWalk::Entry> entries;
    uint32_t offset = file->ReadU32();
    uint32_t exifOffset = 0;
    // IFD0 and the Exif directory are the picture's own (kind 0); directories linked after either
    // (the thumbnail's IFD1) only fill in.
    int kind = 0;
    while (offset != 0 && limits.Enter(BaseOffSet + offset)) {
        IfdWalk::Directory d = IfdWalk::Read(*file, BaseOffSet + offset, limits, kind);
        if (d.declaredCount > 0) PrExifTagCount += d.declaredCount;
        for (const IfdWalk::Entry& e : d.entries) {
            if (e.tag == 34665) exifOffset = e.Whole(le);
            else entries.push_back(e);
        }
        // The chain of linked directories is followed to its end before the Exif directory is
        // visited. For IFD0 linked to IFD1 the kinds run 0, 1, then 0 for the Exif directory.
        // Clearing exifOffset keeps the same pointer from being followed twice, and a zero offset
        // ends the loop.
        if (d.next != 0) {
            offset = d.next;
            kind = 1;
        } else {
            offset = exifOffset;
            exifOffset = 0;
            kind = 0;
        }
    }

    // Puts the entries of kind 0 first and keeps the order within each group. As the loop below
    // takes the first usable entry of a tag, this is what gives the picture's own directories
    // priority.
    std::stable_partition(entries.begin(), entries.end(), [](const IfdWalk::Entry& e) { return e.directory == 0; });
    std::set<uint16_t> done;
    for (const IfdWalk::Entry& e : entries) {
        if (done.count(e.tag)) continue;
        const uint32_t whole = e.Whole(le);
        // A type 3 value fills only part of the four-byte field, so it is taken with Short;
        // reading the whole field would give a wrong number in big-endian files.
        const int32_t value = e.type == 3 ? e.Short(le) : int32_t(whole);
        const uint64_t textLength = uint64_t(PrGetDataLengthByFormat(e.type)) * e.count;
        switch (e.tag) {
        case 270: ImageDescription = readText(*file, whole, e.field, textLength); break;
        case 271: Make = readText(*file, whole, e.field, textLength); break;
        case 272: Model = readText(*file, whole, e.field, textLength); break;
        case 305: Software = readText(*file, whole, e.field, textLength); break;
        case 33432: Copyright = readText(*file, whole, e.field, textLength); break;
        case 282: case 283: {
            // A rational takes eight bytes and cannot fit in the entry's four-byte field, so the
            // field holds its offset instead.
            file->SetPosition(BaseOffSet + whole);
            const double n = file->ReadS32(), d = file->ReadS32();
            (e.tag == 282 ? XResolution : YResolution) = SaturatedInt32(ReaderTexts::Quotient(n, d));
            break;
        }
        case 296:
            // Here continue skips the insert into done, so an unknown value does not block a
            // usable one from a later directory.
            if (unitName(value).isEmpty()) continue;
            ResolutionUnit = unitName(value);
            break;
        case 306:
            file->SetPosition(BaseOffSet + whole);
            DateTime = ReaderTexts::ReadDate(*file);
            break;
        case 318: WhitePoint = readRational(*file, whole); break;
        case 319: PrimaryChromaticities = readRational(*file, whole); break;
        case 33434: ExposureTime = readRational(*file, whole); break;
        case 33437: FNumber = readRational(*file, whole); break;
        case 34850:
            if (exposureProgramName(value).isEmpty()) continue;
            ExposureProgram = exposureProgramName(value);
            break;
        case 34855: ISOSpeedRatings = value; break;
        case 37122: CompressedBitsPerPixel = readRationalAsDouble(*file, whole); break;
        // The stored number is a base-2 logarithm: 7 gives 2^7 = 128 as the denominator of the
        // exposure time.
        case 37377: ShutterSpeedValue = QStringLiteral("1/") + Str(std::pow(2.0, readRationalAsDouble(*file, whole))); break;
        // The stored number is an exponent of the square root of 2: 4 gives an aperture of 4, and
        // 5 about 5.66.
        case 37378: ApertureValue = std::pow(std::sqrt(2.0), readRationalAsDouble(*file, whole)); break;
        case 37382: SubjectDistance = SaturatedInt32(readRationalAsDouble(*file, whole)); break;
        case 37385:
            if (flashName(value).isEmpty()) continue;
            Flash = flashName(value);
            break;
        case 37386: FocalLength = SaturatedInt32(readRationalAsDouble(*file, whole)); break;
        case 40962: ExifImageWidth = value; break;
        case 40963: ExifImageHeight = value; break;
        default: continue;
        }
        done.insert(e.tag);
    }
    // Set once a header was found, even if no known tag followed; the text then shows empty or
    // zero values.
    HasExif = true;
}

// Texts of up to four bytes sit in the entry's field itself and are cut at the first NUL; longer
// ones lie at the offset in value. An unknown field type has length 0 and therefore takes the
// inline path.
QString ExifReader::readText(ByteReader& file, uint32_t value, const uint8_t* field, uint64_t length) {
    QByteArray bytes;
    if (length <= 4) {
        bytes = QByteArray(reinterpret_cast<const char*>(field), 4);
        const qsizetype zero = bytes.indexOf('\0');
        if (zero >= 0) bytes.truncate(zero);
    } else {
        file.SetPosition(BaseOffSet + value);
        // m_textBudget counts what has been granted so far, across all long texts of this reader.
        // The inner min keeps the unsigned subtraction from wrapping; once the limit is reached,
        // further long texts come out empty.
        const uint64_t allowed = std::min<uint64_t>(length, IfdWalk::kMaxTextBytes - std::min(m_textBudget, IfdWalk::kMaxTextBytes));
        m_textBudget += allowed;
        bytes = file.Read(allowed);
    }
    return ReaderTexts::TextOf(bytes);
}

// Keeps the fraction as stored, without reducing it: 10 and 600 give "10/600". The numerator must
// be read first, as each read moves the position.
QString ExifReader::readRational(ByteReader& file, uint32_t offset) {
    file.SetPosition(BaseOffSet + offset);
    const int32_t n = file.ReadS32();
    const int32_t d = file.ReadS32();
    return Str(n) + QLatin1Char('/') + Str(d);
}

double ExifReader::readRationalAsDouble(ByteReader& file, uint32_t offset) {
    file.SetPosition(BaseOffSet + offset);
    const double n = file.ReadS32();
    const double d = file.ReadS32();
    return ReaderTexts::Quotient(n, d);
}

QString ExifReader::GetFormatedInfoAsString() const {
    if (!HasExif) return QStringLiteral("このファイルはExif情報を持っていません");
    auto oneLine = [](QString s) { return s.remove(QLatin1Char('\r')); };
    QString t;
    const QString cr = QStringLiteral("\r");
    t += QStringLiteral("　　　説明：") + oneLine(ImageDescription) + cr;
    t += QStringLiteral("　メーカー：") + Make + cr;
    t += QStringLiteral("　　　機種：") + oneLine(Model) + cr;
    if (DateTime) t += QStringLiteral("　撮影日時：") + ReaderTexts::DateText(*DateTime, QStringLiteral("_")) + cr;
    t += QStringLiteral("　著作情報：") + oneLine(Copyright) + cr + cr;
    t += QStringLiteral("　　解像度：x ") + Str(XResolution) + QStringLiteral(",y ") + Str(YResolution) +
         QStringLiteral(" pixcel / ") + ResolutionUnit + cr;
    t += QStringLiteral("　　サイズ：") + Str(ExifImageWidth) + QStringLiteral(" * ") + Str(ExifImageHeight) + cr + cr;
    t += QStringLiteral("　露光時間：") + ExposureTime + cr;
    t += QStringLiteral("　露光手法：") + ExposureProgram + cr;
    t += QStringLiteral("フラッシュ：") + Flash + cr;
    t += QStringLiteral("　　　Ｆ値：") + FNumber + cr;
    t += QStringLiteral("　焦点距離：") + Str(FocalLength) + QStringLiteral(" mm") + cr;
    t += QStringLiteral("ＩＳＯ感度：") + Str(ISOSpeedRatings) + cr;
    t += QStringLiteral("シャッター：") + ShutterSpeedValue + cr;
    t += QStringLiteral("被写体距離：") + Str(SubjectDistance) + QStringLiteral(" m") + cr;
    // Lines are separated by CR alone, so line feeds and NULs that came in with the tag texts are
    // dropped from the finished text.
    t.remove(QLatin1Char('\n'));
    t.remove(QChar(0));
    return t;
}
