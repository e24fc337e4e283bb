#pragma once
// Our JPEG encoder over libjpeg-turbo: 8-bit YCbCr (4:2:0, libjpeg's defaults at the quality),
// baseline, written straight from the picture's rows (no converted copy of a large photo). The
// Exif block, when given, is the first segment after the start marker (APP1, as cameras write it
// and as readers that look only there expect), and then no JFIF segment is written; the XMP packet
// follows in APP1, the ICC profile in APP2 chunks, then the further segments given.
//
// Failure (libjpeg's errors, a side over 65,500 pixels, an Exif block, XMP packet or segment too large for one segment)
// answers empty with libjpeg's message. Threads: any; nothing shared.
#include <QByteArray>
#include <QList>
#include <QString>

class QImage;

namespace JpegWriter {

// The largest Exif TIFF block one APP1 segment holds (65,535 less the length and "Exif\0\0").
constexpr int kMaxExifBytes = 65535 - 2 - 6;
// The largest XMP packet one APP1 segment holds (less the length and the namespace header).
constexpr int kMaxXmpBytes = 65535 - 2 - 29;
// The largest payload of any other segment.
constexpr int kMaxSegmentBytes = 65535 - 2;

struct Options {
    int quality = 90;   // 0 to 100
    QByteArray exif;    // the TIFF block, without "Exif\0\0"; empty: none
    QByteArray icc;     // the ICC profile; empty: none
    QByteArray xmp;     // the XMP packet, without its namespace header; empty: none
    // Further segments after those, as they are: the marker byte (APPn or COM), then the payload.
    QList<QByteArray> segments;
};

// The image's colours (alpha ignored: callers flatten a transparent picture first). Images in
// RGB32, ARGB32 or ARGB32_Premultiplied are read as they are; others are converted first.
QByteArray Encode(const QImage& image, const Options& options, QString* error = nullptr);

}  // namespace JpegWriter
