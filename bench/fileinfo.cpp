// File information speed, one thread, over a corpus of photos (Exif JPEGs, PNG, TIFF, WebP made
// here once): the image properties plus the format information per file against
// `exiftool -n -j` over the same list in one process (same run), and the default template
// against a plain loop doing the same file reads (statx and the picture's header).
// `bench_fileinfo [files]` (default 10,000); `bench_fileinfo --dump <file>...` prints the
// properties that scripts/probe-exif.sh compares with exiftool, one JSON object per line.
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QtEndian>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <vector>

#include "fileinfo/FileInfoMng.h"
#include "framework/FolderItem.h"
#include "imaging/Imaging.h"
#include "imaging/OSLibImages.h"

namespace {

// --- a small Exif block: IFD0 (Make, Model, Orientation, resolution) and the Exif directory ---
void put16(QByteArray& b, uint32_t v) { b.append(char(v >> 8)).append(char(v)); }
// High half first, as put16 writes the high byte first: 8 becomes 00 00 00 08. This must agree
// with the "MM" byte order mark in exifBlock.
void put32(QByteArray& b, uint32_t v) { put16(b, v >> 16); put16(b, v & 0xFFFF); }

// Builds a big-endian TIFF structure in memory. Every offset in it counts from the first M of the
// block, not from the start of the JPEG. The index i varies some of the values, but the block's
// length is the same for every i.
QByteArray exifBlock(int i) {
    // count is the number of values, not of bytes; data holds the value already in big-endian
    // order.
    struct E { uint16_t tag, type; uint32_t count; QByteArray data; };
    // The count includes the closing NUL: "Maker" is stored as 6 characters.
    auto ascii = [](uint16_t tag, const QByteArray& s) { return E{tag, 2, uint32_t(s.size() + 1), s + '\0'}; };
    // A short value sits at the left of the entry's 4-byte field, so the two zero bytes come after
    // it. Writing it with put32 would put it in the wrong half.
    auto shortE = [](uint16_t tag, uint32_t v) { QByteArray d; put16(d, v); put16(d, 0); return E{tag, 3, 1, d}; };
    auto rational = [](uint16_t tag, uint32_t n, uint32_t d) { QByteArray b; put32(b, n); put32(b, d); return E{tag, 5, 1, b}; };
    // TIFF wants a directory's entries in ascending tag order; keep it when adding one. The
    // orientation runs through 1 to 8 as i grows.
    const std::vector<E> ifd0 = {ascii(0x010F, "Maker"), ascii(0x0110, "Model " + QByteArray::number(i % 7)),
                                 shortE(0x0112, uint32_t(1 + i % 8)), rational(0x011A, 72, 1), rational(0x011B, 72, 1),
                                 shortE(0x0128, 2)};
    const std::vector<E> exif = {rational(0x829A, 1, uint32_t(60 + i % 500)), rational(0x829D, 28, 10), shortE(0x8827, uint32_t(100 + i % 3200)),
                                 ascii(0x9003, "2024:03:05 14:07:09")};
    // Returns the directory and its long values separately, and without the 4-byte link to a next
    // directory, so the caller can add entries and the link between them. extraEntries must equal
    // the number of entries added that way, or the count and all data offsets are wrong.
    auto ifdBytes = [](const std::vector<E>& entries, uint32_t at, uint32_t extraEntries) {
        QByteArray head, data;
        const uint32_t count = uint32_t(entries.size()) + extraEntries;
        // Past the 2-byte count, the 12-byte entries and the 4-byte link. For IFD0 at 8 with 7
        // entries: 8 + 2 + 84 + 4 = 98.
        uint32_t dataAt = at + 2 + 12 * count + 4;
        put16(head, count);
        for (const E& e : entries) {
            put16(head, e.tag); put16(head, e.type); put32(head, e.count);
            // A value of up to 4 bytes is kept in the entry itself; a longer one goes to the data
            // area and the entry holds its offset. A zero byte after odd-length data keeps the
            // next offset even.
            if (e.data.size() <= 4) head.append(e.data.leftJustified(4, '\0'));
            else { put32(head, dataAt + uint32_t(data.size())); data.append(e.data); if (data.size() % 2) data.append('\0'); }
        }
        return std::make_pair(head, data);
    };
    // IFD0 at 8 with one more entry (the Exif pointer), then the Exif directory.
    auto [h0, d0] = ifdBytes(ifd0, 8, 1);
    // The 12 is the pointer entry and the 4 the link, neither of them in h0 yet. Here 8 + 74 + 12
    // + 4 + 30 = 128.
    const uint32_t exifAt = 8 + uint32_t(h0.size()) + 12 + 4 + uint32_t(d0.size());
    // The length is given because the literal contains a NUL, which would otherwise end it after
    // "MM".
    QByteArray block("MM\0*", 4);
    put32(block, 8);
    block += h0;
    // Appended last, which also keeps the tags ascending.
    put16(block, 0x8769); put16(block, 4); put32(block, 1); put32(block, exifAt);
    // A zero link: no further directory follows.
    put32(block, 0);
    block += d0;
    auto [h1, d1] = ifdBytes(exif, exifAt, 0);
    block += h1;
    put32(block, 0);
    block += d1;
    return block;
}

QByteArray encode(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadWrite);  // libtiff reads back what it wrote
    QImageWriter writer(&buffer, format);
    writer.write(image);
    return bytes;
}

// One in two files a JPEG with Exif, the rest PNG, TIFF and WebP; made once, kept with a marker.
QStringList corpus(int count) {
    // The count in the name keeps corpora of different sizes apart. A finished folder is used as
    // it is, so a change to the files' content needs a new version in the name.
    const QString dir = QDir::tempPath() + QStringLiteral("/tavra-bench-fileinfo-v2-%1").arg(count);
    QStringList files;
    const bool ready = QFile::exists(dir + QStringLiteral("/complete"));
    QDir().mkpath(dir);
    QImage image(160, 120, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb(x & 255, y & 255, (x ^ y) & 255));
    // Each format is encoded once. Files of one format share their picture, and only the JPEGs'
    // Exif blocks differ.
    const QByteArray jpeg = encode(image, "jpeg"), png = encode(image, "png"), tiff = encode(image, "tiff"),
                     webp = encode(image, "webp");
    for (int i = 0; i < count; ++i) {
        // Remainders 0 to 2 are JPEG, 3 PNG, 4 TIFF and 5 WebP; file 3 is f00003.png.
        const int kind = i % 6;
        const char* ext = kind < 3 ? "jpg" : kind == 3 ? "png" : kind == 4 ? "tif" : "webp";
        const QString path = dir + QStringLiteral("/f%1.%2").arg(i, 5, 10, QLatin1Char('0')).arg(QLatin1String(ext));
        files << path;
        if (ready) continue;
        QByteArray bytes;
        if (kind < 3) {
            const QByteArray block = QByteArray("Exif\0\0", 6) + exifBlock(i);
            QByteArray app1("\xFF\xE1", 2);
            // The segment length counts its own two bytes but not the marker: 6 + 218 + 2 = 226.
            put16(app1, uint32_t(block.size() + 2));
            // The Exif segment goes right after the JPEG's two-byte start marker, ahead of all its
            // other segments.
            bytes = jpeg.left(2) + app1 + block + jpeg.mid(2);
        } else {
            bytes = kind == 3 ? png : kind == 4 ? tiff : webp;
        }
        QFile f(path);
        if (f.open(QIODevice::WriteOnly)) f.write(bytes);
    }
    if (!ready) {
        // Written last, so a run stopped halfway leaves no marker and the next one writes all the
        // files again.
        QFile marker(dir + QStringLiteral("/complete"));
        marker.open(QIODevice::WriteOnly);
    }
    return files;
}

// rchar counts the bytes handed over by read calls, page cache included, so the figure holds for a
// warmed corpus too. Reads through a memory mapping don't show in it.
uint64_t bytesReadSoFar() {
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("rchar:")) return line.mid(6).trimmed().toULongLong();
    return 0;
}

// Declared ahead because the two overloads call each other for nested dictionaries.
QJsonValue jsonOf(const Variant& v);
QJsonObject jsonOf(const DictionaryPtr& d) {
    QJsonObject o;
    // A file without properties gives an empty object, so dump still prints a line for it.
    if (!d) return o;
    for (const Variant& key : d->Keys()) o.insert(key.StringValue(), jsonOf(d->Value(key)));
    return o;
}
QJsonValue jsonOf(const Variant& v) {
    switch (v.VarType()) {
    case Variant::TypeString: return v.StringValue();
    case Variant::TypeBoolean: return v.BooleanValue();
    case Variant::TypeInt32: return v.Int32Value();
    case Variant::TypeDouble: case Variant::TypeSingle: return v.DoubleValue();
    default:
        if (auto d = v.ObjectAs<Dictionary>()) return jsonOf(d);
        // Any other type becomes JSON null, so its key still appears in the output.
        return QJsonValue();
    }
}

int dump(const QStringList& files) {
    for (const QString& path : files) {
        QJsonObject o = jsonOf(OSLib::GetImageSourceCopyProperties(FolderItem(path), true));
        // The key exiftool's JSON uses for the path, so the two outputs can be matched file by
        // file.
        o.insert(QStringLiteral("SourceFile"), path);
        std::printf("%s\n", QJsonDocument(o).toJson(QJsonDocument::Compact).constData());
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (!args.isEmpty() && args.front() == QLatin1String("--dump")) return dump(args.mid(1));
    const int count = args.isEmpty() ? 10000 : args.front().toInt();
    const QStringList files = corpus(count);
    std::vector<FolderItem> items;
    for (const QString& f : files) items.emplace_back(f);

    // Warm the page cache and the MIME database alike for every contender.
    for (const FolderItem& f : items) OSLib::GetImageSourceCopyProperties(f, true);

    QElapsedTimer timer;
    uint64_t before = bytesReadSoFar();
    timer.start();
    // Adds up the results so that the calls are used, and shows failures in the printed total. The
    // timed loops add one per answer, the short warm-up only one per failure: when everything
    // answers the total is 4 per file, 40,000 for 10,000 files.
    size_t answers = 0;
    for (const FolderItem& f : items) {
        answers += OSLib::GetImageSourceCopyProperties(f, true) ? 1 : 0;
        answers += FileInfoMng::FInfoMng_GetFormatInfoOfF(f).size() > 0 ? 1 : 0;
    }
    const double oursUs = timer.nsecsElapsed() / 1000.0 / double(items.size());
    const double oursBytes = double(bytesReadSoFar() - before) / double(items.size());

    // Stays negative when exiftool isn't found, which picks the message printed at the end.
    double exiftoolUs = -1;
    const QString exiftool = QStandardPaths::findExecutable(QStringLiteral("exiftool"));
    if (!exiftool.isEmpty()) {
        // The paths go through a file, one per line, since thousands of them could exceed the
        // limit on a command line.
        const QString list = QDir::tempPath() + QStringLiteral("/tavra-bench-fileinfo-list.txt");
        QFile l(list);
        if (l.open(QIODevice::WriteOnly)) l.write(files.join(QLatin1Char('\n')).toUtf8() + '\n');
        l.close();
        QProcess p;
        // Output is discarded, so reading it through a pipe adds nothing to the time.
        p.setStandardOutputFile(QProcess::nullDevice());
        timer.restart();
        p.start(exiftool, {QStringLiteral("-n"), QStringLiteral("-j"), QStringLiteral("-@"), list});
        // Waits without a time limit. The figure includes the process's start, spread over all the
        // files.
        p.waitForFinished(-1);
        exiftoolUs = timer.nsecsElapsed() / 1000.0 / double(items.size());
    }

    FileInfoMng::FInfoMng_SetDefaultInfoScr(FileInfoMng::DefaultTemplate());
    // The program loads the MIME database and the format tables at start-up: a few files first,
    // so neither loop below pays a first use.
    for (size_t i = 0; i < std::min<size_t>(items.size(), 20); ++i) {
        answers += FileInfoMng::FInfoMng_GetDefaultInfo(items[i]).size() > 0 ? 0 : 1;
        answers += Imaging::Header(items[i], DecodeLimits{INT64_MAX, nullptr}).size.width() > 0 ? 0 : 1;
    }
    // Taken again after the warm-up, so its reads aren't counted for the template.
    before = bytesReadSoFar();
    timer.restart();
    for (const FolderItem& f : items) answers += FileInfoMng::FInfoMng_GetDefaultInfo(f).size() > 0 ? 1 : 0;
    const double templateUs = timer.nsecsElapsed() / 1000.0 / double(items.size());
    const double templateBytes = double(bytesReadSoFar() - before) / double(items.size());

    timer.restart();
    for (const FolderItem& f : items) {
        struct statx st {};
        // Asks about a link itself, not its target, and for the creation time along with the basic
        // fields.
        statx(AT_FDCWD, f.NativePathBytes().constData(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &st);
        answers += Imaging::Header(f, DecodeLimits{INT64_MAX, nullptr}).size.width() > 0 ? 1 : 0;
    }
    const double plainUs = timer.nsecsElapsed() / 1000.0 / double(items.size());

    std::printf("files: %d (answers %zu)\n", int(items.size()), answers);
    std::printf("properties + format information: %.1f us/file, %.0f bytes read/file\n", oursUs, oursBytes);
    if (exiftoolUs >= 0)
        std::printf("exiftool -n -j (one process): %.1f us/file; ratio %.3f (goal <= 0.1)\n", exiftoolUs, oursUs / exiftoolUs);
    else
        std::printf("exiftool: not installed (scripts/bench-fileinfo.sh installs it)\n");
    std::printf("default template: %.1f us/file, %.0f bytes read/file\n", templateUs, templateBytes);
    std::printf("plain loop (statx + header): %.1f us/file; ratio %.3f (goal <= 1.5)\n", plainUs, templateUs / plainUs);
    return 0;
}
