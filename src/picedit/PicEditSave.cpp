#include "picedit/PicEditSave.h"

#include "model/FileTypeMng.h"
#include "picedit/TOpenImage.h"
#include "picedit/TSavePicture.h"

namespace PicEditSave {

Refusal CheckOverwrite(const FolderItem& file) {
    if (file.IsNull() || !file.Exists()) return Refusal::Missing;
    if (file.Locked() || !file.IsWriteable()) return Refusal::LockedOrNotWritable;
    return Refusal::None;
}

QString RefusalTitle() { return QStringLiteral("上書き保存ができません"); }

QString RefusalText(Refusal refusal) {
    switch (refusal) {
    case Refusal::None: return QString();
    case Refusal::Missing:
        return QStringLiteral("このファイルは見つからないため上書きする事ができません。\r"
                              "「別名で保存」を使って他の場所に保存して下さい。");
    case Refusal::LockedOrNotWritable:
        return QStringLiteral("このファイルはロックされているか書き込みに必要な権限がないため上書きする事ができません。\r"
                              "「別名で保存」を使って他の場所に保存して下さい。");
    }
    return QString();
}

QString TypeFor(const FolderItem& file, const QString& fallbackType) {
    const QString type = FileTypeMng::GetImgFileMacType(file);
    return type.isEmpty() ? fallbackType : type;
}

GraphicsExporterPtr ExporterFor(const FolderItem& file, const QString& fallbackType) {
    return GraphicsExporter::GetQTGraphicsExporter(TypeFor(file, fallbackType));
}

QString CannotSaveTitle() { return QStringLiteral("画像を保存できません"); }

QString NoExporterText(const QString& macType) {
    return macType + QStringLiteral("形式の画像ファイルを生成する事ができません。\r"
                                    "「書き出し」を利用して他の形式で保存してみて下さい。");
}

QString FailureText(const FolderItem& destination, int32_t code) {
    QString why;
    switch (code) {
    case Task::ErrNoDrawablePicture: why = QStringLiteral("保存する画像がありません。"); break;
    case Task::ErrDestinationLocked: why = QStringLiteral("保存先がロックされています。"); break;
    case Task::ErrFileMissing: why = QStringLiteral("保存先が見つかりません。"); break;
    case Task::ErrDestinationNotWritable: why = QStringLiteral("保存先に書き込めません。"); break;
    default: why = QStringLiteral("（エラーコード：") + QString::number(code) + QStringLiteral("）"); break;
    }
    return QStringLiteral("「") + destination.DisplayName() + QStringLiteral("」を保存できませんでした。") + why;
}

SaveSteps MakeSaveSteps(const TaskPtr& source, const TaskPtr& edit, const FolderItem& destination,
                        const GraphicsExporterPtr& exporter) {
    SaveSteps made;
    if (source) made.steps.push_back(source);
    if (edit) made.steps.push_back(edit);
    made.save = std::make_shared<TSavePicture>(nullptr, destination, exporter);
    made.steps.push_back(made.save);
    return made;
}

SaveSteps MakeFileSaveSteps(const FolderItem& file, const TaskPtr& edit, const GraphicsExporterPtr& exporter) {
    return MakeSaveSteps(std::make_shared<TOpenImage>(file), edit, file, exporter);
}

}  // namespace PicEditSave
