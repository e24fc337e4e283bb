/*
 * Compresses an image with libjpeg into a malloc'd buffer and returns a copy of the bytes used.
 * Encode first checks its input and builds the Qt objects it needs, then sets up libjpeg with the
 * error and destination handlers defined here, writes the metadata segments and feeds the rows. A
 * fatal libjpeg error jumps back into Encode, which frees the buffer and reports the message.
 */
#include "platform/JpegWriter.h"

#include <QImage>
#include <QSysInfo>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>
#include <jerror.h>

namespace {

// pub must stay the first member: libjpeg knows only that part, and the handler casts its address
// back to the whole struct.
struct JpegWriterError {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// libjpeg expects this handler not to return. The message is formatted before the jump, while
// cinfo still describes the error.
[[noreturn]] void JpegWriterErrorExit(j_common_ptr cinfo) {
    auto* error = reinterpret_cast<JpegWriterError*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, error->message);
    std::longjmp(error->jump, 1);
}

// libjpeg's warnings would go to stderr; a warning never spoils the output here.
void JpegWriterQuiet(j_common_ptr) {}

// The output grows in one malloc'd buffer (no C++ allocation inside libjpeg's calls, which
// cannot carry an exception through its C frames); a failed growth is libjpeg's out of memory.
struct JpegWriterDest {
    // First member for the same reason: cinfo->dest is cast back to this struct.
    jpeg_destination_mgr pub;
    JOCTET* buffer;
    size_t capacity;
};

void JpegWriterInitDest(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<JpegWriterDest*>(cinfo->dest);
    dest->pub.next_output_byte = dest->buffer;
    dest->pub.free_in_buffer = dest->capacity;
}

// Called when the buffer is full, so the bytes used are the whole capacity. A full 64 KiB buffer
// becomes 128 KiB, and writing goes on at offset 65536.
boolean JpegWriterGrow(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<JpegWriterDest*>(cinfo->dest);
    const size_t used = dest->capacity;
    const size_t capacity = used * 2;
    auto* grown = static_cast<JOCTET*>(std::realloc(dest->buffer, capacity));
    // A failed realloc leaves the old block in place and dest still points to it, so the error
    // path in Encode can free it.
    if (!grown) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 10);
    dest->buffer = grown;
    dest->capacity = capacity;
    dest->pub.next_output_byte = grown + used;
    dest->pub.free_in_buffer = capacity - used;
    return TRUE;
}

// Nothing to flush: Encode reads the length from free_in_buffer once compression has finished.
void JpegWriterTermDest(j_compress_ptr) {}

bool JpegWriterReadsDirectly(QImage::Format format) {
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
           format == QImage::Format_ARGB32_Premultiplied;
}

}  // namespace

namespace JpegWriter {

QByteArray Encode(const QImage& source, const Options& options, QString* error) {
    const auto fail = [error](const QString& why) {
        if (error) *error = why;
        return QByteArray();
    };
    if (source.isNull()) return fail(QStringLiteral("no picture"));
    if (options.exif.size() > kMaxExifBytes) return fail(QStringLiteral("the Exif block is too large for one segment"));
    if (options.xmp.size() > kMaxXmpBytes) return fail(QStringLiteral("the XMP packet is too large for one segment"));
    size_t segmentBytes = 0;
    for (const QByteArray& segment : options.segments) {
        // An empty segment reads as marker 0 and is refused, so every segment that passes has a
        // first byte to read later.
        const uint8_t marker = segment.isEmpty() ? 0 : uint8_t(segment[0]);
        if ((marker < JPEG_APP0 || marker > JPEG_APP0 + 15) && marker != JPEG_COM)
            return fail(QStringLiteral("a segment that is no APPn or COM"));
        // The first byte is the marker code, not payload, so it does not count towards the limit.
        if (segment.size() - 1 > kMaxSegmentBytes) return fail(QStringLiteral("a segment too large"));
        segmentBytes += size_t(segment.size());
    }
    // Everything with a destructor is made before setjmp: a jump back never skips one.
    const QImage image = JpegWriterReadsDirectly(source.format()) ? source : source.convertToFormat(QImage::Format_RGB32);
    // The length is given because the identifier ends in zero bytes, at which a plain C string
    // would stop.
    const QByteArray exifSegment = options.exif.isEmpty() ? QByteArray() : QByteArray("Exif\0\0", 6) + options.exif;
    const QByteArray xmpSegment =
        options.xmp.isEmpty() ? QByteArray() : QByteArray("http://ns.adobe.com/xap/1.0/\0", 29) + options.xmp;
    const int width = image.width();
    const int height = image.height();

    jpeg_compress_struct cinfo;
    JpegWriterError jerr;
    JpegWriterDest dest;
    // With cinfo zeroed, the error path can destroy it even when jpeg_create_compress itself
    // fails.
    std::memset(&cinfo, 0, sizeof cinfo);
    std::memset(&dest, 0, sizeof dest);
    // A first guess near a photo's size at quality 90 (about two bits a pixel); doubled as needed.
    dest.capacity = std::max<size_t>(64 * 1024, size_t(width) * size_t(height) / 4 + size_t(exifSegment.size()) +
                                                    size_t(xmpSegment.size()) + size_t(options.icc.size()) +
                                                    segmentBytes);
    // Without metadata, 4000 x 3000 pixels start at 3,000,000 bytes and 100 x 100 at the 64 KiB
    // floor.
    dest.buffer = static_cast<JOCTET*>(std::malloc(dest.capacity));
    if (!dest.buffer) return fail(QStringLiteral("out of memory"));

    cinfo.err = jpeg_std_error(&jerr.pub);
    jerr.pub.error_exit = JpegWriterErrorExit;
    jerr.pub.output_message = JpegWriterQuiet;
    jerr.message[0] = '\0';
    // Answers 0 when first called and 1 when the error handler jumps back. It must stand before
    // jpeg_create_compress, the first call that can end in that handler.
    if (setjmp(jerr.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::free(dest.buffer);
        return fail(QString::fromLatin1(jerr.message));
    }
    jpeg_create_compress(&cinfo);
    dest.pub.init_destination = JpegWriterInitDest;
    dest.pub.empty_output_buffer = JpegWriterGrow;
    dest.pub.term_destination = JpegWriterTermDest;
    cinfo.dest = &dest.pub;

    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = 4;
    // QImage's 32-bit pixels are one word each: B, G, R, X in memory on little-endian machines.
    cinfo.in_color_space = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? JCS_EXT_BGRX : JCS_EXT_XRGB;
    jpeg_set_defaults(&cinfo);
    // TRUE keeps the quantization steps within the 8 bits that baseline JPEG allows.
    jpeg_set_quality(&cinfo, std::clamp(options.quality, 0, 100), TRUE);
    // With Exif, APP1 comes first, as cameras write it; the Exif carries what JFIF would.
    cinfo.write_JFIF_header = exifSegment.isEmpty() ? TRUE : FALSE;
    // Markers can be written only between this call and the first scanline, so all the segments
    // follow here, in the order they take in the file.
    jpeg_start_compress(&cinfo, TRUE);
    if (!exifSegment.isEmpty())
        jpeg_write_marker(&cinfo, JPEG_APP0 + 1, reinterpret_cast<const JOCTET*>(exifSegment.constData()),
                          unsigned(exifSegment.size()));
    if (!xmpSegment.isEmpty())
        jpeg_write_marker(&cinfo, JPEG_APP0 + 1, reinterpret_cast<const JOCTET*>(xmpSegment.constData()),
                          unsigned(xmpSegment.size()));
    if (!options.icc.isEmpty())
        jpeg_write_icc_profile(&cinfo, reinterpret_cast<const JOCTET*>(options.icc.constData()),
                               unsigned(options.icc.size()));
    for (const QByteArray& segment : options.segments)
        jpeg_write_marker(&cinfo, int(uint8_t(segment[0])), reinterpret_cast<const JOCTET*>(segment.constData() + 1),
                          unsigned(segment.size() - 1));
    // Rows are passed as pointers, without a copy, and libjpeg advances next_scanline. A height of
    // 100 goes in six batches of 16 and one of 4.
    JSAMPROW rows[16];
    while (cinfo.next_scanline < cinfo.image_height) {
        const int first = int(cinfo.next_scanline);
        const int count = std::min(16, height - first);
        for (int i = 0; i < count; ++i) rows[i] = const_cast<JSAMPROW>(image.constScanLine(first + i));
        jpeg_write_scanlines(&cinfo, rows, JDIMENSION(count));
    }
    jpeg_finish_compress(&cinfo);
    // Valid only after jpeg_finish_compress, which still writes the last coded data and the end
    // marker.
    const size_t used = dest.capacity - dest.pub.free_in_buffer;
    QByteArray out(reinterpret_cast<const char*>(dest.buffer), qsizetype(used));
    jpeg_destroy_compress(&cinfo);
    std::free(dest.buffer);
    return out;
}

}  // namespace JpegWriter
