#include "output/ImgFormatExchanger.h"

#include <vector>

#include "foundation/ModMessage.h"
#include "framework/Hook.h"
#include "model/BasicFileInfo.h"
#include "model/FileTypeMng.h"
#include "output/TExchangeImgFormat.h"
#include "output/WinExchangeFormat.h"
#include "tasks/TaskMng.h"
#include "viewers/PicBatchReport.h"

namespace {
Hook<ImgFormatExchanger::ModalRunner>& ExchangerModalRunner() {
    static Hook<ImgFormatExchanger::ModalRunner> runner;
    return runner;
}
// The managers made for jobs given none: kept for the life of the program, as the progress
// window and the running task need them after the job has gone.
std::vector<std::shared_ptr<TaskMng>>& ExchangerOwnManagers() {
    static std::vector<std::shared_ptr<TaskMng>> managers;
    return managers;
}
}  // namespace

ImgFormatExchanger::ImgFormatExchanger() {
    SetFormat(QStringLiteral("JPEG"));
    ShouldUseEx = true;
}

ImgFormatExchanger::~ImgFormatExchanger() {
    if (SettingW) SettingW->close();
    SettingW.reset();
}

ImgFormatExchanger::ModalRunner ImgFormatExchanger::SetModalRunner(ModalRunner runner) {
    return ExchangerModalRunner().Set(std::move(runner));
}

void ImgFormatExchanger::AddFile(const FolderItem& file) {
    if (BasicFileInfo::CheckBasicalFileErr(file) || !BasicFileInfo::FInfo_IsImageFile(file)) return;
    // Asking every listed file again at each add made a selection of a thousand pictures take
    // seconds before the window showed. A listed path that is added again still exists (it was
    // just checked), so the kept paths decide alone; gone files leave in dropGone.
    const QString path = file.AbsolutePath();
    if (Listed.contains(path)) return;
    FL.AddFile(file);
    Listed.insert(path);
    if (Folder.IsNull()) SetLocation(file.Parent());
}

void ImgFormatExchanger::dropGone() {
    const int32_t before = FL.Count();
    FL.Update();
    if (FL.Count() == before) return;
    Listed.clear();
    for (int32_t i = 0; i < FL.Count(); ++i) Listed.insert(FL.GetFileAtIndex(i).AbsolutePath());
}

void ImgFormatExchanger::SetFormat(const QString& macType) {
    Type = macType;
    QTEx = GraphicsExporter::GetQTGraphicsExporter(macType);
    SetExtension(FileTypeMng::GetImgExtensionForMacType(macType));
    if (!QTEx)
        ModMessage::Msg_ShowMessage(QStringLiteral("この画像形式は利用できません"),
                                    QStringLiteral("このコンピュータにインストールされているQuickTimeでは指定された形式への変換はできません"),
                                    QStringLiteral("OK"), QString(), 3);
}

void ImgFormatExchanger::SetLocation(const FolderItem& folder) {
    if (BasicFileInfo::CheckBasicalFileErr(folder)) {
        Folder = FolderItem();
        return;
    }
    if (folder.IsWriteable()) Folder = folder;
}

bool ImgFormatExchanger::OpenSettingWindow(QWidget* parent) {
    dropGone();
    if (!SettingW) {
        SettingW = std::make_unique<WinExchangeFormat>();
        SettingW->SetParent(this);
    }
    // The job owns the window, so no parent window takes it: it is application-modal whether or
    // not a parent was named (the export command names none).
    (void)parent;
    SettingW->setWindowModality(Qt::ApplicationModal);
    if (const ModalRunner runner = ExchangerModalRunner().Get()) {
        SettingW->show();
        runner(*SettingW);
    } else {
        SettingW->exec();
    }
    return SettingW->IsUserSelectOK();
}

TaskPtr ImgFormatExchanger::DoExchange(const std::shared_ptr<TaskMng>& manager) {
    auto task = std::make_shared<TExchangeImgFormat>(FL, QTEx, Folder, Extension);
    // A task that cannot run writes nothing: the user hears which files and why.
    if (task->IsBlank() && FL.Count() > 0) {
        QString why;
        if (!QTEx)
            why = QStringLiteral("この画像形式は利用できません");
        else if (!TExchangeImgFormat::IsUsableExtension(Extension))
            why = QStringLiteral("拡張子が使えません");
        else if (Folder.IsNull() || BasicFileInfo::CheckBasicalFileErr(Folder) || !Folder.Directory())
            why = QStringLiteral("書き出し先のフォルダが見つかりません");
        else
            why = QStringLiteral("書き出し先のフォルダに書き込めません");
        const std::shared_ptr<PicBatchReport> report = TExchangeImgFormat::NewReport();
        for (int32_t i = 0; i < FL.Count(); ++i) report->AddFailure(FL.GetFileAtIndex(i).DisplayName(), why);
        report->Deliver();
    }
    std::shared_ptr<TaskMng> target = manager;
    if (!target) {
        target = TaskMng::Create(1, 5);
        target->ShouldShowTaskViewer = true;
        ExchangerOwnManagers().push_back(target);
    }
    target->AddTask(task);
    return task;
}

bool ImgFormatExchanger::OpenOptions() {
    if (QTEx && QTEx->HasSettingsDialog()) return QTEx->RequestSettings(SettingW.get());
    return false;
}

bool ImgFormatExchanger::CanExchange() const {
    return QTEx && TExchangeImgFormat::IsUsableExtension(Extension) && !BasicFileInfo::CheckBasicalFileErr(Folder) &&
           Folder.IsWriteable();
}
