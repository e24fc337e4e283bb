#pragma once
// The side bar's preview as the folder window sees it: the picture preview or the folder list.
// The window compares folders and files by identity: SetFolder and SetFile are called when the
// page's folder or file is another object, UpdateFolder when the folder is the same one.
//
// Contract: GetFolder answers what SetFolder last stored (null before); GetTarget the file now
// previewed (null when none); SetFile with null clears; AcceptFile answers true.
// Threads: main thread. Failures: nothing is caught here; an exception reaches the caller.
#include <memory>

class TavraFile;
using TavraFilePtr = std::shared_ptr<TavraFile>;
class TavraFolder;
using TavraFolderPtr = std::shared_ptr<TavraFolder>;

class QWidget;

class SidePreviewIF {
public:
    virtual ~SidePreviewIF() = default;

    virtual bool AcceptFile(const TavraFilePtr& file) = 0;
    virtual TavraFilePtr GetTarget() = 0;
    virtual void SetFile(const TavraFilePtr& file) = 0;
    virtual void SetFolder(const TavraFolderPtr& folder) = 0;
    // The preview itself, placed by the window in the side bar.
    virtual QWidget* ViewObject() = 0;
    virtual TavraFolderPtr GetFolder() = 0;
    virtual void UpdateFolder() = 0;
    // Whether the file now previewed changed on disk since it was shown (it was rewritten): the
    // window then sets it again. False by default.
    virtual bool IsTargetOutdated() { return false; }

protected:
    SidePreviewIF() = default;
    SidePreviewIF(const SidePreviewIF&) = default;
    SidePreviewIF& operator=(const SidePreviewIF&) = default;
};
