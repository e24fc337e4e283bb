// The application stand-in: what it does until the shell registers the real application.
#include <gtest/gtest.h>

#include "ErrorTestSupport.h"
#include "foundation/AppBase.h"
#include "foundation/LogMng.h"
#include "foundation/WinTavraLog.h"

namespace {

TEST(AppBaseTest, RefreshAllOfTheStandInOnlyLogs) {
    ResetLog();
    LogMng::SetLogMng_ShouldShowLog(true);
    App()->RefreshAll();
    LogMng::FlushPending();
    WinTavraLog* window = LogMng::CurrentWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->RowCount(), 1);
    EXPECT_EQ(window->CellText(0, 1), QStringLiteral("TavraApp"));
    EXPECT_EQ(window->CellText(0, 2), QStringLiteral("アプリケーションを強制的に再描画します"));
    ResetLog();
}

TEST(AppBaseTest, OpenDocumentOfTheStandInOnlyLogsThePath) {
    ResetLog();
    LogMng::SetLogMng_ShouldShowLog(true);
    App()->OpenDocument(FolderItem(QStringLiteral("/tmp/some folder/a.pickup")));
    LogMng::FlushPending();
    WinTavraLog* window = LogMng::CurrentWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->RowCount(), 1);
    EXPECT_EQ(window->CellText(0, 1), QStringLiteral("TavraApp"));
    EXPECT_EQ(window->CellText(0, 2), QStringLiteral("OpenDocument:/tmp/some folder/a.pickup"));
    ResetLog();
}

}  // namespace
