// The application object as the modules below the shell reach it: a registered object answers,
// and without one the plain object answers the version and does nothing for the rest.
#include <QCoreApplication>

#include <gtest/gtest.h>

#include "ErrorTestSupport.h"
#include "foundation/AppBase.h"
#include "foundation/LogMng.h"
#include "foundation/WinTavraLog.h"
#include "framework/FolderItem.h"

namespace {

// Overrides just the two calls under test; the inherited answers stay as they are.
class CountingApp : public AppBase {
public:
    void RefreshAll() override { ++refreshes; }
    void OpenDocument(const FolderItem& item) override { opened = item.AbsolutePath(); }
    int refreshes = 0;
    QString opened;
};

TEST(AppBaseTest, CallsReachTheRegisteredObjectAndThePlainOneDoesNothing) {
    CountingApp app;
    SetApp(&app);
    App()->RefreshAll();
    App()->OpenDocument(FolderItem(QStringLiteral("/tmp/some folder/a.pickup")));
    EXPECT_EQ(app.refreshes, 1);
    EXPECT_EQ(app.opened, QStringLiteral("/tmp/some folder/a.pickup"));
    SetApp(nullptr);
    // The local object is still alive here, so a forgotten pointer would compare equal to its
    // address.
    EXPECT_NE(App(), &app);

    ResetLog();
    // Showing is turned on so that a line logged by the plain object would become a row; the flush
    // below moves queued lines out before the count, and having no window at all counts as zero
    // rows.
    LogMng::SetLogMng_ShouldShowLog(true);
    App()->RefreshAll();
    App()->OpenDocument(FolderItem(QStringLiteral("/tmp/a.pickup")));
    LogMng::FlushPending();
    const WinTavraLog* window = LogMng::CurrentWindow();
    EXPECT_TRUE(!window || window->RowCount() == 0);
    EXPECT_EQ(app.refreshes, 1);
    ResetLog();
}

TEST(AppBaseTest, VersionNumOfTheRunningVersion) {
    // The version is process-wide, so it is put back at the end for later tests.
    const QString was = QCoreApplication::applicationVersion();
    QCoreApplication::setApplicationVersion(QStringLiteral("4.2.0"));
    // "4.2.0" gives 420 and "3.5.1" gives 351.
    EXPECT_EQ(App()->VersionNum(), 420);
    QCoreApplication::setApplicationVersion(QStringLiteral("3.5.1"));
    EXPECT_EQ(App()->VersionNum(), 351);
    QCoreApplication::setApplicationVersion(was);
}

}  // namespace
