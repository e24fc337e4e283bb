#pragma once
// Shared by the viewer tests: a window that records what its viewer hands it (installed as the
// window factory for a scope), folders of numbered files in a sandbox, and a sandbox that is the
// home of a user of the test's own with the application store opened there.
#include <QByteArray>
#include <QDir>
#include <QString>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "model/ModelRegistry.h"
#include "model/TavraFolder.h"
#include "model/TavraFolderMng.h"
#include "settings/AppPref.h"
#include "settings/SpFolders.h"
#include "support/Sandbox.h"
#include "support/UserSettingsTest.h"
#include "viewers/FolderViewerMng.h"
#include "viewers/ViewerBaseWindow.h"
#include "viewers/ViewerContentsUpdater.h"
#include "viewers/ViewerInterface.h"

// A folder window without panels that keeps count of the viewer's calls, takes the size its
// state holds (as the folder window's refresh does) and answers the panel geometry a test sets.
class RecordingViewerWindow : public ViewerBaseWindow {
public:
    explicit RecordingViewerWindow(bool quiet = false) : quietUpdater(quiet) { s_made.fetch_add(1); }

    const bool quietUpdater;
    Coodinates::sSize viewCount;
    Coodinates::sRange viewRange;
    bool answers = true;
    int opened = 0;
    int statusChanges = 0;
    int redraws = 0;
    bool offMainThread = false;
    int lastTab = -1;
    // Called on each status change, after the counting (tests that outlive the window).
    std::function<void()> onStatus;

    static std::atomic<int> s_made;

protected:
    void Event_ViewerOpen(ViewerInterface&) override {
        ++opened;
        // A panel test counts the redraws its own input causes: the thumbnail updater's firings
        // (a first rebuild 50 ms after binding) would add some whenever the test turns the loop.
        if (quietUpdater) delete Updater();
    }
    bool Event_RequestViewCount(Coodinates::sSize& size) override {
        size = viewCount;
        return answers;
    }
    bool Event_RequestViewRange(Coodinates::sRange& range) override {
        range = viewRange;
        return answers;
    }
    void Event_ViewerStatusChanged(const ViewerWindowStatus& status) override {
        ++statusChanges;
        lastTab = status.StatusTable()->CrIndex();
        if (QThread::currentThread() != thread()) offMainThread = true;
        resize(status.ContainerWidth, status.ContainerHeight);
        if (onStatus) onStatus();
    }
    void Event_ViewerRedrawRequired(const ViewerWindowStatus&) override { ++redraws; }
};
inline std::atomic<int> RecordingViewerWindow::s_made{0};

// Makes recording windows while it lives.
class ScopedRecordingWindows {
public:
    enum class Updaters { Run, Quiet };
    explicit ScopedRecordingWindows(Updaters updaters = Updaters::Run) {
        const bool quiet = updaters == Updaters::Quiet;
        m_previous = ViewerWindowFactory::Install([quiet] { return new RecordingViewerWindow(quiet); });
    }
    ~ScopedRecordingWindows() { ViewerWindowFactory::Install(std::move(m_previous)); }
    static RecordingViewerWindow* Of(const ViewerInterfacePtr& viewer) {
        return dynamic_cast<RecordingViewerWindow*>(viewer->ViewerWindow());
    }

private:
    ViewerWindowFactory::Factory m_previous;
};

// A sandbox with folders of numbered files; the registry starts and ends empty.
class ViewerSandbox : public Sandbox {
public:
    ViewerSandbox() { FolderViewerMng::ResetForTesting(); }
    ~ViewerSandbox() { CloseAll(); }

    // "<name>/f001.txt" ... with `count` files.
    TavraFolderPtr FolderOf(const QString& name, int count) const {
        MakeFolder(name);
        for (int i = 1; i <= count; ++i)
            MakeFile(name + QStringLiteral("/f%1.txt").arg(i, 3, 10, QLatin1Char('0')), "x");
        return TavraFolderMng::NewTavraFolderForMainView(Item(name));
    }
    // The folders the open viewers show, in the registry's order.
    static std::vector<FolderItem> OpenFolders() {
        std::vector<FolderItem> folders;
        for (int32_t i = 0; i < FolderViewerMng::ViewerMng_CountViewer(); ++i)
            folders.push_back(FolderViewerMng::ViewerMng_GetViewerAtIndex(i)->Folder()->GetFolderItem());
        return folders;
    }
    static void CloseAll() {
        while (FolderViewerMng::ViewerMng_CountViewer() > 0) FolderViewerMng::ViewerMng_GetViewerAtIndex(0)->Close();
        FolderViewerMng::ResetForTesting();
    }
};

// A user of the test's own in the sandbox (support/UserSettingsTest.h, with Desktop and Pictures
// in its home) and the application store opened there, the model's archive classes and folder
// factory installed; all put back afterwards.
class ViewerXdgSandbox : public ViewerSandbox {
public:
    ViewerXdgSandbox() {
        for (const char* sub : {"home/Desktop", "home/Pictures"}) MakeFolder(QString::fromLatin1(sub));
        m_user.Enter(Root().NativePath());
        ModelRegistry::RegisterArchiveClasses();
        ModelRegistry::InstallFolderFactory();
    }
    ~ViewerXdgSandbox() {
        CloseAll();
        m_user.Leave();
    }
    FolderItem Home() const { return Item(QStringLiteral("home")); }
    // The tool-bar folder in the settings folder.
    QString BarPath() const { return m_user.SettingsPath(QStringLiteral("FolderViewerToolBar")); }

private:
    TestUser m_user;
};
