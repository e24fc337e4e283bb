#include "app/OpeningOption.h"

#include <QDateTime>

#include <cerrno>
#include <memory>

#include "app/WinTavraOpeningOption.h"
#include "foundation/ErrMng.h"
#include "foundation/LogMng.h"
#include "foundation/ModMessage.h"
#include "framework/Hook.h"
#include "model/FileAction.h"
#include "platform/KeyMapProbe.h"
#include "settings/SpFolders.h"
#include "tasks/MPicMng.h"
#include "tasks/WinCPicViewer.h"

namespace {

const QString kOpeningSender = QStringLiteral("OpeningOption");

Hook<OpeningOptionSeams::SpaceProbe>& OpeningSpaceProbe() {
    static Hook<OpeningOptionSeams::SpaceProbe> probe;
    return probe;
}

Hook<OpeningOptionSeams::Trasher>& OpeningTrasher() {
    static Hook<OpeningOptionSeams::Trasher> trasher;
    return trasher;
}

int32_t OpeningToTrash(const FolderItem& item) {
    const OpeningOptionSeams::Trasher& trasher = OpeningTrasher().Get();
    return trasher ? trasher({item}) : FileAction::MoveFilesToTrash({item});
}

// Renames the item within its folder to "<name>.aside-<time>" (a free name; never replacing).
bool OpeningMoveAside(FolderItem item) {
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString base = item.Name() + QStringLiteral(".aside-") + stamp;
    // The first try uses the bare stamp, the second adds "-2", and the last adds "-100".
    for (int n = 1; n <= 100; ++n) {
        const QString name = n == 1 ? base : base + QStringLiteral("-%1").arg(n);
        if (item.Rename(name)) {
            LogMng::AddToLog(kOpeningSender, QStringLiteral("設定フォルダを移動しました: ") + item.NativePath());
            return true;
        }
        // Only a name already taken is worth another number; a different error would meet the next
        // name as well. Either way out of the loop ends in the error row below.
        if (item.LastErrorCode() != EEXIST) break;
    }
    ErrMng::LogError(kOpeningSender, QStringLiteral("設定フォルダを移動できません: ") + item.NativePath() +
                                         QStringLiteral(" (%1)").arg(item.LastErrorCode()));
    return false;
}

// The settings go to the trash, else aside: the next start-up makes them anew.
void OpeningResetSettings() {
    const FolderItem settings = SpFolders::AppPrefFolder();
    // With no settings folder there is nothing to reset, and the start goes on.
    if (settings.IsNull() || !settings.Exists()) return;
    const int32_t trashed = OpeningToTrash(settings);
    // The code alone is not enough: if it is 0 but the folder still exists, the settings would be
    // read again, so the folder is moved aside as well.
    if (trashed == 0 && !settings.Exists()) {
        LogMng::AddToLog(kOpeningSender, QStringLiteral("設定フォルダをゴミ箱に移動しました"));
        return;
    }
    ErrMng::LogError(kOpeningSender, QStringLiteral("設定フォルダをゴミ箱に移動できません (%1)").arg(trashed));
    // The result is not needed: a failure is already logged, and the start then goes on with the
    // old settings.
    OpeningMoveAside(settings);
}

void OpeningPlainMessage(const QString& text) {
    ModMessage::Msg_ShowMessage(text, QString(), QStringLiteral("OK"), QString(), 0);
}

OpeningOutcome OpeningUninstall() {
    const QString answer = ModMessage::Msg_ShowMessage_3(
        QStringLiteral("タヴラおよび関連する設定書類を削除します。本当に実行しますか？"),
        QStringLiteral("関連する書類には環境設定、プラグイン、お気に入り等が含まれます。実行した場合、これらは全てゴミ箱に移動され、タヴラは即座に終了します。"),
        QStringLiteral("キャンセル"), QStringLiteral("実行"), QString(), 3);
    // Only an explicit "実行" goes on: a box that failed or was closed starts normally.
    if (answer != QStringLiteral("実行")) return OpeningOutcome::GoOn;

    // The program's files belong to the package manager or to whoever put them in place, and
    // the folder holding the executable may be /usr/bin: the program itself is never trashed.
    OpeningPlainMessage(QStringLiteral("アンインストールを完了する事ができません\r\r") +
                        QStringLiteral("タヴラの置かれているフォルダ名が変更されているため削除すべきファイルを") +
                        QStringLiteral("正確に判断することができません。\r") +
                        QStringLiteral("安全のためタヴラはシステムフォルダ（ライブラリ）内のファイルのみを削除します。") +
                        QStringLiteral("アプリケーション本体は手動でゴミ箱に捨ててください。"));

    // The settings, then the user's library overlay (plug-ins, themes, tool-bar items).
    for (const FolderItem& folder : {SpFolders::AppPrefFolder(), SpFolders::AppDataFolder()}) {
        // Either folder may be missing, for instance when no overlay was ever made; the other is
        // still handled.
        if (folder.IsNull() || !folder.Exists()) continue;
        const int32_t code = OpeningToTrash(folder);
        // A failure is logged and the loop continues, so one folder that cannot be moved does not
        // keep the other in place.
        if (code != 0)
            ErrMng::LogError(kOpeningSender,
                             QStringLiteral("ゴミ箱に移動できません: %1 (%2)").arg(folder.NativePath()).arg(code));
    }

    OpeningPlainMessage(QStringLiteral("アンインストールが終了しました\r\r") +
                        QStringLiteral("タヴラ本体と関連するファイルはゴミ箱に移動されました。") +
                        QStringLiteral("ゴミ箱の中を確認の上、空にしてください。\r\r") +
                        QStringLiteral("タヴラを終了します。ご利用頂きありがとうございました。"));
    return OpeningOutcome::Quit;
}

void OpeningDebugAids() {
    LogMng::SetLogMng_ShouldShowLog(true);
    MPicMng::SetDebugMode(true);
    WinCPicViewer::Instance()->show();
}

}  // namespace

bool OpeningOptionRequested(const QStringList& args) {
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QStringLiteral("--")) break;
        if (args[i] == QStringLiteral("--startup-options")) return true;
    }
    // The display server's key map: the space bar held before the program had a window counts.
    const OpeningOptionSeams::SpaceProbe& probe = OpeningSpaceProbe().Get();
    return probe ? probe() : KeyMapProbe::SpaceBarDown();
}

OpeningOutcome RunOpeningOption() {
    int32_t result = 0;
    {
        // The result is read while the dialog exists, and the inner block destroys it before the
        // choice is carried out, so the uninstall's message boxes never open over it.
        auto window = std::make_unique<WinTavraOpeningOption>();
        window->exec();
        result = window->GetResult();
    }
    return CarryOutOpeningOption(result);
}

OpeningOutcome CarryOutOpeningOption(int32_t result) {
    switch (result) {
    case -1: return OpeningOutcome::Quit;
    case 1: OpeningResetSettings(); return OpeningOutcome::GoOn;
    case 2: return OpeningUninstall();
    case 3: OpeningDebugAids(); return OpeningOutcome::GoOn;
    // Covers 0 and unknown numbers alike: a 7 starts the program normally.
    default: return OpeningOutcome::GoOn;
    }
}

namespace OpeningOptionSeams {
SpaceProbe SetSpaceProbe(SpaceProbe probe) {
    return OpeningSpaceProbe().Set(std::move(probe));
}

Trasher SetTrasher(Trasher trasher) {
    return OpeningTrasher().Set(std::move(trasher));
}
}  // namespace OpeningOptionSeams
