/*
 * Enters the inherited select-all action into the grid's own handler table, which lives as long as
 * the grid.
 */
#include "folderwindow/WinTabFolderGridPanel.h"

WinTabFolderGridPanel::WinTabFolderGridPanel(QWidget* parent) : TavraFileViewPanel(parent) {
    m_menuHandlers.Add(QStringLiteral("EditSelectAll"), [this]() { return _EditSelectAll_Action(); });
}

WinTabFolderGridPanel::~WinTabFolderGridPanel() = default;
