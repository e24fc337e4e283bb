#include "picedit/TPicEditTurn.h"

#include <QTransform>

#include "settings/ArchiveService.h"

namespace {
QString TurnStepName(int direction) {
    return direction == 0 ? QStringLiteral("時計回りに回転") : QStringLiteral("反時計回りに回転");
}
}  // namespace

TPicEditTurn::TPicEditTurn() { SetTaskName(TurnStepName(ParamDirection)); }

TPicEditTurn::TPicEditTurn(bool clockwise) : ParamDirection(clockwise ? 0 : 1) {
    SetTaskName(TurnStepName(ParamDirection));
}

void TPicEditTurn::RegisterArchiveClass() {
    ArchiveService::RegisterClass(
        QStringLiteral("TPicEditTurn"),
        {{0, [](const std::vector<Variant>&) -> std::shared_ptr<Object> { return std::make_shared<TPicEditTurn>(); }}});
}

PicturePtr TPicEditTurn::RunPicEditTask(const PicturePtr& picture) {
    if (!picture || picture->IsNull()) {
        SetErrorCode(ErrNoDrawablePicture);
        return nullptr;
    }
    const QTransform turn = QTransform().rotate(ParamDirection == 0 ? 90 : -90);
    PicturePtr turned = Picture::FromQImage(picture->Image().transformed(turn));
    if (turned && picture->HasMask()) {
        const PicturePtr mask = Picture::FromQImage(picture->Mask(false)->Image().transformed(turn));
        if (mask) turned->ApplyMask(*mask);
    }
    if (!turned) SetErrorCode(ErrNoDrawablePicture);
    SetProgress(100);
    return turned;
}

bool TPicEditTurn::SettingRequested(const PicturePtr& picture) {
    (void)picture;
    return true;
}

DictionaryPtr TPicEditTurn::ArchiveTask() {
    DictionaryPtr dict = NewDictionary();
    dict->SetValue(Variant(MarkerKey(QStringLiteral("TPicEditTurn"))), Variant(true));
    dict->SetValue(Variant("ParamDirection"), Variant(int32_t(ParamDirection)));
    dict->SetValue(Variant("Name"), Variant(TaskName()));
    return dict;
}

void TPicEditTurn::InitTaskWithArchive(const DictionaryPtr& dict) {
    if (!HasMarker(dict, QStringLiteral("TPicEditTurn"))) return;
    ParamDirection = dict->Lookup(Variant("ParamDirection"), Variant(int32_t(0))).Int32Value() == 0 ? 0 : 1;
    SetTaskName(dict->Lookup(Variant("Name"), Variant(TurnStepName(ParamDirection))).StringValue());
}
