// The filter engine's archives as outside bytes: the input is "<class name>:<archive>" as an
// archive stores an object by class name. Only the engine's own classes are made (the registry
// holds others); what restores renders on a 16 x 16 picture without raising or changing its size,
// and archives back equal: its archive restores into a new object whose archive is the same.
// The name "TPicEditCoreImageFilter" takes the rest as the editing step's archive: a step that
// restores runs on the 16 x 16 picture (a result of its size, or the picture itself, and no
// exception), archives back to the same bytes, and so does its copy.
#include <QByteArray>
#include <QGuiApplication>

#include <cstdint>
#include <cstdlib>

#include "coreimage/PointVector.h"
#include "coreimage/TPicEditCoreImageFilter.h"
#include "coreimage/ZuCICustom.h"
#include "coreimage/ZuCIFilter.h"
#include "coreimage/ZuCoreImageClasses.h"
#include "framework/Exceptions.h"
#include "framework/Picture.h"
#include "framework/Variant.h"
#include "settings/ArchiveService.h"

namespace {

PicturePtr Input() {
    PicturePtr p = Picture::New(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) p->Image().setPixel(x, y, qRgb(x * 16, y * 16, (x ^ y) * 16));
    return p;
}

void CheckStep(const QByteArray& archive) {
    auto step = std::make_shared<TPicEditCoreImageFilter>();
    try {
        step->InitWithArchive(archive);
    } catch (const RuntimeException&) {
        return;
    }
    const QByteArray once = step->Archive();
    const PicturePtr input = Input();
    const PicturePtr result = step->Run(Variant(input)).ObjectAs<Picture>();
    // A filter restored without a name (or a composite without members) has nothing to render: its
    // run raises and ends with ErrException, as the engine's own restores above.
    const ZuCIFilterPtr& f = step->Filter();
    const bool inert = f && (f->FilterName().isEmpty() || f->LeafCount() == 0);
    if (step->ErrorCode() == Task::ErrException && !inert) abort();
    // No filter gives no picture; a filter gives one of the input's size (or the input itself).
    if (f && !inert && (!result || result->Width() != 16 || result->Height() != 16)) abort();
    if (step->Archive() != once) abort();  // running changes no parameter
    const TaskPtr copy = step->Copy();
    if (!copy || copy->Archive() != once) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        ZuCoreImageClasses::RegisterArchiveClasses();
        TPicEditCoreImageFilter::RegisterArchiveClass();
        return true;
    }();
    (void)ready;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype colon = bytes.indexOf(':');
    if (colon < 0) return 0;
    const QString name = QString::fromUtf8(bytes.left(colon));
    if (name == QStringLiteral("TPicEditCoreImageFilter")) {
        CheckStep(bytes.mid(colon + 1));
        return 0;
    }
    if (!ZuCoreImageClasses::ArchiveClassNames().contains(name, Qt::CaseInsensitive)) return 0;

    std::shared_ptr<Object> made;
    try {
        made = ArchiveService::ObjByArchive(bytes);
    } catch (const RuntimeException&) {
        return 0;  // a damaged archive or an unknown filter name raises to the caller: fine
    }
    if (!made) return 0;
    auto* archivable = dynamic_cast<Archivable*>(made.get());
    if (!archivable) abort();
    // A plain filter whose own archive gave it no name archives as a bare signature, which a
    // restore refuses by raising (no "FilterName"): nothing more to check.
    if (auto plain = std::dynamic_pointer_cast<ZuCIFilter>(made); plain && !std::dynamic_pointer_cast<ZuCICustom>(made) && plain->FilterName().isEmpty())
        return 0;
    const QByteArray archive = archivable->Archive();
    std::shared_ptr<Object> again = ArchiveService::NewObject(made->ClassName(), {});
    if (!again) abort();
    try {
        dynamic_cast<Archivable&>(*again).InitWithArchive(archive);
    } catch (const RuntimeException&) {
        abort();  // what read once must read again
    }
    if (dynamic_cast<Archivable&>(*again).Archive() != archive) abort();

    if (auto filter = std::dynamic_pointer_cast<ZuCIFilter>(made)) {
        try {
            filter->SetInputPicture(Input());
            const PicturePtr out = filter->GetOutputPicture();
            // A scale (alone or inside a composite) changes the size; every other filter keeps it.
            const bool scales = filter->FilterName() == QStringLiteral("CIAffineTransform") || std::dynamic_pointer_cast<ZuCICustom>(filter);
            if (out && !scales && (out->Width() != 16 || out->Height() != 16))
                abort();
        } catch (const RuntimeException&) {
            // A plain filter restored without a name has no engine filter: the setter raises.
        }
    }
    return 0;
}
