// Grabs of the feedback windows for a look by eye: build/screens/feedback_*.png. Each grab must
// be the window's size and show more than one colour.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QPlainTextEdit>

#include <set>

#include "FeedbackTestSupport.h"
#include "LoopbackHttpServer.h"
#include "feedback/AppVerChecker.h"
#include "feedback/FeedbackServices.h"
#include "feedback/WinAboutFirst.h"
#include "feedback/WinAboutTavra.h"
#include "feedback/WinAppErrReport.h"
#include "feedback/WinCommentReport.h"
#include "feedback/WinVerCheckChecking.h"
#include "feedback/WinVerCheckResp.h"

namespace {

// Checks are EXPECTs, so a grab that fails the size or colour check is still written for the eye
// to judge.
void SaveScreen(QWidget* window, const char* name) {
    QCoreApplication::processEvents();
    const QImage shot = window->grab().toImage();
    // The grab is in device pixels: at a ratio of 2, a 440 by 591 window must give 880 by 1182.
    EXPECT_EQ(shot.size(), window->size() * shot.devicePixelRatio()) << name;
    std::set<QRgb> colours;
    // Every seventh pixel in both directions is enough to tell a drawn window from a blank one; at
    // least three different colours must turn up among them.
    for (int y = 0; y < shot.height(); y += 7)
        for (int x = 0; x < shot.width(); x += 7) colours.insert(shot.pixel(x, y));
    EXPECT_GT(colours.size(), 2u) << name;
    // QImage::save makes no directories, so the folder has to exist first.
    QDir().mkpath(QStringLiteral(TAVRA_SCREENS_DIR));
    EXPECT_TRUE(shot.save(QStringLiteral(TAVRA_SCREENS_DIR "/feedback_") + QLatin1String(name) + QStringLiteral(".png")));
}

TEST(FeedbackScreens, EveryWindow) {
    FeedbackSandbox box;
    // The reply holds the server's own address, known only once the server is made. The handler
    // therefore reads it through this pointer, which must be set before the first request.
    LoopbackHttpServer* self = nullptr;
    LoopbackHttpServer server([&](const LoopbackRequest&) {
        return LoopbackResponse::Page(200, "!ver=0510\n!url=" + self->Base() +
                                               "/dl/tavra-5.1.0.tar.gz\n!msg:\nタヴラ 5.1.0 を公開しました。\n\n"
                                               "・スライドショーの切り替え効果を追加\n・大きなフォルダの表示を高速化\n!end\n");
    });
    self = &server;
    box.SetServer(server.Base());

    WinVerCheckChecking* checking = WinVerCheckChecking::Open();
    SaveScreen(checking, "WinVerCheckChecking");
    checking->close();

    const std::shared_ptr<AppVerChecker> checker = VerCheckMng::CheckNow(true, true);
    // The answer arrives through the event loop. The ASSERT also keeps the [0] below from indexing
    // an empty list.
    ASSERT_TRUE(FeedbackWaitFor([] { return !FeedbackOpenWindows<WinVerCheckResp>().empty(); }));
    SaveScreen(FeedbackOpenWindows<WinVerCheckResp>()[0], "WinVerCheckResp");
    FeedbackOpenWindows<WinVerCheckResp>()[0]->close();

    // Declared after box, so it is destroyed before the sandbox closes the remaining windows.
    WinAppErrReport report;
    report.SetReport(QStringLiteral("AppInfo:\rVersion      : 4.0.0\rLongVersion  : Tavra 4.0.0 for Linux\rOSVersion    : Linux\r\r"
                                    "ExcptionReport:\rNilObjectException\rStackTrace:\rWinPVT::Paint\rQWidget::event"));
    report.show();
    SaveScreen(&report, "WinAppErrReport_closed");
    report.CBSendReport()->setChecked(true);
    report.EFComment()->setPlainText(QStringLiteral("画像を回転した直後に発生しました。"));
    report.SetDetailVisible(true);
    SaveScreen(&report, "WinAppErrReport_open");
    report.close();

    WinCommentReport comment;
    comment.show();
    comment.EFComment()->setPlainText(QStringLiteral("いつも便利に使っています。"));
    SaveScreen(&comment, "WinCommentReport");
    comment.close();

    FeedbackServices services;
    services.ShowFirstRun(0);
    SaveScreen(WinAboutFirst::Existing(), "WinAboutFirst_first");
    WinAboutFirst::Existing()->close();
    // There is one splash at a time and closing only queues its deletion, so the old one must be
    // gone before ShowFirstRun(345) can make one with the upgrade text, "3.4.5 → 4.0.0".
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    services.ShowFirstRun(345);
    // Swaps the wait label, seen in the first splash grab, for the close button.
    services.FirstRunAppInited();
    SaveScreen(WinAboutFirst::Existing(), "WinAboutFirst_upgrade");
    WinAboutFirst::Existing()->close();

    services.ShowAbout();
    SaveScreen(WinAboutTavra::Existing(), "WinAboutTavra");
    WinAboutTavra::Existing()->close();
}

}  // namespace
