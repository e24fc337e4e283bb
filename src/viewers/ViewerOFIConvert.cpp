// The commands that rewrite the selected pictures in place in the background: converting them to
// another format and editing them with one step. Each file's steps come from picedit's save road
// (PicEditSave), the one the picture window saves by.
#include <QChar>

#include <atomic>
#include <map>
#include <vector>

#include "model/TavraFile.h"
#include "picedit/PicEditLastAction.h"
#include "foundation/JapaneseWrap.h"
#include "foundation/ModMessage.h"
#include "model/BasicFileInfo.h"
#include "model/FileTypeMng.h"
#include "model/TvFList.h"
#include "imaging/OSLibImages.h"
#include "commands/MenuAccessors.h"
#include "viewers/PicBatchFileGroup.h"
#include "viewers/PicBatchGroup.h"
#include "viewers/PicBatchReport.h"
#include "viewers/ViewerBaseWindow.h"
#include "viewers/ViewerInterface.h"
#include "viewers/ViewerOFIPost.h"
#include "viewers/ViewerOptionalFuncsInterface.h"
#include "platform/GraphicsExporter.h"
#include "picedit/PicEditSave.h"
#include "picedit/PicEditTask.h"

namespace {

// The warning before a batch edit overwrites the files; true for "OK".
bool ConvertConfirmOverwrite(const QString& stepName) {
    return ModMessage::Msg_ShowMessage(
        QStringLiteral("この操作は取り消しできません"),
        JapaneseWrap::BreakAtPhrases(QStringLiteral("一覧ウインドウでの「") + stepName +
                                     QStringLiteral("」は指定したファイルを上書き保存し、取り消しもできません。") + QChar(13) +
                                     QStringLiteral("続けてよろしいですか？")),
        QStringLiteral("OK"), QStringLiteral("キャンセル"), 2);
}

// The JPEG quality last chosen in a batch's options this session: the next batch's question
// starts there instead of at the exporter's default.
std::atomic<int> g_lastBatchQuality{-1};

// The exporter's options for a batch: false when the user cancels them.
bool AskBatchExporterSettings(GraphicsExporter& exporter) {
    const bool asksQuality = exporter.HasSettingsDialog();
    if (asksQuality && g_lastBatchQuality.load() >= 0) exporter.SetQuality(g_lastBatchQuality.load());
    if (!exporter.RequestSettings()) return false;
    if (asksQuality) g_lastBatchQuality.store(exporter.Quality());
    return true;
}

// The message for a file that cannot be read as a picture.
QString UnreadableText(const FolderItem& item) {
    return JapaneseWrap::BreakAtPhrases(QStringLiteral("「") + item.DisplayName() +
                                        QStringLiteral("」は画像として読み込めないため、編集できません。") + QChar(13) +
                                        QStringLiteral("ファイルは元のまま残っています。"));
}

}  // namespace

namespace ViewerOptionalFuncsInterface {

bool ViewerOFI_ExchangeTo(const ViewerPtr& viewer, const QString& macType) {
    if (!viewer) return false;
    const TvFList selection = viewer->Selection();
    if (selection.Count() == 0) return false;
    const GraphicsExporterPtr exporter = GraphicsExporter::GetQTGraphicsExporter(macType);
    if (!exporter || !AskBatchExporterSettings(*exporter)) return false;

    int32_t refused = 0;
    std::vector<FolderItem> toConvert;
    for (int32_t i = 0; i < selection.Count(); ++i) {
        const TavraFilePtr file = selection.GetFileAtIndex(i);
        const FolderItem item = file ? file->GetFolderItem() : FolderItem();
        if (item.IsNull()) continue;
        if (PicEditSave::CheckOverwrite(item) != PicEditSave::Refusal::None || item.Directory() ||
            !BasicFileInfo::FInfo_IsImageFile(item, false)) {
            ++refused;
            continue;
        }
        if (FileTypeMng::GetImgFileMacType(item).compare(macType, Qt::CaseInsensitive) == 0) continue;
        toConvert.push_back(item);
    }
    if (refused > 0 &&
        !ModMessage::Msg_ShowMessage(QStringLiteral("変換できない項目があります"),
                                     QStringLiteral("選択されたファイルの") + QString::number(refused) +
                                         QStringLiteral("項目は") + macType +
                                         QStringLiteral("形式に変換する事ができません。") + QChar(13) +
                                         QStringLiteral("続けますか？"),
                                     QStringLiteral("続ける"), QStringLiteral("中止"), 2))
        return false;

    // Each file's own task finds its free new name when it runs, once the converted picture is
    // written whole, so an original is removed only when its replacement is in place; two files
    // of one body still end as "body" and "body_2".
    auto report = std::make_shared<PicBatchReport>(QStringLiteral("変換できなかったファイルがあります"));
    auto conversion = std::make_shared<PicBatchGroup>(QStringLiteral("画像形式の変換"), report);
    for (const FolderItem& item : toConvert) {
        const QString body = BasicFileInfo::FInfo_GetNameBody(item.Name());
        auto fileGroup = std::make_shared<PicBatchFileGroup>(body + QStringLiteral(" >> ") + macType, item, report);
        for (const TaskPtr& step : PicEditSave::MakeFileSaveSteps(item, nullptr, exporter).steps) fileGroup->AddStep(step);
        conversion->AddStep(fileGroup);
    }
    ViewerOFIPost::ToBackGround(conversion);
    return true;
}

bool ViewerOFI_PostPicEditTask(const ViewerPtr& viewer, const std::shared_ptr<PicEditTask>& step, bool askSettings) {
    if (!viewer || !step || !step->Copy()) return false;
    const TvFList selection = viewer->Selection();
    if (selection.Count() == 0) return false;
    if (!askSettings && !ConvertConfirmOverwrite(step->TaskName())) return false;

    // One exporter per Mac type (null: none writes it), its options asked once per run.
    std::map<QString, GraphicsExporterPtr> exporters;
    auto report = std::make_shared<PicBatchReport>(QStringLiteral("編集できなかったファイルがあります"));
    auto batch = std::make_shared<PicBatchGroup>(QStringLiteral("一括画像編集"), report);
    bool first = true;
    QStringList skipped;
    // The image files of the selection, in order.
    std::vector<std::pair<TavraFilePtr, FolderItem>> files;
    for (int32_t i = 0; i < selection.Count(); ++i) {
        const TavraFilePtr file = selection.GetFileAtIndex(i);
        if (!file || !file->Exists()) continue;
        const FolderItem item = file->GetFolderItem();
        if (BasicFileInfo::FInfo_IsImageFile(item)) files.emplace_back(file, item);
    }
    for (const auto& [file, item] : files) {
        if (first && askSettings) {
            // The settings are asked with the first picture that can be read: a file that cannot
            // is told at once when it is the only one, else named at the end and left out.
            PicturePtr sample = OSLib::OpenAsPictureByCoreGraphics(item);
            if (!sample || sample->IsNull()) {
                if (files.size() == 1) {
                    ModMessage::Msg_ShowMessage(QStringLiteral("画像を読み込めません"), UnreadableText(item), QStringLiteral("OK"),
                                                QString(), 2);
                    return false;
                }
                report->AddFailure(item.DisplayName(), PicBatchReport::ReasonFor(Task::ErrCannotOpen));
                continue;
            }
            if (!step->OpenSettingWindow(sample)) return false;
            sample.reset();
            if (!ConvertConfirmOverwrite(step->TaskName())) return false;
        }
        first = false;

        const QString type = PicEditSave::TypeFor(item);
        const QString key = type.toLower();
        auto found = exporters.find(key);
        if (found == exporters.end()) {
            // The type alone decides (a page document is never written over by one picture).
            GraphicsExporterPtr exporter = PicEditSave::SaveOverExporterFor(item);
            if (exporter && !AskBatchExporterSettings(*exporter)) return false;
            found = exporters.emplace(key, std::move(exporter)).first;
        }
        if (!found->second) {
            skipped << item.DisplayName();
            continue;
        }
        auto fileGroup = std::make_shared<PicBatchFileGroup>(item.DisplayName(), item, report);
        for (const TaskPtr& fileStep : PicEditSave::MakeFileSaveSteps(item, step->Copy(), found->second).steps)
            fileGroup->AddStep(fileStep);
        batch->AddStep(fileGroup);
    }
    exporters.clear();
    if (first && askSettings && !files.empty()) {
        // No selected file could be read: nothing was asked and nothing is posted.
        QStringList names;
        for (const auto& entry : files) names << entry.second.DisplayName();
        ModMessage::Msg_ShowMessage(QStringLiteral("画像を読み込めません"),
                                    JapaneseWrap::BreakAtPhrases(
                                        QStringLiteral("選択されたファイルはどれも画像として読み込めないため、編集できません。") +
                                        QChar(13) + names.join(QChar(13))),
                                    QStringLiteral("OK"), QString(), 2);
        return false;
    }
    // Once the batch has ended, the window forgets what it showed of the rewritten files, so
    // that its thumbnails and side preview show them anew.
    report->SetFinishedHook([weakViewer = std::weak_ptr<ViewerInterface>(viewer), files](const std::vector<FolderItem>& written) {
        for (const auto& [file, item] : files)
            for (const FolderItem& done : written)
                if (done.AbsolutePath() == item.AbsolutePath()) file->Update();
        const ViewerPtr alive = weakViewer.lock();
        if (!alive || written.empty()) return;
        // The thumbnails of the items in view are made again at the next firing.
        if (ViewerBaseWindow* window = alive->ViewerWindow()) window->ForeceUpdateContents();
        alive->Redraw(true);
    });
    PicEditLastAction::Set(std::dynamic_pointer_cast<PicEditTask>(step->Copy()));
    if (!skipped.isEmpty())
        ModMessage::Msg_ShowMessage(QStringLiteral("保存できない形式のファイルがあります"),
                                    QString::number(skipped.size()) +
                                        QStringLiteral("個のファイルはその形式で保存できないため、編集せずにそのまま残します。") +
                                        QChar(13) + skipped.join(QChar(13)),
                                    QStringLiteral("OK"), QString(), 1);
    ViewerOFIPost::ToBackGround(batch);
    return true;
}

}  // namespace ViewerOptionalFuncsInterface
