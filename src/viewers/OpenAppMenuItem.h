#pragma once
// One item of the "このアプリケーションで開く" sub-menu: an application (its .desktop file) and the
// files to open with it. Every item made in one fill shares one array of files. An item made for
// a missing application reads "App Not Found.", holds nothing and never enables itself.
// Owned by its menu (Qt parent); main thread only.
#include <QAction>

#include <memory>
#include <vector>

#include "framework/FolderItem.h"

class TavraFile;
using TavraFilePtr = std::shared_ptr<TavraFile>;

class OpenAppMenuItem : public QAction {
    Q_OBJECT
public:
    using FileArray = std::shared_ptr<const std::vector<FolderItem>>;

    OpenAppMenuItem(const FolderItem& app, FileArray files, QObject* parent = nullptr);

    // The application's .desktop file; the null item when the item holds none.
    FolderItem AppFolderItem() const;
    // A null or missing file drops the application (no icon, empty caption); another existing
    // file takes its place with its caption and icon; the same file changes nothing. Files stay.
    void SetAppFolderItem(const FolderItem& app);
    // What the item opens (never null; empty for an item without an application).
    const FileArray& Files() const { return m_files; }

    // The menu pass: enabled exactly while the item holds an application and at least one file.
    void Event_EnableMenu();
    // Picked: opens the files the application is registered for. False when the item holds no
    // application or no files.
    bool Event_Action();

protected:
    // The application as a file item (icon size 16); null without one.
    TavraFilePtr TvFApp;

private:
    void TakeApp(const FolderItem& app);

    FileArray m_files;
};
