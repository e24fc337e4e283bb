// The output services as the folder windows reach them: the export road from the dialog's answer
// to the converted files, and the gallery road from the save dialog to the opened site.
#include <QComboBox>
#include <QTest>

#include <gtest/gtest.h>

#include "framework/Hook.h"
#include "framework/SaveAsDialog.h"
#include "model/TavraFolderMng.h"
#include "output/ImgFormatExchanger.h"
#include "output/OutputServices.h"
#include "output/OutputTestSupport.h"
#include "output/TTavraFolderHTMLPage.h"
#include "output/WinExchangeFormat.h"
#include "support/MessageRecorder.h"
#include "support/Sandbox.h"
#include "support/ScopedAppBackGround.h"
#include "viewers/ViewersTestSupport.h"

namespace {
using outputtest::Encoded;
using outputtest::Solid;

// Both tests replace the dialogs with hooks that answer at once, call OutputServices, and then run
// the event loop until the background work shows in the sandbox or in box.OpenFolders(). In this
// first test the two halves are linked: the PNG files made by the export become pictures of the
// gallery built afterwards from the same folder. The HTML template folder is static state, so each
// test keeps the previous value and sets it back at its end.
TEST(OutputServicesTest, TheExportRunsOnlyAfterRunAndTheGalleryOnlyAtAChosenPlace) {
    ViewerSandbox box;
    ScopedRecordingWindows windows(ScopedRecordingWindows::Updaters::Quiet);
    MessageRecorder messages;
    ScopedAppBackGround background;
    OutputServices services;
    const FolderItem a = box.MakeFile(QStringLiteral("pics/a.jpg"), Encoded(Solid(30, 20, Qt::red), "JPEG"));
    const FolderItem b = box.MakeFile(QStringLiteral("pics/b.jpg"), Encoded(Solid(20, 30, Qt::blue), "JPEG"));

    // Cancelled: nothing is posted.
    ScopedHook<&ImgFormatExchanger::SetModalRunner> scopedRunner([](WinExchangeFormat& w) { w.PushButton4_Action(); });
    services.ExportPictures({a, b}, nullptr);
    // Something that must not happen gives no condition to wait for, so the event loop gets a
    // fixed 50 ms in which a wrongly posted export could show itself.
    QTest::qWait(50);
    EXPECT_FALSE(box.Item(QStringLiteral("pics/a.png")).Exists());
    // "PNG" and "実行": both files converted beside themselves by the shared background manager.
    ImgFormatExchanger::SetModalRunner([](WinExchangeFormat& w) {
        w.PopFormat()->setCurrentIndex(3);
        w.PushButton3_Action();
    });
    services.ExportPictures({a, b}, nullptr);
    // The gallery below relies on this wait too: without both PNG files, pics would hold fewer
    // than the four pictures it counts on.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return box.Item(QStringLiteral("pics/a.png")).Exists() && box.Item(QStringLiteral("pics/b.png")).Exists();
    }, 20000));

    const FolderItem previousTemplate =
        TTavraFolderHTMLPage::SetTemplateFolder(FolderItem(QStringLiteral(TAVRA_SOURCE_DIR "/resources/TavraLibrary/HTML")));
    QStringList suggested;
    // A default FolderItem stands for a cancelled dialog. The responder captures it by reference,
    // so assigning it later changes the next answer without setting a new hook.
    FolderItem answer;
    ScopedHook<&SaveAsDialog::SetResponder> scopedResponder([&](const SaveAsDialog::Request& request) {
        suggested << request.suggestedName;
        return answer;
    });
    const TavraFolderPtr folder = TavraFolderMng::NewTavraFolderForMainView(box.Item(QStringLiteral("pics")));
    services.CreateWebGallery(folder);  // cancelled
    answer = box.Item(QStringLiteral("web"));
    services.CreateWebGallery(folder);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !box.OpenFolders().empty(); }, 20000));
    // The name is recorded before the answer is returned, so the cancelled call counts as well:
    // two requests, one site.
    EXPECT_EQ(suggested, (QStringList{"website_pics", "website_pics"}));
    // One folder for two calls shows that the cancelled one opened nothing; the ASSERT also
    // protects the index below.
    ASSERT_EQ(box.OpenFolders().size(), 1u);
    EXPECT_EQ(box.OpenFolders()[0], box.Item(QStringLiteral("web")));
    // Pictures are numbered from 0, so the fourth is 3.jpg.
    EXPECT_TRUE(box.Item(QStringLiteral("web/gallery/img/3.jpg")).Exists());  // a.jpg a.png b.jpg b.png
    TTavraFolderHTMLPage::SetTemplateFolder(previousTemplate);
    EXPECT_TRUE(messages.Requests().empty());
}

TEST(OutputServicesTest, AnExistingSiteTheUserAgreedToReplaceGoesToTheTrashButNeverTheFolderItself) {
    ViewerSandbox box;
    ScopedRecordingWindows windows(ScopedRecordingWindows::Updaters::Quiet);
    MessageRecorder messages;
    ScopedAppBackGround background;
    OutputServices services;
    box.MakeFile(QStringLiteral("pics/a.jpg"), Encoded(Solid(30, 20, Qt::red), "JPEG"));
    // This file makes the target exist beforehand and marks the old content, so its absence later
    // proves the replacement.
    box.MakeFile(QStringLiteral("web/old.txt"), "the site before");
    const FolderItem previousTemplate =
        TTavraFolderHTMLPage::SetTemplateFolder(FolderItem(QStringLiteral(TAVRA_SOURCE_DIR "/resources/TavraLibrary/HTML")));
    FolderItem answer = box.Item(QStringLiteral("web"));
    ScopedHook<&SaveAsDialog::SetResponder> scopedResponder([&](const SaveAsDialog::Request&) { return answer; });
    const TavraFolderPtr folder = TavraFolderMng::NewTavraFolderForMainView(box.Item(QStringLiteral("pics")));

    services.CreateWebGallery(folder);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !box.OpenFolders().empty(); }, 20000));
    ASSERT_EQ(box.OpenFolders().size(), 1u);
    EXPECT_EQ(box.OpenFolders()[0], box.Item(QStringLiteral("web")));
    EXPECT_TRUE(box.Item(QStringLiteral("web/gallery/img/0.jpg")).Exists());
    EXPECT_FALSE(box.Item(QStringLiteral("web/old.txt")).Exists()) << "the old site was replaced";
    EXPECT_TRUE(messages.Requests().empty());

    // The folder being exported, or one holding it, is never replaced.
    for (const QString& place : {QStringLiteral("pics"), QString()}) {
        // Cleared in each round, so that the count of 1 belongs to this place alone.
        messages.asked.clear();
        answer = place.isEmpty() ? box.Root() : box.Item(place);
        services.CreateWebGallery(folder);
        // Checked without waiting: the refusal has to be reported before CreateWebGallery returns.
        EXPECT_EQ(messages.CountHolding(QStringLiteral("Webページを作成できません")), 1) << place.toStdString();
        EXPECT_TRUE(box.Item(QStringLiteral("pics/a.jpg")).Exists());
    }
    TTavraFolderHTMLPage::SetTemplateFolder(previousTemplate);
}

}  // namespace
