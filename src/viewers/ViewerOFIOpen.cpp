// Opening the selection, the view type, the search page and the Quick Look preview of a viewer.
#include <QStringList>

#include <exception>
#include <vector>

#include "foundation/ErrMng.h"
#include "foundation/ModMessage.h"
#include "framework/InputState.h"
#include "model/BasicFileInfo.h"
#include "model/TavraFile.h"
#include "model/TavraFolder.h"
#include "model/TavraFolderMng.h"
#include "model/TvFList.h"
#include "viewers/FolderViewerMng.h"
#include "commands/HistorySearchService.h"
#include "commands/QuickLookService.h"
#include "viewers/TavraViewersMng.h"
#include "viewers/ViewerInterface.h"
#include "viewers/ViewerOptionalFuncsInterface.h"

namespace {

// Parts the two sentences of an explanation in the messages below.
const QString kOpenCR = QStringLiteral("\r");

// Asked before more than this many items open at once.
constexpr int32_t kOpenWithoutAsking = 9;

// Answers whether to go on; on false OpenSelection returns before anything is opened.
bool ConfirmManyToOpen(int32_t count) {
    return ModMessage::Msg_ShowMessage(
        QString::number(count) + QStringLiteral("項目のファイル・フォルダを開こうとしています"),
        QStringLiteral("数が多いのでこの処理には時間が掛かる可能性があります。実行してよろしいですか？"),
        QStringLiteral("OK"), QStringLiteral("キャンセル"), 2);
}

// The list must not be empty, since its first name is read at once. That name also picks the
// wording: an empty one gives the unexpected-error text, even when later names are known. One
// missing item is named, several are only counted.
QString MissingExplanation(const QStringList& missing) {
    const QString& first = missing.first();
    if (missing.size() == 1) {
        if (first.isEmpty()) return QStringLiteral("この項目は見つかりませんでした。予期しないエラーです。");
        return QStringLiteral("「") + first + QStringLiteral("」が見つからなかったため、これを開く事はできません。") + kOpenCR +
               QStringLiteral("この項目は既に削除されたか、現在利用可能でないディスク上に") + QStringLiteral("存在する可能性があります。");
    }
    const QString count = QString::number(missing.size());
    if (first.isEmpty())
        return QStringLiteral("選択項目のうち") + count + QStringLiteral("項目が見つかりませんでした。予期しないエラーです。");
    return QStringLiteral("選択項目のうち") + count + QStringLiteral("項目が見つからなかったため、これらを開く事はできません。") +
           kOpenCR + QStringLiteral("これら項目は既に削除されたか、現在利用可能でないディスク上に") +
           QStringLiteral("存在する可能性があります。");
}

// For the links (aliases) whose original cannot be found: what the user is told.
QString NoOriginalExplanation(const QStringList& links) {
    const QString reason = QStringLiteral("オリジナルは既に削除されたか、移動されたか、現在利用可能でないディスク上に") +
                           QStringLiteral("存在する可能性があります。");
    // A single link is named; for three, the text gives only the number 3.
    if (links.size() == 1)
        return QStringLiteral("エイリアス「") + links.first() + QStringLiteral("」のオリジナルが見つからなかったため、これを開く事はできません。") +
               kOpenCR + reason;
    return QStringLiteral("選択項目のうち") + QString::number(links.size()) +
           QStringLiteral("項目のエイリアスのオリジナルが見つからなかったため、これらを開く事はできません。") + kOpenCR + reason;
}

// The page shows the folder's focused item alone.
void ShowFocusedAlone(ViewerStatus& page, TavraFolder& folder) {
    // GetFocusedNum counts from 1 and FirstIndex from 0: focused item 3 gives FirstIndex 2.
    page.FirstIndex = folder.GetFocusedNum() - 1;
    page.SingleView = true;
}

void OpenSelection(const ViewerPtr& viewer) {
    const TavraFolderPtr folder = viewer->Folder();
    const TvFList selection = viewer->Selection();
    const int32_t n = selection.Count();
    // Nine items open without a question, ten bring up the dialog.
    if (n > kOpenWithoutAsking && !ConfirmManyToOpen(n)) return;

    // The Option key reverses the setting: with new windows preferred, a plain open gives newTab
    // true and an open with Option gives false.
    bool newTab = InputState::Current().OptionKey() != FolderViewerMng::ViewerMng_ShouldOpenInNewWindow();
    std::vector<FolderItem> handOver;
    QStringList missing;
    QStringList noOriginal;
    for (int32_t i = 0; i < n; ++i) {
        const TavraFilePtr file = selection.GetFileAtIndex(i);
        if (!file) continue;
        const FolderItem item = file->GetFolderItem();
        const bool picture = BasicFileInfo::FInfo_IsImageFile(item);
        // The order of the checks matters: missing files and dead links are sorted out first, so
        // neither reaches a tab or an application.
        if (!file->Exists()) {
            missing << file->DisplayName();
            continue;
        }
        // A dangling or looping link opens as nothing: no application could open it either.
        if (item.IsAlias() && item.Original().IsNull()) {
            noOriginal << item.DisplayName();
            continue;
        }
        const bool folderKind = FolderViewerMng::ViewerMng_IsFolderCanOpenViewer(item);
        // Neither a folder the viewer can show nor a picture, so it is collected for an
        // application.
        if (!folderKind && !picture) {
            handOver.push_back(item);
            continue;
        }
        // A page already showing one item alone passes a picture on to an application. The status
        // is read again for each item, so a SingleView set on that page by an earlier picture in
        // this loop counts too.
        if (viewer->Status()->GetStatus()->SingleView && picture) {
            handOver.push_back(item);
            continue;
        }
        if (newTab) {
            if (folderKind) {
                viewer->OpenTab(TavraFolderMng::NewTavraFolderForMainView(item));
            } else {
                // A picture has no folder of its own to show, so the tab gets this viewer's folder
                // and is then switched to its focused item.
                viewer->OpenTab(TavraFolderMng::NewTavraFolderForMainView(folder->GetFolderItem()));
                // Status is asked for again after OpenTab, not reused from before it.
                ShowFocusedAlone(*viewer->Status()->GetStatus(), *folder);
                viewer->Redraw();
            }
        } else if (folderKind) {
            // The answer of Open decides where the next item goes: on true the rest open in tabs,
            // on false the next one is tried in this page again.
            newTab = viewer->Open(TavraFolderMng::NewTavraFolderForMainView(item));
        } else {
            const ViewerStatusPtr page = viewer->Status()->GetStatus();
            ShowFocusedAlone(*page, *folder);
            // Back to counting from 1: FirstIndex 2 selects item 3, the one now shown.
            folder->SetSelect(page->FirstIndex + 1, true);
            viewer->Redraw();
            // This page is now taken by the picture, so folders later in the selection open in
            // tabs instead of replacing it.
            newTab = true;
        }
    }
    // Applications get their items in one call after the loop. The messages follow, at most one
    // for each kind of failure however many items it concerns.
    if (!handOver.empty()) TavraViewersMng::OpenFolderItems(handOver);
    if (!missing.isEmpty())
        ModMessage::Msg_ShowMessage(QStringLiteral("ファイルが見つかりません"), MissingExplanation(missing), QStringLiteral("OK"),
                                    QString(), 3);
    if (!noOriginal.isEmpty())
        ModMessage::Msg_ShowMessage(QStringLiteral("オリジナルが見つかりません"), NoOriginalExplanation(noOriginal),
                                    QStringLiteral("OK"), QString(), 3);
}

}  // namespace

namespace ViewerOptionalFuncsInterface {

void ViewerOFI_Open(const ViewerPtr& viewer) {
    if (!viewer) return;
    try {
        OpenSelection(viewer);
    } catch (...) {
        // Pages opened so far stay; what was not handed over yet is dropped.
        ModMessage::Msg_ShowMessage(QStringLiteral("この項目を開く事ができません"), QString(), QStringLiteral("OK"), QString(), 3);
    }
}

// Answers true only when the view really changed. Anything but "single", in upper or lower case,
// means the list view.
bool ViewerOFI_SetViewType(const ViewerPtr& viewer, const QString& viewType) {
    if (!viewer) return false;
    const ViewerStatusPtr page = viewer->Status()->GetStatus();
    if (!page) return false;
    const bool toSingle = viewType.compare(QLatin1String("single"), Qt::CaseInsensitive) == 0;
    if (toSingle == page->SingleView) return false;
    const TavraFolderPtr folder = viewer->Folder();
    if (!toSingle) {
        // Selects the item that was shown alone, so the list comes back with it marked: FirstIndex
        // 4 selects item 5.
        folder->SetSelect(page->FirstIndex + 1, true);
        page->SingleView = false;
        return true;
    }
    page->SingleView = true;
    const int32_t focused = folder->GetFocusedNum();
    page->FirstIndex = focused - 1;
    // A focused number of 0 leaves FirstIndex at -1 and selects nothing.
    if (focused > 0) folder->SetSelect(focused, true);
    return true;
}

void ViewerOFI_Search(const ViewerPtr& viewer, const QString& keyword) {
    if (!viewer) return;
    try {
        const std::shared_ptr<HistorySearchService> search = HistorySearchService::Current();
        // On true the keyword has been taken for the viewer's present folder and no new search
        // folder is made; otherwise one is opened, if the service gives one.
        if (search->SetSearchKeyword(viewer->Folder(), keyword)) return;
        if (const TavraFolderPtr folder = search->NewSearchFolder(keyword)) viewer->Open(folder);
    } catch (const std::exception&) {
        ErrMng::LogError(QStringLiteral("ViewerOFI"), QStringLiteral("Splotlight検索失敗"));
    }
}

void ViewerOFI_QuickLook(const ViewerPtr& viewer) {
    const std::shared_ptr<QuickLookService> quickLook = QuickLookService::Current();
    // Works as a toggle. Hiding comes before the check of the viewer, so an open preview can be
    // closed without one.
    if (quickLook->IsShown()) {
        quickLook->Hide();
        return;
    }
    if (!viewer) return;
    const TvFList selection = viewer->Selection();
    if (selection.Count() == 0) return;
    // Only the first selected item is previewed, however many are selected.
    if (const TavraFilePtr first = selection.GetFileAtIndex(0)) quickLook->Show(first->GetFolderItem());
}

}  // namespace ViewerOptionalFuncsInterface
