#pragma once
// The pop-up menu of a folder window's thumbnail grid: history, the commands on the selected
// items, the folder's own commands, picture conversion and printing, each row present only while
// it applies. The window builds it from its viewer right before every pop-up (CreateMenuFor) and
// pops it up (Open); the chosen row runs on that viewer. Each row's action carries its command;
// Event_Action runs a command by its caption as well.
//
// The viewer (VIF) is held weakly: the window owns the menu and the viewer owns the window.
// Main thread only. Failures: a missing viewer gives an empty menu; when the viewer's folder is
// gone the rows still show but none acts; a command that answers false ends the action quietly.
#include <QMenu>
#include <QString>

#include <cstdint>
#include <memory>

class ViewerCommands;

class FolderViewerItemContext : public QMenu {
    Q_OBJECT
public:
    // The commands, in the order of the rows.
    enum Command : int32_t {
        kNone = 0,
        kBack,
        kForward,
        kOpen,
        kEditName,
        kShowInFileManager,
        kShowOriginal,
        kTrash,
        kRemoveFromPickup,
        kNewFolder,
        kNewPickup,
        kToJpeg,
        kToTiff,
        kToPng,
        kPrintPictures,
        kPrintList,
        kPastePicture,
    };

    explicit FolderViewerItemContext(QWidget* parent = nullptr);
    ~FolderViewerItemContext() override;

    // Empties the menu and adds the rows that apply to the viewer; nullptr leaves it empty (and
    // the last viewer in VIF).
    void CreateMenuFor(const std::shared_ptr<ViewerCommands>& viewer);
    // Runs the row whose caption is the text; another text does nothing.
    void Event_Action(const QString& caption);
    // Runs the command on VIF, unless VIF or its folder is gone.
    void RunCommand(int32_t command);
    // Pops the menu up at the pointer.
    void Open();

    std::shared_ptr<ViewerCommands> VIF() const { return m_vif.lock(); }
    // A row's caption; empty for kNone.
    static QString Caption(int32_t command);
    // The command whose caption is the text; kNone for any other.
    static int32_t CommandForCaption(const QString& caption);

private:
    void addRow(int32_t command);
    void newFolder(ViewerCommands& viewer);
    void newPickup(ViewerCommands& viewer);

    std::weak_ptr<ViewerCommands> m_vif;
};
