/*
 * Runs the information window from one shared State. FInfoViewer_SetTarget is the step that shows
 * things: it keeps the file, opens a window if none is open, then fills and shows it, or hides it
 * when the file is missing. FInfoViewer_SetVisible(true) goes through the same step with the kept
 * target, while false closes the window; either way the wish is stored in the preferences.
 */
#include "fileinfo/FileInfoViewerMng.h"

#include "fileinfo/WinInfoViewer.h"
#include "foundation/LogMng.h"
#include "foundation/TypeExchanger.h"
#include "model/TavraFile.h"
#include "settings/AppPref.h"

namespace FileInfoViewerMng {
namespace {
const QString kSender = QStringLiteral("FInfoV");
const QString kVisibleKey = QStringLiteral("FInfoViewer:Visible");
const QString kPrefsKey = QStringLiteral("FInfoViewer:Prefs");

struct State {
    std::shared_ptr<TavraFile> target;
    bool visible = false;
    QPointer<WinInfoViewer> window;
};

State& S() {
    static State state;
    return state;
}
}  // namespace

void InitFInfoViewer() {
    S().visible = TypeExchanger::TCast_ChangeStrToBool(AppPref::AppPref_GetPref(kVisibleKey));
    if (S().visible) FInfoViewer_OpenNewViewer();
    LogMng::AddToLog(kSender, QStringLiteral("初期化が完了しました"));
}

void FInfoViewer_SetVisible(bool visible) {
    S().visible = visible;
    if (visible) {
        // The argument is the stored target itself, so the assignment inside changes nothing; the
        // call is made to open the window if needed and fill it.
        FInfoViewer_SetTarget(S().target);
    } else {
        FinfoViewer_CloseViewer();
    }
    const QString text = TypeExchanger::TCast_ChangeBoolToStr(visible);
    AppPref::AppPref_SetPref(kVisibleKey, text);
    LogMng::AddToLog(kSender, QStringLiteral("ファイル情報ウインドウの表示を") + text + QStringLiteral("にセットしました"));
}

bool FInfoViewer_GetVisible() { return S().visible; }

void FInfoViewer_SetTarget(const std::shared_ptr<TavraFile>& file) {
    S().target = file;
    LogMng::AddToLog(kSender, QStringLiteral("ターゲットファイルを変更します"));
    // An unwanted window stays shut, but the file is already kept for the next
    // FInfoViewer_SetVisible(true).
    if (!S().visible) return;
    if (IsViewerClosed()) FInfoViewer_OpenNewViewer();
    WinInfoViewer* window = S().window;
    if (!window) return;
    if (file && file->Exists()) {
        window->SetInfo(file);
        // The target may have vanished while it was read: the window has closed itself then.
        if (!window->IsClosed()) window->show();
    } else {
        window->hide();
    }
}

std::shared_ptr<TavraFile> FInfoViewer_GetTarget() { return S().target; }

void FInfoViewer_Refresh() {
    if (IsViewerClosed()) return;
    S().window->UpdateInfo();
}

void FInfoViewer_OpenNewViewer() {
    if (!IsViewerClosed()) return;
    auto* window = new WinInfoViewer();
    S().window = window;
    // A close by the window manager is the user's "hide".
    QObject::connect(window, &WinInfoViewer::ClosedByWindowManager, window, [] {
        // FInfoViewer_SetVisible clears the flag before it closes the window, so a signal that
        // comes after that is ignored here.
        if (S().visible) FInfoViewer_SetVisible(false);
    });
    window->Init(AppPref::AppPref_GetPref(kPrefsKey));
}

void FinfoViewer_CloseViewer() {
    if (IsViewerClosed()) return;
    S().window->DelInfo();
    // Clearing the QPointer deletes nothing; it makes IsViewerClosed answer true, so the next
    // opening builds a new window.
    S().window = nullptr;
    S().visible = false;
}

bool IsViewerClosed() { return !S().window || S().window->IsClosed(); }

void FInfoViewer_SavePrefs(const QString& frame) { AppPref::AppPref_SetPref(kPrefsKey, frame); }

WinInfoViewer* Viewer() { return S().window; }

void ReleaseFInfoViewer() {
    // Deleted without a close: the preference store may be gone already at finalisation.
    delete S().window.data();
    S().window = nullptr;
    S().target.reset();
    S().visible = false;
}

}  // namespace FileInfoViewerMng
