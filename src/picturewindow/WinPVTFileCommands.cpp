// The picture window's file commands: save over the file, save under a new name (the save dialog
// opens in the file's folder on a free name beside it), print one picture per page, the file
// information window, adding the file to the favourites and a slide show of the tabs' files.
#include <vector>

#include "foundation/ErrMng.h"
#include "foundation/ModMessage.h"
#include "framework/Exceptions.h"
#include "imaging/Imaging.h"
#include "model/BasicFileInfo.h"
#include "model/FileAction.h"
#include "model/FileTypeMng.h"
#include "model/TavraFile.h"
#include "model/TavraFolder.h"
#include "model/TavraPickUpFolder.h"
#include "model/TvFList.h"
#include "picturewindow/PVTItem.h"
#include "picturewindow/PVTStrip.h"
#include "picturewindow/WinPVT.h"
#include "picturewindow/WinPVTCommands.h"
#include "picturewindow/WinPVTFileDialogs.h"
#include "platform/ColorProfile.h"
#include "settings/SpFolders.h"
#include "commands/FileInfoService.h"
#include "commands/OutputService.h"
#include "commands/PicturePagePrinter.h"
#include "commands/PrinterGraphics.h"
#include "commands/SlideShowService.h"

namespace {

// Whether the pickup already lists the file (the same path, byte for byte).
bool FilePickupHolds(TavraPickUpFolder& pickup, const FolderItem& file) {
    const int32_t n = pickup.Count();
    for (int32_t i = 1; i <= n; ++i) {
        const TavraFilePtr listed = pickup.GetContentsAtNum(i);
        if (listed && listed->GetFolderItem().NativePathBytes() == file.NativePathBytes()) return true;
    }
    return false;
}

void FileShowNotFound(const QString& message) {
    ModMessage::Msg_ShowMessage(message, QString(), QStringLiteral("OK"), QString(), 3);
}

// The suggestion of the save dialog: the file's name with the first free number before its
// extension ("photo.jpg" gives "photo_2.jpg"); "名称未設定" for a picture without a file.
QString FileSaveAsSuggestion(const FolderItem& file) {
    if (file.IsNull()) return QStringLiteral("名称未設定");
    const QString name = file.Name();
    const QString ext = FileTypeMng::GetFileExtension(file);
    const QString base = ext.isEmpty() ? name : name.left(name.size() - ext.size() - 1);
    return FileAction::FindName(file.Parent(), base, ext);
}

}  // namespace

namespace WinPVTCommands {

bool _FileSaveSeve_Action(WinPVT& w) {
    const PVTItemPtr item = w.SelectedItem();
    if (!item) return true;
    item->SavePicture(nullptr);
    return true;
}

bool _FileSaveSeveAs_Action(WinPVT& w) {
    const PVTItemPtr item = w.CrItem();
    if (!item) return true;
    const FolderItem file = item->FolderItem();
    const FolderItem folder = file.IsNull() ? FolderItem() : file.Parent();
    const FolderItem chosen = WinPVTFileDialogs::AskSaveAs(&w, folder, FileSaveAsSuggestion(file));
    if (chosen.IsNull()) return true;
    item->SavePictureAs(chosen);
    return false;
}

bool _FilePrintPic_Action(WinPVT& w) {
    const PVTItemPtr item = w.SelectedItem();
    if (!item) return true;
    PicturePtr picture = item->Picture();
    if (!picture) return true;
    // The page's picture is sRGB: the colours its file's profile gives go into its pixels.
    const ::FolderItem file = item->FolderItem();
    if (!file.IsNull() && file.Exists() && !file.Directory()) {
        const QByteArray icc = Imaging::Metadata(file).icc;
        if (ColorProfile::NeedsConversion(icc)) {
            PicturePtr converted = Picture::FromQImage(ColorProfile::ToSrgb(picture->ToQImageWithAlpha(), icc));
            if (converted) picture = std::move(converted);
        }
    }
    const std::unique_ptr<PrinterGraphics> printer = OutputService::Current()->GetPrinter(&w);
    if (!printer) return true;
    PicturePagePrinter pages(printer.get(), 1, 1);
    pages.MinResolution = 72;
    pages.ShouldTurnImg = true;
    pages.DrawPicture(picture);
    pages.Print();
    return true;
}

bool _FileInfo_Action(WinPVT& w) {
    (void)w;
    FileInfoService::Current()->SetVisible(!FileInfoService::Current()->IsVisible());
    return false;
}

bool _FileAddtoFavorite_Action(WinPVT& w) {
    const PVTItemPtr item = w.CrItem();
    if (!item) return true;
    const FolderItem file = item->FolderItem();
    if (BasicFileInfo::CheckBasicalFileErr(file)) {
        FileShowNotFound(QStringLiteral("ファイルが見つかりません"));
        return true;
    }
    const std::shared_ptr<TavraPickUpFolder> favorite = SpFolders::Favorite();
    // A favourites file removed since the pickup was made is made again (empty), so the file
    // still goes in.
    if (favorite && BasicFileInfo::CheckBasicalFileErr(favorite->GetFolderItem()))
        favorite->InitWithArchive(favorite->Archive());
    if (!favorite || BasicFileInfo::CheckBasicalFileErr(favorite->GetFolderItem())) {
        FileShowNotFound(QStringLiteral("お気に入りが見つかりません"));
        return true;
    }
    if (FilePickupHolds(*favorite, file)) return false;  // listed once is enough
    favorite->MoveFInto(std::vector<FolderItem>{file});
    return false;
}

bool _SlideStart_Action(WinPVT& w) {
    try {
        auto folder = std::make_shared<TavraFolder>(FolderItem());
        PVTStrip* strip = w.Strip();
        const int32_t count = strip ? strip->Count() : 0;
        const int32_t selected = strip ? strip->SelectionIndex() : -1;
        for (int32_t i = 0; i < count; ++i) {
            const PVTItemPtr item = strip->GetItemAtIndex(i);
            if (!item) continue;
            auto tab = std::make_shared<TavraFile>(item->FolderItem());
            if (i == selected) tab->SetSelect(true);
            folder->AddItem(TvFList(tab));
        }
        SlideShowService::Current()->OpenSlideshowWithTavraFolder(folder);
    } catch (const RuntimeException& e) {
        ErrMng::LogError(QStringLiteral("WinPVT"), QStringLiteral("SlideStart -- ") + e.Message());
        ErrMng::Error(QStringLiteral("WinPVT:SlideStart"));
    } catch (const std::exception& e) {
        ErrMng::LogError(QStringLiteral("WinPVT"), QStringLiteral("SlideStart -- ") + QString::fromLocal8Bit(e.what()));
        ErrMng::Error(QStringLiteral("WinPVT:SlideStart"));
    }
    return false;
}

}  // namespace WinPVTCommands
