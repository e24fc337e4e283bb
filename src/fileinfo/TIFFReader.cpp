/*
 * Reads the header, gathers the entries of the linked directories into one list, then picks the
 * wanted tags from that list and formats them as text. Event_Open drives the reading;
 * GetFormatedInfoAsString works only from the fields it left. The byte order must be set on the
 * reader before a number is read, and it also decodes the values held inside an entry. Because the
 * list keeps the order of the chain, the first directory that has a tag decides its value.
 */
#include "fileinfo/TIFFReader.h"

#include <QStringList>
#include <set>

#include "fileinfo/IfdWalk.h"
#include "fileinfo/TIFFConst.h"
#include "framework/Format.h"

void TIFFReader::Event_Open(ByteReader* file) {
    if (!file) return;
    ReadTIFFInformation(*file);
    file->Close();
}

void TIFFReader::ReadTIFFInformation(ByteReader& file) {
    const QByteArray order = file.Read(2).toUpper();
    if (order == "MM") file.LittleEndian = false;
    else if (order == "II") file.LittleEndian = true;
    else return;
    const bool le = file.LittleEndian;
    // The two bytes after the order mark are the format's version number; the offset of the first
    // directory follows them.
    file.Skip(2);

    IfdWalk::Limits limits;
    std::vector<IfdWalk::Entry> entries;
    uint32_t offset = file.ReadU32();
    // An offset of 0 ends the chain. The kind passed on is 0 for the first directory and 1 for
    // those after it.
    for (int kind = 0; offset != 0 && limits.Enter(offset); kind = 1) {
        IfdWalk::Directory d = IfdWalk::Read(file, offset, limits, kind);
        entries.insert(entries.end(), d.entries.begin(), d.entries.end());
        offset = d.next;
    }

    std::set<uint16_t> done;
    for (const IfdWalk::Entry& e : entries) {
        if (done.count(e.tag)) continue;
        // A 16-bit value fills only the first two bytes of the four-byte field, so the type
        // decides how to read it: in an MM file a width of 1024 is stored as 04 00 00 00, which
        // read whole would be 67108864.
        const bool isShort = e.type == 3 || e.type == 8;
        switch (e.tag) {
        case 256: ImageWidth = isShort ? e.Short(le) : int32_t(e.Whole(le)); break;
        case 257: ImageLength = isShort ? e.Short(le) : int32_t(e.Whole(le)); break;
        case 258:
            SamplesPerPixel = int32_t(e.count);
            // Three 16-bit values need six bytes and no longer fit the entry, so the field holds
            // their offset instead. Three are read however many there are; an RGB picture
            // typically gives "8,8,8".
            if (e.count >= 3) {
                file.SetPosition(e.Whole(le));
                QStringList parts;
                for (int i = 0; i < 3; ++i) parts << QString::number(file.ReadU16());
                BitsPerSample = parts.join(QLatin1Char(','));
            } else {
                BitsPerSample = QString::number(e.Short(le));
            }
            break;
        case 259: Compression = e.Short(le); break;
        case 262: PhotometricInterpretation = e.Short(le); break;
        case 270:
            // Text of up to four bytes sits in the entry itself; longer text lies at the offset
            // the field holds.
            if (e.count > 4) {
                file.SetPosition(e.Whole(le));
                ImageDescription = file.Read(limits.TakeText(e.count));
            } else {
                ImageDescription = QByteArray(reinterpret_cast<const char*>(e.field), int(e.count));
            }
            break;
        case 282: case 283: {
            // A resolution is a fraction of two 32-bit numbers, numerator first, signed when the
            // type is 10.
            file.SetPosition(e.Whole(le));
            const double first = e.type == 10 ? double(file.ReadS32()) : double(file.ReadU32());
            const double second = e.type == 10 ? double(file.ReadS32()) : double(file.ReadU32());
            (e.tag == 282 ? XResolusion : YResolusion) = SaturatedInt32(ReaderTexts::Quotient(first, second));
            break;
        }
        case 296: ResolutionUnit = e.Short(le); break;
        case 306:
            file.SetPosition(e.Whole(le));
            DateTime = ReaderTexts::ReadDate(file);
            break;
        default: continue;
        }
        done.insert(e.tag);
    }
    Enable = true;
}

QString TIFFReader::GetFormatedInfoAsString() const {
    QStringList lines;
    QByteArray description = ImageDescription;
    // Strips the NULs from a copy, so the member keeps the stored bytes.
    description.replace('\0', QByteArray());
    lines << QStringLiteral("　　説明：") + ReaderTexts::TextOf(description);
    if (DateTime) lines << QStringLiteral("作成日時：") + ReaderTexts::DateText(*DateTime, QStringLiteral(" "));
    lines << QStringLiteral("　サイズ：") + QString::number(ImageWidth) + QLatin1Char('*') + QString::number(ImageLength);
    lines << QStringLiteral("　解像度：") + QStringLiteral("x ") + QString::number(XResolusion) + QStringLiteral(",y ") +
                 QString::number(YResolusion) + QStringLiteral(" pixcel/") + TIFFConst::TIFFReader_GetResolutionUnitByInt(ResolutionUnit);
    lines << QStringLiteral("　色深度：") + BitsPerSample;
    lines << QStringLiteral("圧縮方法：") + TIFFConst::TIFFReader_GetCompressionNameByInt(Compression);
    lines << QStringLiteral("　カラー：") + TIFFConst::TIFFReader_GetPhotometricInterpretationNameByInt(PhotometricInterpretation);
    return lines.join(QLatin1Char('\r'));
}
