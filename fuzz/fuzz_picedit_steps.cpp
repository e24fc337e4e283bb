// The editing steps' archives on arbitrary bytes (restored steps and repeat copies come from
// outside). Each section takes the whole input:
// - step archives: the bytes as the archive of each geometry step (flip, quarter turn, mirror
//   image, rotation) and of the automatic correction (which keeps no parameters). Restoring either works or raises a RuntimeException; what restores runs on a
//   7 x 5 picture without an exception and gives a picture of the size its parameters ask for, and
//   its archive, read back through a copy (Task::Copy), archives again to the same bytes.
// - settings file: the bytes as "PictureEditPrefs.pref". The store either reads or is refused
//   (no exception escapes); each function's dictionary it holds gives the rotation window's
//   values and angle without failing, and the store archives back to an archive that reads and
//   archives again to the same bytes.
// - the size rule: the bytes as a PictureResizer's archive text; a rule that restores makes, on
//   the 7 x 5 picture, either a picture of its canvas size or, for a size it refuses, none (the
//   pixel budget is held at 4096 pixels here, so no input asks for a large canvas), and its
//   archive reads back to the same bytes.
// - the resize step: the bytes as a TPicEditResizer's archive (class number 2008); what restores
//   runs on the 7 x 5 picture as its rule says, never with an exception, and archives back to the
//   same bytes, also through its copy.
// - the stored "PictureResizer": the bytes as the editing settings file; the rule the resize
//   window would open with (PicEditResizerPrefs::RuleOf, never raising) is checked as above.
// - the save step: the bytes as a TSavePicture's archive, and as the text under its "ParamQTG" and
//   its "ParamLocation" in an archive of its own (restore only: nothing runs, nothing is written).
//   What restores has no place or an absolute one, and no exporter or one of a writable type
//   with a quality from 0 to 100; its archive reads back, through its copy, to the same bytes.
// Further sections (other readers of the editing code's outside bytes) go into kSections.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "framework/Exceptions.h"
#include "framework/Picture.h"
#include "picedit/PicEditFlip.h"
#include "picedit/PicEditOutLink.h"
#include "picedit/PicEditPrefCenter.h"
#include "picedit/PicEditResizerPrefs.h"
#include "picedit/PicEditServices.h"
#include "picedit/TPicEditReflect.h"
#include "picedit/TPicEditResizer.h"
#include "picedit/TPicEditRotate.h"
#include "picedit/PicEditTurnPrefs.h"
#include "picedit/TPicEditChangeColorAuto.h"
#include "picedit/TPicEditTurn.h"
#include "picedit/TSavePicture.h"
#include "platform/GraphicsExporter.h"
#include "platform/OSLib.h"
#include "platform/SystemLog.h"
#include "settings/DictionaryServices.h"

namespace {

PicturePtr SmallPicture() {
    PicturePtr picture = Picture::New(7, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) picture->Image().setPixel(x, y, qRgb(x * 30, y * 50, (x + y) * 20));
    return picture;
}

// The size the step's parameters ask for on a 7 x 5 picture.
QSize ExpectedSize(const PicEditTask& step) {
    if (dynamic_cast<const TPicEditTurn*>(&step)) return QSize(5, 7);
    if (const auto* rotate = dynamic_cast<const TPicEditRotate*>(&step)) {
        const double radian = PicEditServices::ChangeAngleToRadian(rotate->ParamAngle);
        const PicEditServices::TurnMargins m = PicEditServices::TurnMarginsFor(7, 5, radian, rotate->ParamShouldResizeCanvas);
        return QSize(7 + 2 * m.x, 5 + 2 * m.y);
    }
    return QSize(7, 5);
}

void StepArchives(const QByteArray& bytes) {
    const std::vector<std::function<std::shared_ptr<PicEditTask>()>> makers = {
        [] { return std::make_shared<TPicEditReflect>(); },
        [] { return std::make_shared<TPicEditTurn>(); },
        [] { return std::make_shared<PicEditFlip>(); },
        [] { return std::make_shared<TPicEditRotate>(); },
        [] { return std::make_shared<TPicEditChangeColorAuto>(); },
    };
    for (const auto& make : makers) {
        const std::shared_ptr<PicEditTask> step = make();
        try {
            step->InitWithArchive(bytes);
        } catch (const RuntimeException&) {
            continue;
        }
        const QByteArray once = step->Archive();
        const QSize expected = ExpectedSize(*step);
        const PicturePtr result = step->Run(Variant(SmallPicture())).ObjectAs<Picture>();
        if (step->ErrorCode() == Task::ErrException) __builtin_trap();
        if (!result || QSize(result->Width(), result->Height()) != expected) __builtin_trap();
        if (step->Archive() != once) __builtin_trap();  // running changes no parameter
        const TaskPtr copy = step->Copy();
        if (!copy || copy->ClassName() != step->ClassName() || copy->Archive() != once) __builtin_trap();
    }
}

// What a rule makes of the 7 x 5 picture: a picture of its canvas size exactly when it draws.
void CheckResult(PictureResizer& rule, const PicturePtr& result) {
    Coodinates::sSize canvas, image;
    rule.SizesFor(7, 5, canvas, image);
    if (PictureResizer::IsDrawable(canvas, image)) {
        if (!result || result->Width() != canvas.Width || result->Height() != canvas.Height) __builtin_trap();
    } else if (result) {
        __builtin_trap();
    }
}

void CheckRule(PictureResizer& rule) {
    CheckResult(rule, rule.Resize(SmallPicture()));
    const QByteArray once = rule.Archive();
    PictureResizer back;
    back.InitWithArchive(once);
    if (back.Archive() != once) __builtin_trap();
}

void ResizerArchive(const QByteArray& bytes) {
    PictureResizer rule;
    try {
        rule.InitWithArchive(bytes);
    } catch (const RuntimeException&) {
        return;
    }
    CheckRule(rule);
}

void ResizeStepArchive(const QByteArray& bytes) {
    const auto step = std::make_shared<TPicEditResizer>();
    try {
        step->InitWithArchive(bytes);
    } catch (const RuntimeException&) {
        return;
    }
    const QByteArray once = step->Archive();
    const PicturePtr result = step->Run(Variant(SmallPicture())).ObjectAs<Picture>();
    if (step->ErrorCode() != 0) __builtin_trap();
    CheckResult(*step->Resizer(), result);
    if (step->Archive() != once) __builtin_trap();
    const TaskPtr copy = step->Copy();
    if (!copy || copy->ClassName() != step->ClassName() || copy->Archive() != once) __builtin_trap();
}

void StoredResizer(const QByteArray& bytes) {
    const DictionaryPtr store = PicEditPrefCenter::ReadStore(bytes);
    if (!store) return;
    const DictionaryPtr settings =
        store->Lookup(QString::fromLatin1(PicEditResizerPrefs::FunctionName), Variant()).ObjectAs<Dictionary>();
    const PictureResizerPtr rule = PicEditResizerPrefs::RuleOf(settings);
    if (!rule) __builtin_trap();
    CheckRule(*rule);
}

void SettingsFile(const QByteArray& bytes) {
    const DictionaryPtr store = PicEditPrefCenter::ReadStore(bytes);
    if (!store) return;
    for (int32_t i = 0; i < store->Count(); ++i) {
        const DictionaryPtr function = store->ValueAt(i).ObjectAs<Dictionary>();
        const PicEditTurnPrefs::Values values = PicEditTurnPrefs::FromDict(function);
        const int32_t angle = PicEditTurnPrefs::AngleOfText(values.angleText);
        if (angle <= -360 || angle >= 360) __builtin_trap();
    }
    QByteArray once;
    try {
        once = PicEditOutLink::ArchiveDict(store);
    } catch (const RuntimeException&) {
        return;  // an object inside that cannot archive itself again (logged by the writer)
    }
    const DictionaryPtr again = PicEditPrefCenter::ReadStore(once);
    if (!again || PicEditOutLink::ArchiveDict(again) != once) __builtin_trap();
}

// A restored save step holds what a save can use, or nothing, and copies as it archives.
void CheckSaveStep(const std::shared_ptr<TSavePicture>& step) {
    const FolderItem place = step->Destination();
    if (!place.IsNull() && !place.AbsolutePath().startsWith(QLatin1Char('/'))) __builtin_trap();
    if (const GraphicsExporterPtr exporter = step->Exporter()) {
        if (!GraphicsExporter::WritableTypes().contains(exporter->OutputFileType())) __builtin_trap();
        if (exporter->Quality() < 0 || exporter->Quality() > 100) __builtin_trap();
        const GraphicsExporterPtr again = GraphicsExporter::FromSettingsDescription(exporter->SettingsDescription());
        if (!again || again->SettingsDescription() != exporter->SettingsDescription()) __builtin_trap();
    }
    const QByteArray once = step->Archive();
    const TaskPtr copy = step->Copy();
    if (!copy || copy->ClassName() != step->ClassName() || copy->Archive() != once) __builtin_trap();
}

void SaveStepArchives(const QByteArray& bytes) {
    const auto step = std::make_shared<TSavePicture>();
    try {
        step->InitWithArchive(bytes);
        CheckSaveStep(step);
    } catch (const RuntimeException&) {
    }
    // The bytes as the texts of the two parameters.
    const QString text = QString::fromUtf8(bytes);
    for (const char* key : {"ParamQTG", "ParamLocation"}) {
        DictionaryPtr dict = NewDictionary();
        dict->SetValue(Variant(QStringLiteral("Class:TSavePicture")), Variant(true));
        dict->SetValue(Variant(QString::fromLatin1(key)), Variant(text));
        const auto restored = std::make_shared<TSavePicture>();
        restored->InitWithArchive(DictionaryServices::Dictionary_Description(dict));
        CheckSaveStep(restored);
    }
}

using Section = void (*)(const QByteArray& bytes);
constexpr Section kSections[] = {StepArchives, SettingsFile, ResizerArchive, ResizeStepArchive, StoredResizer,
                                 SaveStepArchives};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    SystemLog::SetSink([](int32_t, const QString&) {});
    TPicEditReflect::RegisterArchiveClass();
    TSavePicture::RegisterArchiveClass();
    TPicEditTurn::RegisterArchiveClass();
    TPicEditRotate::RegisterArchiveClass();
    PicEditFlip::RegisterArchiveClass();
    TPicEditResizer::RegisterArchiveClass();
    // Rules may ask for any canvas: the budget keeps what they make small.
    OSLib::SetPixelBudget(4096);
    TPicEditChangeColorAuto::RegisterArchiveClass();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const Section section : kSections) section(bytes);
    return 0;
}
