#pragma once
// Picture files for the thumbnailer tests, written into a temporary folder.
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>
#include <QTemporaryDir>

#include "framework/FolderItem.h"

namespace ThumbnailFiles {

// Stored quadrant colours of the test pictures.
inline const QColor kA(230, 20, 20);
inline const QColor kB(20, 200, 20);
inline const QColor kC(20, 20, 230);
inline const QColor kD(240, 240, 20);
// The colour of embedded Exif thumbnails, unlike any quadrant.
inline const QColor kThumb(200, 40, 200);

QImage QuadrantPicture(int width, int height);

// JPEG bytes: baseline (quality 90) or progressive.
QByteArray JpegBytes(const QImage& image, bool progressive);
// A JPEG with an Exif block: the orientation (0 for none) and, when thumbnail is not null, the
// thumbnail as an IFD1 JPEG.
QByteArray JpegWithExif(const QImage& image, int orientation, const QImage& thumbnail);
// Scan scripts for JpegWithScanScript: progressive with the first DC scan of all components
// interleaved, progressive with one DC scan per component, or sequential with one scan per
// component (a multi-scan baseline file). The DC scans are without point transform.
enum class ScanScript { InterleavedDc, DcPerComponent, SequentialPerComponent };
// A YCbCr 4:2:0 JPEG (quality 90) written by libjpeg with the scan script.
QByteArray JpegWithScanScript(const QImage& image, ScanScript script);
QByteArray PngBytes(const QImage& image);
// The offset of the n-th start-of-scan marker (1-based) in JPEG bytes; -1 when there is none.
qsizetype ScanOffset(const QByteArray& jpeg, int n);

FolderItem Write(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes);

// Within a tolerance of the JPEG round trip.
bool Near(QRgb got, const QColor& want, int tolerance = 40);

}  // namespace ThumbnailFiles
