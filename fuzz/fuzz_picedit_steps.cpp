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
#include "picedit/PicEditServices.h"
#include "picedit/TPicEditReflect.h"
#include "picedit/TPicEditRotate.h"
#include "picedit/PicEditTurnPrefs.h"
#include "picedit/TPicEditChangeColorAuto.h"
#include "picedit/TPicEditTurn.h"
#include "platform/SystemLog.h"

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

using Section = void (*)(const QByteArray& bytes);
constexpr Section kSections[] = {StepArchives, SettingsFile};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    SystemLog::SetSink([](int32_t, const QString&) {});
    TPicEditReflect::RegisterArchiveClass();
    TPicEditTurn::RegisterArchiveClass();
    TPicEditRotate::RegisterArchiveClass();
    PicEditFlip::RegisterArchiveClass();
    TPicEditChangeColorAuto::RegisterArchiveClass();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const Section section : kSections) section(bytes);
    return 0;
}
