// The file commands on a viewer's selection or folder: new folders, labels, the trash, renaming,
// revealing items, the originals of aliases and pickup entries, pickups and favourites. The
// picture-writing commands are in ViewerOFIFilesImg.cpp.
#include "viewers/ViewerOFIFiles.h"

#include "framework/Hook.h"
#include "viewers/RenameSheet.h"

#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "commands/FileInfoService.h"
#include "foundation/AtomicSave.h"
#include "foundation/ErrMng.h"
#include "foundation/LogMng.h"
#include "foundation/ModMessage.h"
#include "framework/Volumes.h"
#include "model/AliasMng.h"
#include "model/BasicFileInfoFinder.h"
#include "model/FileAction.h"
#include "model/TavraComputerFolder.h"
#include "model/TavraDesktopFolder.h"
#include "model/TavraFileView.h"
#include "model/TavraPickUpFolder.h"
#include "model/TavraTrashFolder.h"
#include "platform/RevealInFileManager.h"
#include "settings/SpFolders.h"
#include "viewers/FolderViewerMng.h"
#include "viewers/ViewerInterface.h"
#include "viewers/ViewerOptionalFuncsInterface.h"

namespace {

const QString kOFIFilesSender = QStringLiteral("ViewerOFI");
// A name taken again and again between finding and making it means something else is wrong;
// give up rather than loop.
constexpr int kOFIFilesMaxNameTries = 100;

Hook<ViewerOFIFiles::NameChosenHook>& OFIFilesNameHook() {
    static Hook<ViewerOFIFiles::NameChosenHook> hook;
    return hook;
}

void OFIFilesNameChosen(const FolderItem& folder, const QString& name) {
    if (const ViewerOFIFiles::NameChosenHook& hook = OFIFilesNameHook().Get()) hook(folder, name);
}

// Makes the existing item with that path in the viewer's folder the only selected and focused
// item; true when the selection changed. Names are compared before anything is asked of the
// file system, so a large folder costs one stat.
bool OFIFilesSelectItem(const ViewerPtr& viewer, const FolderItem& wanted) {
    const TavraFolderPtr folder = viewer->Folder();
    const QByteArray wantedName = wanted.NameBytes();
    const int32_t count = folder->Count();
    for (int32_t number = 1; number <= count; ++number) {
        const TavraFilePtr item = folder->GetContentsAtNum(number);
        if (!item || item->RecordedItem().NameBytes() != wantedName) continue;
        if (!item->Exists()) continue;
        return viewer->SelectAtNum(number, false, true);
    }
    return false;
}

// Why a new item could not be made in a folder, in words for the user.
QString OFIFilesReason(int error) {
    switch (error) {
    case EACCES:
    case EPERM: return QStringLiteral("このフォルダに書き込む権限がありません。");
    case EROFS: return QStringLiteral("このフォルダは読み取り専用のディスクにあります。");
    case ENOSPC: return QStringLiteral("ディスクに空きがありません。");
    case EDQUOT: return QStringLiteral("ディスクの使用量の制限を超えています。");
    case EEXIST: return QStringLiteral("使える名前が見つかりません。");
    case ENOENT: return QStringLiteral("フォルダが見つかりません。");
    default: return qt_error_string(error) + QStringLiteral("。");
    }
}

bool OFIFilesIsVolumeRoot(const FolderItem& item, const std::vector<VolumeInfo>& volumes) {
    if (item.Parent().IsNull()) return true;
    return std::any_of(volumes.begin(), volumes.end(), [&](const VolumeInfo& v) { return v.root == item; });
}

bool OFIFilesIsSpecialFolderObject(const TavraFilePtr& item) {
    return dynamic_cast<TavraTrashFolder*>(item.get()) || dynamic_cast<TavraDesktopFolder*>(item.get()) ||
           dynamic_cast<TavraComputerFolder*>(item.get());
}

}  // namespace

namespace ViewerOFIFiles {

FolderItem CreateFreeFolder(const FolderItem& folder, const QString& name, int* error) {
    auto failed = [error](int code) {
        if (error) *error = code;
        return FolderItem();
    };
    for (int attempt = 0; attempt < kOFIFilesMaxNameTries; ++attempt) {
        const QString free = FileAction::FindName(folder, name, QString());
        if (free.isEmpty()) return failed(EEXIST);
        OFIFilesNameChosen(folder, free);
        FolderItem made = folder.Child(free);
        if (made.IsNull()) return failed(EINVAL);
        if (made.CreateAsFolder()) return made;
        if (made.LastErrorCode() != EEXIST) return failed(made.LastErrorCode() ? made.LastErrorCode() : EIO);
    }
    return failed(EEXIST);
}

FolderItem CreateFreeFile(const FolderItem& folder, const QString& body, const QString& extension,
                          const QByteArray& bytes) {
    for (int attempt = 0; attempt < kOFIFilesMaxNameTries; ++attempt) {
        const QString free = FileAction::FindName(folder, body, extension);
        if (free.isEmpty()) return FolderItem();
        OFIFilesNameChosen(folder, free);
        const FolderItem made = folder.Child(free);
        if (made.IsNull()) return FolderItem();
        // Written whole to a temporary file beside it, then linked under the name without
        // replacing: a file that took the name meanwhile stays as it is.
        const AtomicSave::Result saved =
            AtomicSave::WriteFile(made.NativePathBytes(), bytes, AtomicSave::Existing::Keep);
        if (saved.Ok()) return made;
        if (saved.error != EEXIST) return FolderItem();
    }
    return FolderItem();
}

NameChosenHook SetNameChosenHook(NameChosenHook hook) {
    return OFIFilesNameHook().Set(std::move(hook));
}

}  // namespace ViewerOFIFiles

namespace ViewerOptionalFuncsInterface {

bool ViewerOFI_CreateFolder(const ViewerPtr& viewer, const QString& name) {
    if (!viewer) return false;
    const TavraFolderPtr folder = viewer->Folder();
    if (!folder || !folder->Exists()) return false;
    int error = 0;
    const FolderItem made = ViewerOFIFiles::CreateFreeFolder(folder->GetFolderItem(), name, &error);
    if (made.IsNull() || !made.Exists()) {
        const QString where = folder->GetFolderItem().NativePath();
        ErrMng::LogError(kOFIFilesSender, QStringLiteral("フォルダを作成できません：") + where + QStringLiteral(" errno=") +
                                              QString::number(error));
        ModMessage::Msg_ShowMessage(QStringLiteral("新規フォルダを作成できません"),
                                    QStringLiteral("「") + folder->DisplayName() + QStringLiteral("」にフォルダを作れませんでした。") +
                                        OFIFilesReason(error),
                                    QStringLiteral("OK"), QString(), 2);
        return false;
    }
    viewer->Update();
    OFIFilesSelectItem(viewer, made);
    viewer->Redraw();
    return true;
}

bool ViewerOFI_CreateFolder(const ViewerPtr& viewer) {
    return ViewerOFI_CreateFolder(viewer, QStringLiteral("新規フォルダ"));
}

void ViewerOFI_SetLabel(const ViewerPtr& viewer, int32_t label) {
    if (!viewer) return;
    const TvFList selection = viewer->Selection();
    if (selection.Count() == 0) return;
    // The label lives in an attribute; the file's contents and its modification time stay, so
    // that sorting by date and the change checks are not misled. Its picture stays too: nothing
    // would make it again, since the folder's time has not moved. Only the cell's own picture,
    // the one that shows the label, goes: marked changed, it is built anew with its mark.
    for (int32_t i = 0; i < selection.Count(); ++i) {
        const TavraFilePtr item = selection.GetFileAtIndex(i);
        if (!item || !item->Exists()) continue;
        BasicFileInfo::FInfo_SetFileLabel(item->GetFolderItem(), label);
        if (const std::shared_ptr<TavraFileView> cell = item->FileView()) cell->ReleaseImg();
    }
    viewer->Redraw(true);
    // The information window shows the label too; its file is the same, so it is told.
    FileInfoService::Current()->Refresh();
}

bool ViewerOFI_TrashAll(const ViewerPtr& viewer) {
    if (!viewer) return false;
    const TvFList selection = viewer->Selection();
    if (selection.Count() == 0) return false;
    const std::vector<VolumeInfo> volumes = Volumes::List();
    std::vector<FolderItem> items;
    for (int32_t i = 0; i < selection.Count(); ++i) {
        const TavraFilePtr item = selection.GetFileAtIndex(i);
        if (!item || !item->Exists() || OFIFilesIsSpecialFolderObject(item)) continue;
        const FolderItem file = item->GetFolderItem();
        if (file.IsNull() || OFIFilesIsVolumeRoot(file, volumes)) continue;
        // What lies in the trash already stays there, under its record.
        if (Volumes::IsInTrash(file)) continue;
        items.push_back(file);
    }
    if (items.empty()) return false;

    const int32_t code = FileAction::MoveFilesToTrash(items);
    if (code != 0) ErrMng::LogError(kOFIFilesSender, QStringLiteral("ERR@TrashAll,ErrCode=") + QString::number(code));
    // An item still at its place did not go: the user is told which, not only that one failed.
    QStringList stayed;
    for (const FolderItem& file : items)
        if (file.Info()) stayed << file.Name();
    if (!stayed.isEmpty())
        ModMessage::Msg_ShowMessage(QStringLiteral("ゴミ箱に移動できなかった項目があります"),
                                    QStringLiteral("次の項目はゴミ箱に移動できませんでした：") + QChar(13) +
                                        stayed.join(QChar(13)),
                                    QStringLiteral("OK"), QString(), 2);
    return stayed.size() < qsizetype(items.size());
}

void ViewerOFI_EditName(const ViewerPtr& viewer, const TavraFilePtr& file, const QString& initialText) {
    if (!viewer || !file) return;
    QWidget* window = viewer->ViewerWindow();
    if (!window) return;
    RenameSheet::Current()->EditName(window, file, initialText);
}

void ViewerOFI_ShowInFinder(const ViewerPtr& viewer) {
    if (!viewer) return;
    const TvFList selection = viewer->Selection();
    if (selection.Count() > 0) {
        for (int32_t i = 0; i < selection.Count(); ++i) {
            const TavraFilePtr item = selection.GetFileAtIndex(i);
            if (!item || !item->Exists()) continue;
            const FolderItem file = item->GetFolderItem();
            const FolderItem parent = file.Parent();
            if (parent.IsNull()) continue;
            RevealInFileManager::ScrShowinFinder(file.NativePath(), parent.NativePath());
        }
        return;
    }
    const TavraFolderPtr folder = viewer->Folder();
    if (!folder || !folder->Exists()) return;
    const FolderItem parent = folder->GetFolderItem().Parent();
    if (!parent.IsNull()) RevealInFileManager::ScrShowinFinder(QString(), parent.NativePath());
}

void ViewerOFI_ShowRoot(const ViewerPtr& viewer) {
    if (!viewer) return;
    const TvFList selection = viewer->Selection();
    if (selection.Count() == 0) return;
    const bool inPickup = dynamic_cast<TavraPickUpFolder*>(viewer->Folder().get()) != nullptr;
    ViewerPtr opened;
    FolderItem original;
    for (int32_t i = 0; i < selection.Count(); ++i) {
        const TavraFilePtr item = selection.GetFileAtIndex(i);
        if (!item || !item->Exists()) continue;
        // A pickup's entries already answer the file they stand for; an alias file (a link)
        // elsewhere stands for its target, which is what the user wants to see.
        if (inPickup) {
            original = item->GetFolderItem();
        } else {
            const FolderItem file = item->TrueFolderItem();
            if (!file.IsAlias()) continue;
            original = AliasMng::ResolveAliasFile(file);
        }
        const FolderItem parent = original.Parent();
        if (parent.IsNull()) continue;
        opened = FolderViewerMng::OpenNewFolderViewer(parent);
        break;
    }
    if (opened && OFIFilesSelectItem(opened, original)) opened->Redraw();
}

bool ViewerOFI_DelFromPickup(const ViewerPtr& viewer) {
    if (!viewer) return false;
    const auto pickup = std::dynamic_pointer_cast<TavraPickUpFolder>(viewer->Folder());
    if (!pickup) return false;
    pickup->RemoveSelectionFromPickup();
    return true;
}

bool ViewerOFI_CreatePreview(const ViewerPtr& viewer) {
    if (!viewer) return false;
    const TvFList selection = viewer->Selection();
    if (selection.Count() == 0) return false;
    for (int32_t i = 0; i < selection.Count(); ++i)
        if (const TavraFilePtr item = selection.GetFileAtIndex(i)) item->UpdatePICTResource(nullptr);
    return true;
}

void ViewerOFI_AddtoFavorite(const ViewerPtr& viewer) {
    if (!viewer) return;
    const TvFList selection = viewer->Selection();
    if (selection.Count() == 0) return;
    const std::shared_ptr<TavraPickUpFolder> favorites = SpFolders::Favorite();
    if (!favorites) return;
    favorites->MoveFInto(selection.GetFileList().GetFiles());
}

}  // namespace ViewerOptionalFuncsInterface
