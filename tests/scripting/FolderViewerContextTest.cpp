// The "FolderViewer" context over offscreen viewers in a sandbox: unbound answers, selection,
// rebinding, new folders under free names, the window-state archive and the trash.
#include "ScriptingTestSupport.h"

#include "ViewersTestSupport.h"
#include "model/TavraFolder.h"
#include "platform/WindowOrder.h"
#include "scripting/TSFolderViewerContext.h"
#include "model/TvFList.h"
#include "support/ScopedReset.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Fixture that runs scripts against real viewers on sandbox folders. Tests set up the viewers in
// C++, run a script, then compare its printed text, the viewer's selection or the disk.
class FolderViewerContextTest : public ScriptingTest {
protected:
    FolderViewerContextTest() { WindowOrder::Install(); }
    // A viewer on a folder of numbered files, its window in front.
    ViewerInterfacePtr ViewerOn(const QString& name, int files) {
        ViewerInterfacePtr viewer = ViewerInterface::New();
        // EXPECT and not ASSERT, because ASSERT can only be used in functions that return void.
        EXPECT_TRUE(viewer->Open(box.FolderOf(name, files)));
        viewer->Show();
        // Scripts that choose no viewer themselves are expected to act on this one, so it has to
        // be in front before they start.
        WindowOrder::BringToFront(viewer->ViewerWindow());
        return viewer;
    }
    static QStringList Selected(const ViewerInterfacePtr& viewer) {
        QStringList names;
        const TvFList selection = viewer->Selection();
        for (int32_t i = 0; i < selection.Count(); ++i) names << selection.GetFileAtIndex(i)->RecordedItem().Name();
        // Sorted, so the expected lists need not follow the order in which the files were
        // selected.
        names.sort();
        return names;
    }

    ViewerXdgSandbox box;
    ScopedRecordingWindows windows;
    ScopedReset<&WindowOrder::ResetForTesting> freshOrder;
};

TEST_F(FolderViewerContextTest, WithoutAViewerEveryFunctionAnswersNeutrally) {
    const QString source = Lines({"Dim n As String", "n = Func_CreateFolder(\"never\")", "Func_TrashSelection", "SelectAtNum 1, False", "HistoryBack",
                                  "SetArchive Archive",
                                  "Print n + Folder + \"|\" + Str(Count) + \"|\" + Str(HistoryEnableBack) + \"|\" + Str(HistoryEnablePrev) + \"|\" + Str(Viewer_Count) + \"|\" + Archive"});
    // The pieces in order: no new name and no folder, count 0, no way back or forward in the
    // history, no viewers and an empty archive. The calls before it must simply do nothing.
    EXPECT_EQ(RunScript(source, QStringLiteral("FolderViewer")), QStringLiteral("|0|False|False|0|"));
    EXPECT_TRUE(messages.Requests().empty());
}

TEST_F(FolderViewerContextTest, SelectAtNumReplacesTogglesOrClears) {
    const ViewerInterfacePtr viewer = ViewerOn(QStringLiteral("f"), 3);
    // With False the item becomes the sole selection, unless it is already selected: then the
    // whole selection stays, as in the third case. With True the item is toggled. 0 clears
    // everything, and 9 lies beyond the three files, so nothing changes.
    const struct {
        const char* script;
        QStringList before;
        QStringList after;
    } cases[] = {
        {"SelectAtNum 2, False", {}, {"f002.txt"}},
        {"SelectAtNum 2, False", {"f001.txt"}, {"f002.txt"}},
        {"SelectAtNum 2, False", {"f001.txt", "f002.txt"}, {"f001.txt", "f002.txt"}},
        {"SelectAtNum 0, False", {"f001.txt", "f003.txt"}, {}},
        {"SelectAtNum 3, True", {"f001.txt"}, {"f001.txt", "f003.txt"}},
        {"SelectAtNum 1, True", {"f001.txt", "f003.txt"}, {"f003.txt"}},
        {"SelectAtNum 9, True", {"f001.txt"}, {"f001.txt"}},
    };
    for (const auto& c : cases) {
        const TavraFolderPtr folder = viewer->Folder();
        // The viewer is shared by all cases, so what the previous one left selected is cleared
        // first.
        folder->SelectNone();
        for (int32_t n = 1; n <= folder->Count(); ++n)
            if (c.before.contains(folder->GetContentsAtNum(n)->RecordedItem().Name())) folder->SetSelect(n, true);
        RunScript(QString::fromLatin1(c.script), QStringLiteral("FolderViewer"));
        EXPECT_EQ(Selected(viewer), c.after) << c.script << " after " << c.before.join(',').toStdString();
    }
    EXPECT_EQ(RunScript(QStringLiteral("Print Str(Count) + Folder"), QStringLiteral("FolderViewer")),
              QStringLiteral("3") + box.Path(QStringLiteral("f")));
}

TEST_F(FolderViewerContextTest, SelectAtNumHasTheGridRepaintItsCells) {
    ScopedRecordingWindows windows(ScopedRecordingWindows::Updaters::Quiet);
    const ViewerInterfacePtr viewer = ViewerOn(QStringLiteral("g"), 3);
    RecordingViewerWindow* window = ScopedRecordingWindows::Of(viewer);
    ASSERT_NE(window, nullptr);
    // Each script really changes the selection left by the one before: item 2 alone, then 2 and 3,
    // then none.
    for (const char* script : {"SelectAtNum 2, False", "SelectAtNum 3, True", "SelectAtNum 0, False"}) {
        const int before = window->redraws;
        RunScript(QString::fromLatin1(script), QStringLiteral("FolderViewer"));
        // Only an increase is required, as the number of redraws per change is not fixed.
        EXPECT_GT(window->redraws, before) << script;
    }
}

TEST_F(FolderViewerContextTest, SelectingAnIndexOutsideTheListUnbindsTheContext) {
    ViewerOn(QStringLiteral("a"), 1);
    ViewerOn(QStringLiteral("b"), 2);
    // Index 0 gives folder a. -1 and Viewer_Count, here 2 and one past the end, both unbind: the
    // folder is then empty and the count 0. Viewer_Count still answers 2 while unbound, so the
    // last step can bind index 1, folder b.
    const QString source = Lines({"Dim r As String", "Viewer_SelectAtIndex 0", "r = Folder", "Viewer_SelectAtIndex -1",
                                  "r = r + \"|\" + Folder + Str(Count)", "Viewer_SelectAtIndex Viewer_Count", "r = r + \"|\" + Folder",
                                  "Viewer_SelectAtIndex Viewer_Count - 1", "Print r + \"|\" + Folder"});
    EXPECT_EQ(RunScript(source, QStringLiteral("FolderViewer")),
              box.Path(QStringLiteral("a")) + QStringLiteral("|0||") + box.Path(QStringLiteral("b")));
}

TEST_F(FolderViewerContextTest, NewFoldersTakeFreeNamesAndViewersOpenAndClose) {
    const ViewerInterfacePtr viewer = ViewerOn(QStringLiteral("work"), 1);
    box.MakeFolder(QStringLiteral("other"));
    // The second folder of the same name becomes "name_2". Opening a viewer raises the count to 2
    // but leaves the context on "work". Only selecting the last index moves it to the new viewer,
    // which Viewer_Close then closes, leaving 1.
    const QString source = Lines({"Dim r As String", "r = Func_CreateFolder(\"name\") + \",\" + Func_CreateFolder(\"name\")",
                                  QStringLiteral("Viewer_OpenNewViewer \"%1\"").arg(box.Path(QStringLiteral("other"))).toUtf8().constData(),
                                  "r = r + \",\" + Str(Viewer_Count) + \",\" + Folder", "Viewer_SelectAtIndex Viewer_Count - 1",
                                  "Viewer_Close", "Print r + \",\" + Str(Viewer_Count)"});
    EXPECT_EQ(RunScript(source, QStringLiteral("FolderViewer")),
              QStringLiteral("name,name_2,2,") + box.Path(QStringLiteral("work")) + QStringLiteral(",1"));
    // The script's answers are only names, so the folders themselves are looked up on disk.
    EXPECT_TRUE(QDir(box.Path(QStringLiteral("work/name"))).exists());
    EXPECT_TRUE(QDir(box.Path(QStringLiteral("work/name_2"))).exists());
}

TEST_F(FolderViewerContextTest, TheArchiveRoundTripsAndTheTrashTakesTheSelection) {
    const ViewerInterfacePtr viewer = ViewerOn(QStringLiteral("t"), 2);
    // The length test matters: two empty archives would compare as equal too and hide a failure to
    // produce any.
    const QString roundTrip = Lines({"Dim a As String", "a = Archive", "SetArchive a", "If StrComp(a, Archive) = 0 And Len(a) > 0 Then",
                                     "Print \"same\"", "End If"});
    EXPECT_EQ(RunScript(roundTrip, QStringLiteral("FolderViewer")), QStringLiteral("same"));
    // Bad archive text changes nothing and raises nothing.
    ZuScript::Outcome outcome;
    RunScript(QStringLiteral("SetArchive \"not an archive\""), QStringLiteral("FolderViewer"), {}, &outcome);
    EXPECT_EQ(outcome, ZuScript::Outcome::Normal);

    // Only item 1 is selected, so f002.txt must stay where it is.
    RunScript(Lines({"SelectAtNum 1, False", "Func_TrashSelection"}), QStringLiteral("FolderViewer"));
    EXPECT_FALSE(QFileInfo::exists(box.Path(QStringLiteral("t/f001.txt"))));
    EXPECT_TRUE(QFileInfo::exists(box.Path(QStringLiteral("t/f002.txt"))));
    // The files subfolder of the trash is where the freedesktop layout keeps the trashed items
    // themselves; here it lies under the sandbox's data folder.
    EXPECT_TRUE(QFileInfo::exists(box.Path(QStringLiteral("data/Trash/files/f001.txt"))));
    EXPECT_TRUE(messages.Requests().empty()) << "no question before the trash";
}

}  // namespace
