/*
 * Applies a size rule to a picture as one step of an editing chain. The rule lives in ParamResizer
 * and is replaced or rewritten from three sides: the constructor, the resize window's answer
 * through TakeSettings, and an archive through InitTaskWithArchive. The last two read the same
 * archive text under PicEditResizerPrefs::ResizerKey, which ArchiveTask writes. Settings must be
 * in place before the run, since RunPicEditTask uses the rule as it finds it.
 */
#include "picedit/TPicEditResizer.h"

#include <exception>

#include "foundation/ErrMng.h"
#include "framework/Exceptions.h"
#include "picedit/PicEditGeometrySteps.h"
#include "picedit/PicEditResizerPrefs.h"
#include "picedit/WinPicEdit_Resizer.h"
#include "settings/DictionaryServices.h"

namespace {
const QString kResizerStepClass = QStringLiteral("TPicEditResizer");

// Builds a new rule on each call. TakeSettings rewrites ParamResizer in place, so one shared
// default would carry a setting from step to step.
PictureResizerPtr resizerUnchangedSize() {
    return std::make_shared<PictureResizer>(100, 100, PictureResizer::Stretch, PictureResizer::Percent,
                                            PictureResizer::None);
}
}  // namespace

TPicEditResizer::TPicEditResizer() : TPicEditResizer(nullptr, nullptr) {}

TPicEditResizer::TPicEditResizer(const PicturePtr& picture, const PictureResizerPtr& resizer)
    : ParamImg(picture), ParamResizer(resizer ? resizer : resizerUnchangedSize()) {
    SetTaskName(QStringLiteral("リサイズ"));
}

void TPicEditResizer::RegisterArchiveClass() { PicEditGeometrySteps::RegisterStep<TPicEditResizer>(2008); }

PicturePtr TPicEditResizer::RunPicEditTask(const PicturePtr& input) {
    // The input is stored in the member, so Picture() answers the picture worked on after the run
    // too.
    if (!ParamImg) ParamImg = input;
    if (!ParamImg) SetErrorCode(ErrNothingToWork);
    SetTaskInfo(QStringLiteral("リサイズ中..."));
    PicturePtr result = ParamResizer->Resize(ParamImg);
    SetTaskInfo(QStringLiteral("完了"));
    SetProgress(100);
    return result;
}

bool TPicEditResizer::SettingRequested(const PicturePtr& picture) { return TakeSettings(WinPicEdit_Resizer::AskForResize(picture)); }

bool TPicEditResizer::TakeSettings(const DictionaryPtr& answer) {
    if (!answer) return false;
    const QString key = QString::fromLatin1(PicEditResizerPrefs::ResizerKey);
    // An answer without the key still counts as confirmed and keeps the present rule.
    if (answer->HasKey(key)) {
        try {
            ParamResizer->InitWithArchive(PicEditResizerPrefs::ArchiveBytes(answer->Value(key).StringValue()));
        } catch (...) {
            ErrMng::LogError(kResizerStepClass, QStringLiteral("fail to Resizer.InitWithArchive"));
        }
    }
    return true;
}

DictionaryPtr TPicEditResizer::ArchiveTask() {
    DictionaryPtr dict = DictionaryServices::CreateSignedDict(*this);
    dict->SetValue(QString::fromLatin1(PicEditResizerPrefs::ResizerKey), PicEditResizerPrefs::ArchiveText(*ParamResizer));
    dict->SetValue(QStringLiteral("ArchiveInfoText"), QStringLiteral("サイズを調整 "));
    return dict;
}

void TPicEditResizer::InitTaskWithArchive(const DictionaryPtr& dict) {
    if (!dict) return;
    // The signature is tested before any value is read, so a dictionary of another class cannot
    // alter the rule.
    if (!DictionaryServices::CheckSignedDict(dict, *this)) {
        ErrMng::LogError(kResizerStepClass, QStringLiteral("Invalid SignedDict"));
        return;
    }
    // A failed reading leaves the rule as it was: it reads into a copy first.
    auto read = std::make_shared<PictureResizer>(*ParamResizer);
    try {
        read->InitWithArchive(
            PicEditResizerPrefs::ArchiveBytes(dict->Value(QString::fromLatin1(PicEditResizerPrefs::ResizerKey)).StringValue()));
    } catch (...) {
        ErrMng::LogError(kResizerStepClass, QStringLiteral("fail to Resizer.InitWithArchive"));
        return;
    }
    // Swaps the pointer instead of writing through it, so a rule object shared with the
    // constructor's caller stays unchanged here.
    ParamResizer = std::move(read);
}
