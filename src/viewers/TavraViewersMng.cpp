/*
 * Sorts file-system items into four kinds and starts the action that belongs to each. KindToOpen
 * decides for both public functions, and the small helpers above them start the work. A single
 * item gets its action and result code at once, while a list is first gathered into folders,
 * pictures and others, so that the pictures and the others each go out as one request.
 */
#include "viewers/TavraViewersMng.h"

#include "commands/PictureWindowService.h"
#include "framework/Hook.h"
#include "model/BasicFileInfo.h"
#include "model/FileTypeMng.h"
#include "settings/PlanePrefDebugMng.h"
#include "settings/PlanePrefs.h"
#include "viewers/FolderViewerMng.h"
#include "viewers/OpenApp.h"

namespace {

Hook<TavraViewersMng::OpenWithPrompt>& InstalledOpenWithPrompt() {
    static Hook<TavraViewersMng::OpenWithPrompt> prompt;
    return prompt;
}

bool PromptToOpenWith(const FList& files) {
    if (const auto& prompt = InstalledOpenWithPrompt().Get()) return prompt(files, nullptr);
    return OpenApp::OpenFileWithPrompt(files, nullptr);
}

enum class OpenKind { Folder, Picture, Settings, Other };

// The first test that matches wins, so an item accepted as a folder is not tested further. The
// extension is compared without regard to case: "PPREF" and "ppref" both give Settings.
OpenKind KindToOpen(const FolderItem& item) {
    if (FolderViewerMng::ViewerMng_IsFolderCanOpenViewer(item)) return OpenKind::Folder;
    if (BasicFileInfo::FInfo_IsImageFile(item)) return OpenKind::Picture;
    if (FileTypeMng::GetFileExtension(item).compare(QLatin1String("ppref"), Qt::CaseInsensitive) == 0)
        return OpenKind::Settings;
    return OpenKind::Other;
}

void PostPictures(const FList& pictures) { PictureWindowService::Current()->OpenPictures(pictures.GetFiles()); }

// The document is a local and ends with this function, so the pointer handed over is good only
// during the call.
void OpenSettingsDocument(const FolderItem& item) {
    const PlanePrefs document(item);
    PlanePrefDebugMng::OpenPlanePrefViewer(&document);
}

}  // namespace

namespace TavraViewersMng {

int32_t OpenFolderItem(const FolderItem& item) {
    if (item.IsNull()) return 2;
    switch (KindToOpen(item)) {
    case OpenKind::Folder:
        return FolderViewerMng::OpenNewFolderViewer(item) ? 1000 : 0;
    case OpenKind::Picture:
        PostPictures(FList(item));
        return 0;
    case OpenKind::Settings:
        OpenSettingsDocument(item);
        return 0;
    case OpenKind::Other:
        break;
    }
    return PromptToOpenWith(FList(item)) ? 0 : 100;
}

int32_t OpenFolderItems(const std::vector<FolderItem>& items) {
    if (items.empty()) return 2;
    std::vector<FolderItem> folders;
    FList pictures;
    FList others;
    for (const FolderItem& item : items) {
        // Skipped items leave no trace in the result: a list in which every item fails this check
        // answers 0, not 2.
        if (BasicFileInfo::CheckBasicalFileErr(item)) continue;
        switch (KindToOpen(item)) {
        case OpenKind::Folder:
            folders.push_back(item);
            break;
        case OpenKind::Picture:
            pictures.AddFile(item);
            break;
        case OpenKind::Settings:
            OpenSettingsDocument(item);
            break;
        case OpenKind::Other:
            others.AddFile(item);
            break;
        }
    }
    // Unlike in OpenFolderItem, a folder window that does not open leaves the result unchanged.
    // Two folders, three pictures and one other item give two windows, one post of three pictures
    // and one prompt.
    for (const FolderItem& folder : folders) FolderViewerMng::OpenNewFolderViewer(folder);
    if (pictures.Count() > 0) PostPictures(pictures);
    if (others.Count() > 0) return PromptToOpenWith(others) ? 0 : 1;
    return 0;
}

OpenWithPrompt SetOpenWithPrompt(OpenWithPrompt prompt) {
    return InstalledOpenWithPrompt().Set(std::move(prompt));
}

}  // namespace TavraViewersMng
