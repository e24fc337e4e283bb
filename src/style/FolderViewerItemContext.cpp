#include "style/FolderViewerItemContext.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <typeinfo>

#include "foundation/StringUtil.h"
#include "framework/InputState.h"
#include "model/BasicFileInfo.h"
#include "model/FileAction.h"
#include "model/TavraPickUpFolder.h"
#include "style/ViewerCommands.h"

namespace {
const QString kItemContextConvertPattern = QStringLiteral("%1に変換...");

bool itemContextClipboardHasPicture() {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    return data && data->hasImage();
}

struct ItemContextSelectionFacts {
    bool hasAlias = false;
    bool hasPicture = false;
};

// In one walk over the selection: whether some selected item that exists is an alias file (a
// symbolic link), when walkAlias asks for it, and whether some selected item is of a picture
// format the file model knows (a link counting only while its original is there). The strict picture test is part of the lenient one, so the
// lenient test alone decides. The walk stops once both answers are known.
ItemContextSelectionFacts itemContextSelectionFacts(const TvFList& selection, bool walkAlias) {
    ItemContextSelectionFacts facts;
    for (int32_t i = 0; i < selection.Count(); ++i) {
        const TavraFilePtr file = selection.GetFileAtIndex(i);
        if (!file) continue;
        // A plain item's file and existence come from one look; other kinds answer themselves.
        const TavraFile::Presence seen = file->LookUp();
        const bool plain = typeid(*file) == typeid(TavraFile) && !file->ShouldResolveAlias.load();
        const FolderItem item = plain ? seen.item : file->GetFolderItem();
        const bool link = plain ? (seen.info && seen.info->alias) : item.IsAlias();
        if (walkAlias && !facts.hasAlias && seen.exists) facts.hasAlias = link;
        // A link whose original is gone has a picture's name but no picture to convert or print.
        if (!facts.hasPicture) facts.hasPicture = BasicFileInfo::FInfo_IsImageFile(item) && (!link || !item.Original().IsNull());
        if (facts.hasPicture && (facts.hasAlias || !walkAlias)) break;
    }
    return facts;
}
}  // namespace

FolderViewerItemContext::FolderViewerItemContext(QWidget* parent) : QMenu(parent) {
    connect(this, &QMenu::triggered, this, [this](QAction* action) {
        if (action) RunCommand(action->data().toInt());
    });
}

FolderViewerItemContext::~FolderViewerItemContext() = default;

QString FolderViewerItemContext::Caption(int32_t command) {
    switch (command) {
        case kBack: return QStringLiteral("戻る");
        case kForward: return QStringLiteral("進む");
        case kOpen: return QStringLiteral("開く");
        case kEditName: return QStringLiteral("名前を編集...");
        // Names the program that does the work here.
        case kShowInFileManager: return QStringLiteral("ファイルマネージャで表示");
        case kShowOriginal: return QStringLiteral("オリジナルを表示");
        case kTrash: return QStringLiteral("ゴミ箱に入れる");
        case kRemoveFromPickup: return QStringLiteral("ピックアップから取り除く");
        case kNewFolder: return QStringLiteral("新規フォルダを作成");
        case kNewPickup: return QStringLiteral("新規ピックアップフォルダを作成");
        case kToJpeg: return FillString(kItemContextConvertPattern, QStringList{QStringLiteral("JPEG")});
        case kToTiff: return FillString(kItemContextConvertPattern, QStringList{QStringLiteral("TIFF")});
        case kToPng: return FillString(kItemContextConvertPattern, QStringList{QStringLiteral("PNG")});
        case kPrintPictures: return QStringLiteral("画像を印刷...");
        case kPrintList: return QStringLiteral("一覧を印刷...");
        case kPastePicture: return QStringLiteral("画像をペースト");
        default: return QString();
    }
}

int32_t FolderViewerItemContext::CommandForCaption(const QString& caption) {
    if (caption.isEmpty()) return kNone;
    for (int32_t command = kBack; command <= kPastePicture; ++command)
        if (Caption(command) == caption) return command;
    return kNone;
}

void FolderViewerItemContext::addRow(int32_t command) {
    QAction* action = addAction(Caption(command));
    action->setData(command);
}

void FolderViewerItemContext::CreateMenuFor(const std::shared_ptr<ViewerCommands>& viewer) {
    clear();
    if (!viewer) return;
    const bool clipboardPicture = itemContextClipboardHasPicture();
    const TvFList selection = viewer->Selection();
    const bool selected = selection.Count() > 0;
    const TavraFolderPtr folder = viewer->Folder();
    bool isPickup = false;
    bool hasAlias = false;
    bool hasPicture = false;
    int32_t n = 0;
    if (folder && folder->Exists()) {
        isPickup = dynamic_cast<TavraPickUpFolder*>(folder.get()) != nullptr;
        const ItemContextSelectionFacts facts = itemContextSelectionFacts(selection, !isPickup);
        hasAlias = isPickup ? selected : facts.hasAlias;
        hasPicture = facts.hasPicture;
        n = selection.Count();
    }
    bool canGoBack = false;
    bool canGoForward = false;
    viewer->History_Enable(canGoBack, canGoForward);

    if (canGoBack) addRow(kBack);
    if (canGoForward) addRow(kForward);
    if (canGoBack || canGoForward) addSeparator();
    if (selected) addRow(kOpen);
    if (n == 1) addRow(kEditName);
    if (selected) addRow(kShowInFileManager);
    if (selected && (hasAlias || isPickup)) addRow(kShowOriginal);
    // Items in the trash already are not put there again.
    if (selected && !selection.AllInTrash()) addRow(kTrash);
    if (selected && isPickup) addRow(kRemoveFromPickup);
    if (selected) addSeparator();
    if (!selected && !isPickup) {
        addRow(kNewFolder);
        addRow(kNewPickup);
        addSeparator();
    }
    if (hasPicture) {
        addRow(kToJpeg);
        addRow(kToTiff);
        addRow(kToPng);
        addSeparator();
        addRow(kPrintPictures);
    }
    if (!selected) {
        addRow(kPrintList);
        addSeparator();
    }
    if (!selected && !isPickup && clipboardPicture) addRow(kPastePicture);
    m_vif = viewer;
}

void FolderViewerItemContext::Event_Action(const QString& caption) { RunCommand(CommandForCaption(caption)); }

void FolderViewerItemContext::RunCommand(int32_t command) {
    const std::shared_ptr<ViewerCommands> viewer = m_vif.lock();
    if (!viewer) return;
    const TavraFolderPtr folder = viewer->Folder();
    if (!folder || !folder->Exists()) return;
    switch (command) {
        case kBack: viewer->History_Back(); break;
        case kForward: viewer->History_Prev(); break;
        case kOpen: viewer->ViewerOFI_Open(); break;
        case kEditName: viewer->ViewerOFI_EditName(viewer->Selection().GetFileAtIndex(0), QString()); break;
        case kShowInFileManager: viewer->ViewerOFI_ShowInFinder(); break;
        case kShowOriginal: viewer->ViewerOFI_ShowRoot(); break;
        case kTrash:
            if (viewer->ViewerOFI_TrashAll()) viewer->Redraw();
            break;
        case kRemoveFromPickup:
            if (viewer->ViewerOFI_DelFromPickup()) viewer->Redraw();
            break;
        case kNewFolder: newFolder(*viewer); break;
        case kNewPickup: newPickup(*viewer); break;
        case kToJpeg: viewer->ViewerOFI_ExchangeTo(QStringLiteral("JPEG")); break;
        case kToTiff: viewer->ViewerOFI_ExchangeTo(QStringLiteral("TIFF")); break;
        // The Mac type of PNG, not the format's name.
        case kToPng: viewer->ViewerOFI_ExchangeTo(QStringLiteral("PNGf")); break;
        case kPrintPictures: viewer->ViewerOFI_PrintSelection(); break;
        case kPrintList: viewer->ViewerOFI_PrintTavraFolder(); break;
        case kPastePicture: viewer->ViewerOFI_PasteImg(); break;
        default: break;
    }
}

void FolderViewerItemContext::newFolder(ViewerCommands& viewer) {
    if (!viewer.ViewerOFI_CreateFolder(QStringLiteral("名称未設定フォルダ"))) return;
    // The new folder was listed last: make it the only selected item.
    const TavraFolderPtr folder = viewer.Folder();
    if (folder && viewer.SelectAtNum(folder->Count(), false, true)) viewer.Redraw();
}

void FolderViewerItemContext::newPickup(ViewerCommands& viewer) {
    const TavraFolderPtr folder = viewer.Folder();
    if (!folder) return;
    const FolderItem place = folder->GetFolderItem();
    const QString name = FileAction::FindName(place, QStringLiteral("新規ピックアップ"), QStringLiteral("pickup"));
    if (name.isEmpty()) return;
    // Made on a missing file, the pickup writes its empty file; only the file is wanted.
    TavraPickUpFolder::ForFile(place.Child(name));
    if (!viewer.Update()) return;
    viewer.SelectAtNum(folder->Count(), false, true);
    viewer.Redraw();
}

void FolderViewerItemContext::Open() { popup(InputState::Current().PointerPosition()); }
