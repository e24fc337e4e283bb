// The preferences window over the real version check: its advanced page shows and writes
// VerCheckMng's interval and last check date, and "今すぐ確認" runs a check with its checking
// window and its reported outcome against a loopback server.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include "app/AppPrefsVerCheck.h"
#include "feedback/FeedbackTestSupport.h"
#include "feedback/LoopbackHttpServer.h"
#include "feedback/WinVerCheckChecking.h"
#include "prefswindow/PrefsAdvancedPage.h"
#include "prefswindow/WinAppPref.h"

namespace {

constexpr double kPrefsCheckNow = 1'800'000'000;

TEST(AppPrefsVerCheck, TheAdvancedPageReachesTheVersionCheck) {
    FeedbackSandbox box;
    PrefsVerCheck::Scoped installed(std::make_shared<AppPrefsVerCheck>());
    VerCheckMng::SetClock([] { return kPrefsCheckNow; });
    int requests = 0;
    LoopbackHttpServer server([&](const LoopbackRequest&) {
        ++requests;
        return LoopbackResponse::Page(200, "!ver=0400\n!url=http://127.0.0.1/\n");
    });
    box.SetServer(server.Base());
    VerCheckMng::SetCheckIntervalDay(0);
    VerCheckMng::SetLastCheckDate(0.0);

    WinAppPref window;
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    PrefsAdvancedPage* page = window.AdvancedPage();
    EXPECT_FALSE(page->CBCheckUpdate()->isChecked());
    EXPECT_EQ(page->EFVerCheckInterval()->text(), QStringLiteral("0"));
    EXPECT_EQ(page->STLastVerCheck()->text(), QStringLiteral("最終確認日時："));
    EXPECT_EQ(VerCheckMng::CheckIntervalDay(), 0);
    page->CBCheckUpdate()->setChecked(true);
    page->EFVerCheckInterval()->setText(QStringLiteral("99999999999"));
    EXPECT_EQ(VerCheckMng::CheckIntervalDay(), 2147483647);
    page->EFVerCheckInterval()->setText(QStringLiteral("14"));
    EXPECT_EQ(VerCheckMng::CheckIntervalDay(), 14);

    bool checkingSeen = false;
    page->PushButton4()->click();
    EXPECT_TRUE(FeedbackWaitFor([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<WinVerCheckChecking*>(w) && w->isVisible()) checkingSeen = true;
        return !box.messages.asked.empty();
    }));
    EXPECT_EQ(requests, 1);
    EXPECT_TRUE(checkingSeen);
    ASSERT_EQ(box.messages.asked.size(), 1u);
    EXPECT_TRUE(box.messages.asked[0].message.contains(QStringLiteral("利用可能なアップデートはありません。")));
    EXPECT_EQ(*VerCheckMng::LastCheckDate(), kPrefsCheckNow);
    // The label keeps what it showed when the window was built; a new window shows the date.
    EXPECT_EQ(page->STLastVerCheck()->text(), QStringLiteral("最終確認日時："));
    WinAppPref later;
    later.setAttribute(Qt::WA_DeleteOnClose, false);
    EXPECT_EQ(later.AdvancedPage()->STLastVerCheck()->text(), PrefsAdvancedPage::LastCheckText(kPrefsCheckNow));
    EXPECT_NE(later.AdvancedPage()->STLastVerCheck()->text(), QStringLiteral("最終確認日時："));
    EXPECT_EQ(later.AdvancedPage()->EFVerCheckInterval()->text(), QStringLiteral("14"));
}

}  // namespace
