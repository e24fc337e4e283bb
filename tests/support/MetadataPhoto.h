#pragma once
// A photo as a camera and a photo manager leave it, for the tests of what a new file keeps of it:
// a JPEG of one Adobe RGB colour with Exif (camera, Orientation 6, GPS, a thumbnail), an XMP packet
// (rating, keywords, description, lens, Orientation 6), an Adobe RGB ICC profile and an IPTC
// caption (APP13). What a written file holds is read back with exiftool, the real tool, which the
// tests need (they skip without it). Needs the platform tests' ExifBuilder.
#include <QByteArray>
#include <QColor>
#include <QColorSpace>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "ExifBuilder.h"
#include "support/ToolRun.h"

namespace metadataphoto {

// The photo's colour, as Adobe RGB values: far enough from the sRGB reading of the same numbers
// that a lost profile shows.
inline QColor Colour() { return QColor(60, 170, 70); }

inline QByteArray AdobeIcc() { return QColorSpace(QColorSpace::AdobeRgb).iccProfile(); }

inline QByteArray Xmp() {
    return QByteArrayLiteral(
        "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
        " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
        "  <rdf:Description rdf:about=\"\"\n"
        "    xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\"\n"
        "    xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\"\n"
        "    xmlns:exif=\"http://ns.adobe.com/exif/1.0/\"\n"
        "    xmlns:aux=\"http://ns.adobe.com/exif/1.0/aux/\"\n"
        "    xmlns:dc=\"http://purl.org/dc/elements/1.1/\"\n"
        "    xmp:Rating=\"4\" xmp:Label=\"Red\" tiff:Orientation=\"6\"\n"
        "    aux:Lens=\"TavraLens 24-70mm F2.8\">\n"
        "   <exif:PixelXDimension>40</exif:PixelXDimension>\n"
        "   <exif:PixelYDimension>30</exif:PixelYDimension>\n"
        "   <dc:subject><rdf:Bag><rdf:li>\xE5\xB1\xB1</rdf:li><rdf:li>holiday</rdf:li></rdf:Bag></dc:subject>\n"
        "   <dc:description><rdf:Alt><rdf:li xml:lang=\"x-default\">\xE6\x9C\x9D\xE3\x81\xAE\xE5\xB1\xB1</rdf:li>"
        "</rdf:Alt></dc:description>\n"
        "  </rdf:Description>\n"
        " </rdf:RDF>\n"
        "</x:xmpmeta>\n"
        "<?xpacket end=\"w\"?>");
}

// A JPEG marker segment: marker, length, payload.
inline QByteArray Segment(uint8_t marker, const QByteArray& payload) {
    const int length = int(payload.size()) + 2;
    QByteArray segment;
    segment.append(char(0xFF));
    segment.append(char(marker));
    segment.append(char((length >> 8) & 0xFF));
    segment.append(char(length & 0xFF));
    return segment + payload;
}

// Photoshop's APP13 with one IPTC record: the caption.
inline QByteArray IptcSegment(const QByteArray& caption) {
    QByteArray iptc("\x1C\x02\x78", 3);
    iptc.append(char((caption.size() >> 8) & 0xFF));
    iptc.append(char(caption.size() & 0xFF));
    iptc.append(caption);
    QByteArray payload("Photoshop 3.0\0", 14);
    payload.append("8BIM\x04\x04", 6);
    payload.append(QByteArray(2, '\0'));  // an empty name, padded to even
    for (int shift : {24, 16, 8, 0}) payload.append(char((iptc.size() >> shift) & 0xFF));
    payload.append(iptc);
    if (iptc.size() % 2) payload.append('\0');
    return Segment(0xED, payload);
}

// The w x h photo (stored as it came from the camera: Orientation 6 says it shows turned).
inline QByteArray Photo(int w = 40, int h = 30) {
    using namespace ExifBuilder;
    Tiff tiff;
    tiff.ifd0 = {Ascii(0x010F, "Tavra"), Ascii(0x0110, "TavraCam X100"), Short(0x0112, 6)};
    tiff.exif = {Long(0xA002, uint32_t(w)), Long(0xA003, uint32_t(h)), Rational(0x829A, 1, 125)};
    tiff.gps = {Ascii(0x0001, "N"), Rationals(0x0002, {35, 1, 21, 1, 0, 1}), Ascii(0x0003, "E"),
                Rationals(0x0004, {138, 1, 43, 1, 0, 1})};
    QImage thumb(8, 6, QImage::Format_RGB32);
    thumb.fill(Qt::yellow);
    tiff.thumbnail = Jpeg(thumb);
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Colour());
    const QByteArray withExif = JpegWithExif(image, Build(tiff));
    // After SOI and the Exif APP1: the XMP, the profile (one chunk) and the caption.
    const qsizetype exifEnd = 4 + ((uchar(withExif[4]) << 8) | uchar(withExif[5]));
    const QByteArray more = Segment(0xE1, QByteArray("http://ns.adobe.com/xap/1.0/\0", 29) + Xmp()) +
                            Segment(0xE2, QByteArray("ICC_PROFILE\0\x01\x01", 14) + AdobeIcc()) +
                            IptcSegment("Morning on the mountain");
    return withExif.left(exifEnd) + more + withExif.mid(exifEnd);
}

inline QString Exiftool() { return QStandardPaths::findExecutable(QStringLiteral("exiftool")); }

// Every tag exiftool finds in the file, as "Group:Tag" (family 1 groups: "XMP-xmp", "GPS",
// "ICC-header", "IFD1"...) with its value (numbers as numbers); empty when it cannot read it.
inline QJsonObject Tags(const QString& path) {
    const ToolResult run = RunTool(Exiftool(), {QStringLiteral("-j"), QStringLiteral("-G1"), QStringLiteral("-a"),
                                                QStringLiteral("-n"), QStringLiteral("-b"), path});
    const QJsonArray files = QJsonDocument::fromJson(run.output).array();
    return files.isEmpty() ? QJsonObject() : files.first().toObject();
}

// The tags of the groups whose names start with the prefix ("XMP-", "ICC").
inline QStringList TagsOf(const QJsonObject& tags, const QString& prefix) {
    QStringList keys;
    for (auto it = tags.begin(); it != tags.end(); ++it)
        if (it.key().startsWith(prefix)) keys << it.key();
    keys.sort();
    return keys;
}

// The largest difference of one colour component between the pixels.
inline int Distance(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

// The photo's colour as sRGB pixels show it.
inline QRgb SrgbColour() {
    QImage one(1, 1, QImage::Format_RGB32);
    one.fill(Colour());
    one.setColorSpace(QColorSpace(QColorSpace::AdobeRgb));
    return one.convertedToColorSpace(QColorSpace(QColorSpace::SRgb)).pixel(0, 0);
}

}  // namespace metadataphoto
