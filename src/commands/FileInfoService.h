#pragma once
// The floating file information window, as the windows reach it: whether it is wanted, and the
// file it describes (the folder window's focused item, the picture window's selected tab).
//
// The application installs fileinfo's FileInfoViewerServices. This class's own answers, where none
// is installed (tests of the windows below): no window; the choice is stored as the window stores it
// ("True" or "False" under "FInfoViewer:Visible" in the application preferences) and the target
// is kept, each change of target logged under "FInfoV".
// Threads: main thread only.
#include <memory>

#include "commands/Service.h"

class TavraFile;
using TavraFilePtr = std::shared_ptr<TavraFile>;

class FileInfoService : public Service<FileInfoService> {
public:
    virtual void SetVisible(bool visible);
    // Whether the window is wanted (the stored choice; false when unset).
    virtual bool IsVisible() const;
    // The file described; null at start.
    virtual TavraFilePtr Target() const;
    // Keeps the target (null allowed).
    virtual void SetTarget(const TavraFilePtr& target);
    // What the window shows of its file changed though the file is the same (a label was set):
    // the window reads it again. Nothing here.
    virtual void Refresh() {}

private:
    TavraFilePtr m_target;
};
