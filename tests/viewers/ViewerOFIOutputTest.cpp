// The commands that hand a viewer's selection or folder on: export, printing, the web gallery,
// the renamer, the Go window, the slide show, the default layout and the information window.
#include "settings/AppPref.h"
#include "support/LogRows.h"
#include "viewers/ViewerOptionalFuncsInterface.h"
#include "support/RecordingServices.h"
#include "ViewerOFIBatchSupport.h"

using namespace ofitest;
using namespace ViewerOptionalFuncsInterface;

namespace {

// The sandbox gives each test its own files, while recorders take the place of windows, messages,
// log and services. A service call arrives in services.calls as its name, a colon and the paths it
// was given, so one list comparison checks which calls were made, in what order and with what.
class ViewerOFIOutputTest : public ::testing::Test {
protected:
    ViewerXdgSandbox box;
    ScopedRecordingWindows windows;
    MessageRecorder messages;
    LogRows log;
    RecordingServices services;
};

// The default is stored only when the question is answered with OK. Without a viewer, or once its
// folder is gone, the question is not even asked.
TEST_F(ViewerOFIOutputTest, SetViewerAsDefaultAsksForAnExistingFolderOnly) {
    struct Case {
        const char* answer;
        bool stored;
    };
    for (const Case& c : {Case{"OK", true}, Case{"キャンセル", false}}) {
        SCOPED_TRACE(c.answer);
        // Each answer starts with no stored default; otherwise the one stored by the OK round
        // would still be there when the cancel round is checked.
        FolderViewerMng::ResetForTesting();
        box.MakeFolder(QStringLiteral("写真"));
        const ViewerInterfacePtr viewer = ViewerSelecting(box, QStringLiteral("写真"), {});
        messages.asked.clear();
        // The answer is given as the caption of a button, so it must match one of the two captions
        // checked below.
        messages.answer = QString::fromUtf8(c.answer);
        ViewerOFI_SetViewerAsDefault(viewer);
        ASSERT_EQ(messages.asked.size(), 1u);
        // The folder's name stands in the text, and the two sentences are parted by a carriage
        // return (13), not a line feed.
        EXPECT_EQ(messages.asked.front().message, QStringLiteral("現在のウインドウ（写真）の大きさや表示方法を標準に設定します。") +
                                                      QChar(13) + QStringLiteral("よろしいですか？"));
        EXPECT_EQ(messages.asked.front().buttons, QStringList({QStringLiteral("OK"), QStringLiteral("キャンセル")}));
        EXPECT_EQ(messages.asked.front().icon, 1);
        EXPECT_EQ(FolderViewerMng::DefaultViewerStates() != nullptr, c.stored);
        ViewerSandbox::CloseAll();
    }

    FolderViewerMng::ResetForTesting();
    box.MakeFolder(QStringLiteral("gone"));
    const ViewerInterfacePtr viewer = ViewerSelecting(box, QStringLiteral("gone"), {});
    // Removed after opening, so the viewer still refers to a folder that no longer exists. The
    // message list staying empty shows that both calls stop before the question.
    ASSERT_TRUE(QDir(box.Path(QStringLiteral("gone"))).removeRecursively());
    messages.asked.clear();
    ViewerOFI_SetViewerAsDefault(viewer);
    ViewerOFI_SetViewerAsDefault(nullptr);
    EXPECT_TRUE(messages.asked.empty());
    EXPECT_FALSE(FolderViewerMng::DefaultViewerStates());
}

TEST_F(ViewerOFIOutputTest, SlideShowStartsOnAnExistingFolderAndOnlyLogsOtherwise) {
    box.MakeFolder(QStringLiteral("show"));
    const ViewerInterfacePtr viewer = ViewerSelecting(box, QStringLiteral("show"), {});
    ViewerOFI_SlideShow(viewer);
    EXPECT_EQ(services.calls, QStringList({QStringLiteral("SlideShow:") + box.Path(QStringLiteral("show"))}));
    EXPECT_TRUE(log.Rows(QStringLiteral("ViewerOFI")).isEmpty());

    ASSERT_TRUE(QDir(box.Path(QStringLiteral("show"))).removeRecursively());
    // Rows and calls of the successful start are dropped, so that what follows belongs to the
    // failed one. That failure leaves one log row and shows no message.
    log.Clear();
    services.calls.clear();
    ViewerOFI_SlideShow(viewer);
    EXPECT_TRUE(services.calls.isEmpty());
    EXPECT_EQ(log.Rows(QStringLiteral("ViewerOFI")),
              QStringList({QStringLiteral("スライドショーを開始できませんでした。対象フォルダが不明です")}));
    EXPECT_TRUE(messages.asked.empty());
}

// Opening and closing both write the choice to the preferences, as the words True and False.
TEST_F(ViewerOFIOutputTest, InfoWindowChoiceIsStored) {
    ViewerOFI_Info_Open();
    EXPECT_EQ(AppPref::AppPref_GetPref(QStringLiteral("FInfoViewer:Visible")), QStringLiteral("True"));
    ViewerOFI_Info_Close();
    EXPECT_EQ(AppPref::AppPref_GetPref(QStringLiteral("FInfoViewer:Visible")), QStringLiteral("False"));
}

TEST_F(ViewerOFIOutputTest, GoFolderAsksTheGoWindowOfTheViewersWindow) {
    box.MakeFolder(QStringLiteral("here"));
    const FolderItem chosen = box.MakeFolder(QStringLiteral("there"));
    const ViewerInterfacePtr viewer = ViewerSelecting(box, QStringLiteral("here"), {});
    // A marker that the command would not pass itself. It tells a window asked with an empty text
    // from a window not asked at all, which is what the null viewer must give.
    QString askedText = QStringLiteral("<none>");
    QWidget* askedParent = nullptr;
    // The lambda refers to locals of this test, so the Go window may be asked only while the test
    // body runs.
    services.goWindow = [&](const QString& text, QWidget* parent) {
        askedText = text;
        askedParent = parent;
        return chosen;
    };
    EXPECT_EQ(ViewerOFI_GoFolder(viewer), chosen);
    EXPECT_EQ(askedText, QString());
    EXPECT_EQ(askedParent, viewer->ViewerWindow());
    askedText = QStringLiteral("<none>");
    EXPECT_TRUE(ViewerOFI_GoFolder(nullptr).IsNull());
    EXPECT_EQ(askedText, QStringLiteral("<none>"));
}

TEST_F(ViewerOFIOutputTest, CreateHTMLHandsTheFolderToTheWebExport) {
    box.MakeFolder(QStringLiteral("旅行"));
    const ViewerInterfacePtr viewer = ViewerSelecting(box, QStringLiteral("旅行"), {});
    // Gathers work posted during the calls. It stays empty because the command hands the folder
    // straight to the service.
    KeptPosts posts;
    ViewerOFI_CreateHTML(viewer);
    ViewerOFI_CreateHTML(nullptr);
    // Two calls but one row: the null viewer adds nothing.
    EXPECT_EQ(services.calls, QStringList({QStringLiteral("CreateWebGallery:") + box.Path(QStringLiteral("旅行"))}));
    EXPECT_TRUE(posts.tasks.empty()) << "the export posts its own work";
    EXPECT_TRUE(messages.asked.empty());
}

TEST_F(ViewerOFIOutputTest, ExportHandsTheExistingSelectedFilesToTheExportJob) {
    box.MakeFile(QStringLiteral("pics/a.jpg"), PictureBytes("JPEG"));
    box.MakeFile(QStringLiteral("pics/b.png"), PictureBytes("PNG"));
    box.MakeFile(QStringLiteral("pics/c.png"), PictureBytes("PNG"));
    const ViewerInterfacePtr viewer =
        ViewerSelecting(box, QStringLiteral("pics"), {QStringLiteral("a.jpg"), QStringLiteral("b.png"), QStringLiteral("c.png")});
    // Removed after it was selected, so the selection names three files of which two exist. The
    // job must get a.jpg and c.png, in that order.
    ASSERT_TRUE(box.Remove(QStringLiteral("pics/b.png")));
    ViewerOFI_ExportPicture(viewer);
    EXPECT_EQ(services.calls, QStringList({QStringLiteral("ExportPictures:") + box.Path(QStringLiteral("pics/a.jpg")) +
                                           QLatin1Char(',') + box.Path(QStringLiteral("pics/c.png"))}));
    EXPECT_EQ(services.exportParent, viewer->ViewerWindow()) << "the dialog is the window's";
    ViewerOFI_ExportPicture(ViewerSelecting(box, QStringLiteral("pics"), {}));
    ViewerOFI_ExportPicture(nullptr);
    EXPECT_EQ(services.calls.size(), 1) << "nothing selected, nothing exported";
}

// Five calls give four rows. Folder printing ignores the selection, and printing a selection does
// nothing when it is empty, but the renamer opens all the same, with no files after the colon.
TEST_F(ViewerOFIOutputTest, PrintingAndTheRenamerGetTheFolderOrTheSelection) {
    box.MakeFile(QStringLiteral("pics/a.jpg"), "a");
    box.MakeFile(QStringLiteral("pics/b.jpg"), "b");
    const ViewerInterfacePtr viewer = ViewerSelecting(box, QStringLiteral("pics"), {QStringLiteral("b.jpg")});
    // A second viewer on the same folder with nothing selected; the first one keeps its selection
    // of b.jpg, as the rows below show.
    const ViewerInterfacePtr unselected = ViewerSelecting(box, QStringLiteral("pics"), {});
    ViewerOFI_PrintTavraFolder(viewer);
    ViewerOFI_PrintSelection(viewer);
    ViewerOFI_PrintSelection(unselected);
    ViewerOFI_OpenRenamer(viewer);
    ViewerOFI_OpenRenamer(unselected);
    EXPECT_EQ(services.calls, QStringList({QStringLiteral("PrintTavraFolder:") + box.Path(QStringLiteral("pics")),
                                           QStringLiteral("PrintImgFiles:") + box.Path(QStringLiteral("pics/b.jpg")),
                                           QStringLiteral("OpenFileListWindow:") + box.Path(QStringLiteral("pics/b.jpg")),
                                           QStringLiteral("OpenFileListWindow:")}));
}

}  // namespace
