// libFuzzer target for the file information's readers of outside bytes: the input as a TIFF,
// a JPEG with Exif and a paint file (the format readers), as a template source (the compiler;
// a form it makes must load and run), and as a stored compiled form (the interpreter's load and
// run over one small file).
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fileinfo/ExifReader.h"
#include "fileinfo/FileFormatInfoReader.h"
#include "fileinfo/TIFFReader.h"
#include "fileinfo/TavraScriptFInfo.h"
#include "fileinfo/TavraScriptFInfoCodeReader.h"
#include "framework/FolderItem.h"

namespace {

// One small file the templates run over, made once.
const FolderItem& Target() {
    static const FolderItem file = [] {
        const QString path = QDir::tempPath() + QStringLiteral("/tavra-fuzz-fileinfo.txt");
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write("fuzz");
        return FolderItem(path);
    }();
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));

    FileFormatInfoReader::MakeFromBytes<TIFFReader>(bytes)->GetFormatedInfoAsString();
    FileFormatInfoReader::MakeFromBytes<ExifReader>(bytes)->GetFormatedInfoAsString();
    FileFormatInfoReader::MakeFromBytes<RIFFReader>(bytes)->GetFormatedInfoAsString();

    // A compiled form is never corrupt: it loads, and the interpreter stays usable.
    const TavraScriptFInfoCodeReader compiler(QString::fromUtf8(bytes));
    const QByteArray form = compiler.GetInterpretedSourceAsText();
    if (!form.isEmpty()) {
        TavraScriptFInfo info(form);
        if (!info.IsUsable()) std::abort();
        info.GetFInfoOf(Target());
    } else if (compiler.GetErrorString().isEmpty()) {
        std::abort();
    }

    TavraScriptFInfo stored(bytes);
    stored.GetFInfoOf(Target());
    stored.GetFInfoOf(Target());
    return 0;
}
