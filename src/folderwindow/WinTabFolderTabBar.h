#pragma once
// The folder window's tab bar: the themed FolderViewerTabBar, with its removal veto handed to the
// window (the bar asks a virtual hook, which a window cannot answer without owning the class).
// Main thread only.
#include <cstdint>
#include <functional>

#include "controls/FolderViewerTabBar.h"

class WinTabFolderTabBar : public FolderViewerTabBar {
    Q_OBJECT
public:
    explicit WinTabFolderTabBar(QWidget* parent = nullptr);
    ~WinTabFolderTabBar() override;

    // Answers the removal of a tab: true keeps it. Without one, every removal goes ahead.
    std::function<bool(KiriTabItem* tab, int32_t index)> TabRemovingHandler;

protected:
    bool Event_TabRemoving(KiriTabItem* tab, int32_t index) override;
};
