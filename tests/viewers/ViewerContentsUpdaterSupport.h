#pragma once
// Shared by the contents updater tests: a viewer on a sandbox folder shown in a recording window,
// an updater of the test's own driven by calling Fire (no real timer), and waits for its
// thumbnail workers.
#include <QCoreApplication>

#include <memory>

#include "ViewersTestSupport.h"
#include "support/LogRows.h"
#include "tasks/FunctionTask.h"
#include "tasks/TaskMng.h"
#include "viewers/ViewerContentsUpdater.h"

class ContentsUpdaterFixture : public ::testing::Test {
public:
    static constexpr int kUpdaterWaitMs = 20000;

    ~ContentsUpdaterFixture() override {
        if (updater) WaitForLoader();
        updater.reset();
        if (viewer) viewer->Close();
    }

    // A viewer showing the folder in a window whose panel shows items start ... start + length - 1,
    // and an updater on it.
    void OpenOn(const TavraFolderPtr& folder, int start, int length) {
        viewer = ViewerInterface::New();
        ASSERT_TRUE(viewer->Open(folder));
        window = ScopedRecordingWindows::Of(viewer);
        ASSERT_TRUE(window);
        window->viewRange = {start, length};
        TakeOver();
    }
    // Replaces the window's own updater, whose real timer would fire whenever a test turns the
    // event loop, by one the test fires by hand.
    void TakeOver() {
        delete window->Updater();
        updater = std::make_unique<ViewerContentsUpdater>(viewer);
    }
    // Waits until no thumbnail task waits or runs.
    void WaitForLoader() {
        // A rebuild hands its batch to the workers at the next turn of the event loop.
        updater->PostPendingBatch();
        const std::shared_ptr<TaskMng> loader = updater->LoaderTM();
        if (!loader) return;
        ASSERT_TRUE(loader->WaitUntilThreadsEnded(kUpdaterWaitMs));
        ASSERT_FALSE(loader->IsRunning());
    }
    // Fires until the updater is idle again (rebuilt, loaded, ended): the state a change test
    // starts from.
    void Settle() {
        updater->Fire();
        WaitForLoader();
        updater->Fire();
        ASSERT_FALSE(updater->IsRunning());
        log.Clear();
    }
    QStringList VcuRows() const { return log.Rows(QStringLiteral("VCU")); }
    QStringList EndRows() const { return log.Rows(QStringLiteral("ViewerContentsUpdater")); }

    ViewerSandbox box;
    ScopedRecordingWindows windows;
    LogRows log;
    ViewerInterfacePtr viewer;
    RecordingViewerWindow* window = nullptr;
    std::unique_ptr<ViewerContentsUpdater> updater;
};
