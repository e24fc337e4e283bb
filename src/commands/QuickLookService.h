#pragma once
// The quick preview ("クイック表示") of a file.
//
// The application installs fileinfo's QuickLookServices. This class's own answers, where none is
// installed (tests of the windows below): a shown flag and the file it would show, each
// change logged under "TavraQuickLookMng"; nothing is shown.
// Threads: main thread only.
#include "commands/Service.h"
#include "framework/FolderItem.h"

class QuickLookService : public Service<QuickLookService> {
public:
    // True while a preview shows.
    virtual bool IsShown() const;
    // Shows the preview of an existing file, ending a shown one first; nothing for a null or
    // missing file.
    virtual void Show(const FolderItem& item);
    // Ends a shown preview.
    virtual void Hide();
    // The file shown; null when none.
    virtual FolderItem ShownItem() const;

private:
    FolderItem m_shown;
};
