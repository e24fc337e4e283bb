// A real folder window's tool-bar script item: the click reaches the script service, and its
// "FolderViewer" script opens a second folder window. Offscreen in the suite; the
// screenshot run repeats it on Xvfb (QT_QPA_PLATFORM=xcb).
#include "ScriptingTestSupport.h"

#include "WinTabFolderViewFixture.h"
#include "commands/ScriptService.h"
#include "scripting/ScriptingServices.h"
#include "model/TavraFolder.h"
#include "style/FolderViewerToolBar.h"
#include "viewers/FolderViewerMng.h"
#include "support/ScopedReset.h"

namespace {

// Writes a script document to disk, emits the tool bar's ScriptSelected signal with it as a click
// would, then follows the result into FolderViewerMng and TavraScriptMng. The window and the
// sandbox come from the base fixture; the recorder is added here so that a message box raised by
// the script is kept for the check near the end.
class ToolBarFolderWindowTest : public WinTabFolderViewFixture {
protected:
    MessageRecorder messages;
};

TEST_F(ToolBarFolderWindowTest, AScriptItemOpensASecondFolderWindow) {
    ScopedReset<&TavraScriptMng::ResetForTesting> freshPrefs;
    // The service has to be current before the signal is emitted, because the tool bar reaches the
    // script through it.
    ScriptService::Scoped service(std::make_shared<ScriptingServices>());
    sandbox.MakeFolder(QStringLiteral("second"));
    // The two statements share one line, split at ";", since the script is stored as a single
    // bracketed value.
    const QByteArray script = "Viewer_OpenNewViewer \"" + sandbox.Path(QStringLiteral("second")).toUtf8() +
                              "\";TS_SetPref \"count\", Str(Viewer_Count)";
    const FolderItem document = sandbox.MakeFile(
        QStringLiteral("tool/Open.ppref"),
        "!Format=[PlanePrefs]\n!DocumentName=[Class:ToolBarScript]\n!DocumentVersion=[100]\n%\nInitalContext=[FolderViewer]\nScript=[" + script + "]\n");
    // The old count doubles as the index of the new viewer: with 1 window open before, the second
    // is found at index 1.
    const int before = FolderViewerMng::ViewerMng_CountViewer();
    ASSERT_NE(window->MToolbar(), nullptr);
    emit window->MToolbar()->ScriptSelected(document);
    ASSERT_EQ(FolderViewerMng::ViewerMng_CountViewer(), before + 1);
    const auto opened = FolderViewerMng::ViewerMng_GetViewerAtIndex(before);
    EXPECT_EQ(opened->Folder()->GetFolderItem().NativePath(), sandbox.Path(QStringLiteral("second")));
    EXPECT_NE(qobject_cast<WinTabFolderView*>(opened->ViewerWindow()), nullptr) << "a real folder window";
    // The script stored the count after opening the folder, so this value also shows that its
    // second statement ran, and ran after the first.
    EXPECT_EQ(TavraScriptMng::GetPref(QStringLiteral("count")).StringValue(), QString::number(before + 1));
    EXPECT_TRUE(messages.Requests().empty());
    opened->Close();
}

}  // namespace
