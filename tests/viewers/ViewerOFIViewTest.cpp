// The view type of the current page, the search page and the Quick Look toggle.
#include <memory>
#include <vector>

#include "viewers/ViewerOptionalFuncsInterface.h"
#include "commands/QuickLookService.h"
#include "support/RecordingServices.h"
#include "ViewersTestSupport.h"

namespace VOFI = ViewerOptionalFuncsInterface;

namespace {

// Each test starts with a viewer on a folder of six files, f001.txt to f006.txt, and with one page
// in its history.
class ViewerOFIViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = box.FolderOf(QStringLiteral("d"), 6);
        viewer = ViewerInterface::New();
        ASSERT_TRUE(viewer->Open(folder));
    }
    // The preview belongs to a service shared by all tests, so one left open would still be
    // showing in the next test.
    void TearDown() override { QuickLookService::Current()->Hide(); }

    ViewerSandbox box;
    ScopedRecordingWindows windows;
    TavraFolderPtr folder;
    ViewerInterfacePtr viewer;
};

// One change of view. Page indexes count from 0, while the focus and the selection count from 1.
struct ViewTypeCase {
    bool single;       // the page before
    int32_t firstIndex;
    int32_t focus;     // 0: no focused item
    QString request;
    bool changed;
    bool singleAfter;
    int32_t firstIndexAfter;
    std::vector<int32_t> selectedAfter;
};

// Going to a single picture sets the index to the focus less one: focus 3 gives 2, and no focus
// gives -1, whatever the index was. Coming back selects the item the page showed, so index 4
// selects item 5. A request for the view already shown answers false and changes nothing.
TEST_F(ViewerOFIViewTest, SetViewTypeTable) {
    const std::vector<ViewTypeCase> cases = {
        {false, 0, 3, QString(), false, false, 0, {3}},
        {false, 0, 3, QStringLiteral("grid"), false, false, 0, {3}},
        {false, 0, 3, QStringLiteral("single"), true, true, 2, {3}},
        {false, 0, 3, QStringLiteral("Single"), true, true, 2, {3}},
        {false, 5, 0, QStringLiteral("single"), true, true, -1, {}},
        {true, 4, 0, QString(), true, false, 4, {5}},
        {true, 4, 0, QStringLiteral("list"), true, false, 4, {5}},
        {true, 4, 2, QStringLiteral("single"), false, true, 4, {2}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const ViewTypeCase& c = cases[i];
        // All rows use the same folder, so the selection left by the row before is dropped first.
        folder->SelectNone();
        if (c.focus > 0) folder->SetSelect(c.focus, true);
        // The page is the viewer's own, so the values set here are what the call works on, and its
        // changes are read back through the same pointer.
        const ViewerStatusPtr page = viewer->Status()->GetStatus();
        page->SingleView = c.single;
        page->FirstIndex = c.firstIndex;
        EXPECT_EQ(VOFI::ViewerOFI_SetViewType(viewer, c.request), c.changed) << i;
        EXPECT_EQ(page->SingleView, c.singleAfter) << i;
        EXPECT_EQ(page->FirstIndex, c.firstIndexAfter) << i;
        EXPECT_EQ(folder->SelectionIndex(), c.selectedAfter) << i;
    }
    EXPECT_FALSE(VOFI::ViewerOFI_SetViewType(nullptr, QStringLiteral("single")));
}

TEST_F(ViewerOFIViewTest, SearchKeepsASearchPageAndPushesAPageOtherwise) {
    const ViewerStatusStackPtr tab = viewer->Status()->StatusTable()->CrStack();
    // Without a search service, no page is made and the folder stays.
    VOFI::ViewerOFI_Search(viewer, QStringLiteral("cat"));
    EXPECT_EQ(tab->Count(), 1);
    EXPECT_EQ(viewer->Folder(), folder);

    // From here on a search service is present, so the same search now pushes a page and opens the
    // search folder on it.
    RecordingServices services;
    VOFI::ViewerOFI_Search(viewer, QStringLiteral("cat"));
    EXPECT_EQ(tab->Count(), 2);
    const auto search = std::dynamic_pointer_cast<RecordingSearchFolder>(viewer->Folder());
    ASSERT_TRUE(search);
    EXPECT_EQ(search->keyword, QStringLiteral("cat"));
    EXPECT_EQ(search->searches, 1);

    // The page already shows a search, so its folder is used again with the new keyword. The text
    // must arrive unchanged, shell characters included.
    VOFI::ViewerOFI_Search(viewer, QStringLiteral("dog; rm -rf *"));
    EXPECT_EQ(tab->Count(), 2);
    EXPECT_EQ(viewer->Folder(), search);
    EXPECT_EQ(search->keyword, QStringLiteral("dog; rm -rf *"));
    EXPECT_EQ(search->searches, 2);

    // An empty keyword starts no search and leaves the last one in place.
    VOFI::ViewerOFI_Search(viewer, QString());
    EXPECT_EQ(search->keyword, QStringLiteral("dog; rm -rf *"));
    EXPECT_EQ(search->searches, 2);

    // From a plain folder again: a further page.
    viewer->Open(folder);
    VOFI::ViewerOFI_Search(viewer, QStringLiteral("bird"));
    // Two pages so far, a third from opening the plain folder and a fourth from the new search.
    EXPECT_EQ(tab->Count(), 4);
    EXPECT_NE(viewer->Folder(), search);
    VOFI::ViewerOFI_Search(nullptr, QStringLiteral("x"));
}

TEST_F(ViewerOFIViewTest, QuickLookTogglesAndANullViewerOnlyHides) {
    VOFI::ViewerOFI_QuickLook(viewer);  // nothing selected
    EXPECT_FALSE(QuickLookService::Current()->IsShown());
    VOFI::ViewerOFI_QuickLook(nullptr);
    EXPECT_FALSE(QuickLookService::Current()->IsShown());

    // Item 4 is selected before item 2, and the preview must show item 2, which is f002.txt.
    folder->SetSelect(4, true);
    folder->SetSelect(2, true);
    VOFI::ViewerOFI_QuickLook(viewer);
    ASSERT_TRUE(QuickLookService::Current()->IsShown());
    EXPECT_EQ(QuickLookService::Current()->ShownItem(), box.Item(QStringLiteral("d/f002.txt")));
    VOFI::ViewerOFI_QuickLook(viewer);
    EXPECT_FALSE(QuickLookService::Current()->IsShown());

    // Shown again first, so that the call with no viewer has something to hide.
    VOFI::ViewerOFI_QuickLook(viewer);
    ASSERT_TRUE(QuickLookService::Current()->IsShown());
    VOFI::ViewerOFI_QuickLook(nullptr);
    EXPECT_FALSE(QuickLookService::Current()->IsShown());
}

}  // namespace
