/*
 * Ties one application to a shared array of files and hands both to OpenApp::OpenFilesWithApp when
 * triggered. The constructor and SetAppFolderItem both go through TakeApp, which sets the file
 * item, caption and icon together. The item starts disabled and needs Event_EnableMenu after each
 * change of application.
 */
#include "viewers/OpenAppMenuItem.h"

#include <QIcon>

#include "model/TavraFile.h"
#include "viewers/OpenApp.h"

OpenAppMenuItem::OpenAppMenuItem(const FolderItem& app, FileArray files, QObject* parent)
    : QAction(parent), m_files(std::make_shared<const std::vector<FolderItem>>()) {
    setEnabled(false);
    connect(this, &QAction::triggered, this, [this] { Event_Action(); });
    if (app.IsNull() || !app.Exists()) {
        setText(QStringLiteral("App Not Found."));
        return;
    }
    TakeApp(app);
    // A null array leaves the empty one from the initializer in place, so m_files can be
    // dereferenced without a check.
    if (files) m_files = std::move(files);
}

FolderItem OpenAppMenuItem::AppFolderItem() const { return TvFApp ? TvFApp->TrueFolderItem() : FolderItem(); }

void OpenAppMenuItem::SetAppFolderItem(const FolderItem& app) {
    if (app.IsNull() || !app.Exists()) {
        TvFApp.reset();
        setIcon(QIcon());
        setText(QString());
        return;
    }
    // Skips reading the desktop entry and the icon again for the application already held.
    if (TvFApp && TvFApp->Equals(app)) return;
    TakeApp(app);
}

void OpenAppMenuItem::TakeApp(const FolderItem& app) {
    TvFApp = TavraFile::New(app);
    TvFApp->IconSize = 16;
    // A menu reads "&" as the mark of a mnemonic.
    setText(OpenApp::AppDisplayName(app).replace(QLatin1Char('&'), QStringLiteral("&&")));
    setIcon(OpenApp::AppIcon(app));
}

void OpenAppMenuItem::Event_EnableMenu() { setEnabled(!AppFolderItem().IsNull() && !m_files->empty()); }

bool OpenAppMenuItem::Event_Action() {
    const FolderItem app = AppFolderItem();
    if (app.IsNull() || m_files->empty()) return false;
    OpenApp::OpenFilesWithApp(*m_files, app);
    return true;
}
