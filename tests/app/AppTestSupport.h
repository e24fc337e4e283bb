#pragma once
// Shared by the application object's tests: an App made for the test and destroyed with it, the
// services it installed put back to their defaults afterwards, fakes of the services a test
// answers itself, and the debug log's rows (sender and message, oldest first) for the senders a
// test follows.
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <stdexcept>

#include "app/App.h"
#include "commands/FeedbackService.h"
#include "commands/ItemOpeningService.h"
#include "commands/PicEditMenuService.h"
#include "commands/PicEditStepFactory.h"
#include "commands/PictureWindowService.h"
#include "commands/RenamerService.h"
#include "feedback/FeedbackSite.h"
#include "feedback/VerCheckMng.h"
#include "foundation/LogMng.h"
#include "foundation/TavraSystemReport.h"
#include "foundation/WinTavraLog.h"
#include "framework/Exceptions.h"
#include "picedit/TPicEditRotate.h"
#include "commands/Menu.h"
#include "support/QuietServices.h"

// The log on while it lives; Rows answers "sender|message" for the senders asked for.
class AppLogRows {
public:
    AppLogRows() {
        m_was = LogMng::LogMng_ShouldShowLog();
        LogMng::SetLogMng_ShouldShowLog(true);
        LogMng::AddToLog(QStringLiteral("test"), QStringLiteral("start"));
        Clear();
    }
    ~AppLogRows() {
        Clear();
        LogMng::SetLogMng_ShouldShowLog(m_was);
    }
    AppLogRows(const AppLogRows&) = delete;
    AppLogRows& operator=(const AppLogRows&) = delete;

    void Clear() {
        LogMng::FlushPending();
        if (WinTavraLog* w = LogMng::CurrentWindow()) {
            w->ClearRows();
            w->hide();
        }
    }
    QStringList Rows(const std::set<QString>& senders) const {
        QStringList rows;
        LogMng::FlushPending();
        if (WinTavraLog* w = LogMng::CurrentWindow())
            for (int r = 0; r < w->RowCount(); ++r)
                if (senders.count(w->CellText(r, 1))) rows << w->CellText(r, 1) + QLatin1Char('|') + w->CellText(r, 2);
        return rows;
    }

private:
    bool m_was = false;
};

// The defaults of the services the application installs (or tests replace) back in place.
inline void ResetAppServices() {
    PictureWindowService::Install(nullptr);
    PicEditStepFactory::Install(nullptr);
    PicEditMenuService::Install(nullptr);
    ItemOpeningService::Install(nullptr);
    FeedbackService::Install(nullptr);
    RenamerService::Install(nullptr);
    TavraSystemReport::SetWindowFunction({});
    FeedbackSite::SetUrlOpener({});
    // The version check's start-up timer never fires within a test (it would ask the network).
    VerCheckMng::SetStartDelayMs(std::numeric_limits<int>::max());
}

// The picture windows' answer to a quit, as the test says (no window: no cancel).
struct FakePictureWindows : QuietPictureWindows {
    std::function<bool()> cancel;
    bool CancelCloseForQuit() override { return cancel ? cancel() : false; }
    // The pictures' own queues with pending work.
    std::vector<std::shared_ptr<TaskMng>> pending;
    std::vector<std::shared_ptr<TaskMng>> PendingWork() const override { return pending; }
};

// The first-run window and its start-up notice, as the test records them.
struct FakeFeedback : QuietFeedback {
    std::function<void(int32_t)> firstRun;
    std::function<void()> inited;
    void ShowFirstRun(int32_t stored) override {
        if (firstRun) firstRun(stored);
    }
    void FirstRunAppInited() override {
        if (inited) inited();
    }
};

// An App for the test, deaf to the Qt application's signals (the test raises the events); the
// services it installed, the app's registration and the menu bar go with it.
class ScopedApp {
public:
    ScopedApp() : app(App::Create(App::QtEvents::Ignore)) {
        VerCheckMng::SetStartDelayMs(std::numeric_limits<int>::max());
    }
    ~ScopedApp() {
        app.reset();
        ResetAppServices();
        // The bar goes with the test, not at the process's exit.
        Menu::ResetForTesting();
    }
    ScopedApp(const ScopedApp&) = delete;
    ScopedApp& operator=(const ScopedApp&) = delete;
    class App* operator->() const { return app.get(); }
    class App& operator*() const { return *app; }

    std::unique_ptr<class App> app;
};

// The program's module table with every step replaced by one that logs "start:", "save:",
// "quit:" or "final:" and the module's name (sender "test"); names, log rows and save ranks kept.
inline std::vector<AppModuleRow> RecordingTable(const std::vector<AppModuleRow>& table) {
    std::vector<AppModuleRow> rows = table;
    for (AppModuleRow& row : rows) {
        const QString name = row.Name;
        auto logger = [name](const char* what) {
            return [name, what] { LogMng::AddToLog(QStringLiteral("test"), QString::fromLatin1(what) + name); };
        };
        row.Start = logger("start:");
        row.Save = row.SaveRank >= 0 ? logger("save:") : std::function<void()>();
        row.Quit = row.Quit ? logger("quit:") : std::function<void()>();
        row.Finalise = row.Finalise ? logger("final:") : std::function<void()>();
    }
    return rows;
}

inline AppModuleRow* FindRow(std::vector<AppModuleRow>& rows, const QString& name) {
    for (AppModuleRow& row : rows)
        if (row.Name == name) return &row;
    ADD_FAILURE() << "no row " << name.toStdString();
    return nullptr;
}
