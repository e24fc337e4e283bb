#pragma once
// The folder window's thumbnail grid: a TavraFileViewPanel that answers "EditSelectAll" itself
// while it has the key focus (its own handler table, found by MenuDispatch). Main thread only.
#include "panels/TavraFileViewPanel.h"
#include "commands/MenuHandlerOwner.h"

class WinTabFolderGridPanel : public TavraFileViewPanel, public MenuHandlerOwner {
    Q_OBJECT
public:
    explicit WinTabFolderGridPanel(QWidget* parent = nullptr);
    ~WinTabFolderGridPanel() override;

    MenuHandlerTable& MenuHandlers() override { return m_menuHandlers; }

private:
    MenuHandlerTable m_menuHandlers;
};
