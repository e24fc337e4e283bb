// The contents updater keeps item pictures for the cells within one page of the range in view:
// items that scroll further away in the same folder give theirs up at the next rebuild.
#include <QColor>
#include <QImage>

#include <string>

#include "ViewerContentsUpdaterSupport.h"

#include "model/TavraFolder.h"

namespace {

class ViewerContentsUpdaterKeepTest : public ContentsUpdaterFixture {
protected:
    // "keep/p01.png" ... small pictures, so that each item gets a real preview.
    TavraFolderPtr PictureFolder(int count) {
        box.MakeFolder(QStringLiteral("keep"));
        for (int i = 1; i <= count; ++i) {
            QImage image(48, 32, QImage::Format_RGB32);
            image.fill(QColor(i * 8 % 255, 120, 60));
            EXPECT_TRUE(image.save(box.Path(QStringLiteral("keep/p%1.png").arg(i, 2, 10, QLatin1Char('0'))), "PNG"));
        }
        return TavraFolderMng::NewTavraFolderForMainView(box.Item(QStringLiteral("keep")));
    }
    // "1" for each item with a loaded preview, "0" for each without, by item number.
    std::string Loaded() const {
        std::string marks;
        const TavraFolderPtr folder = viewer->Folder();
        for (int32_t i = 1; i <= folder->Count(); ++i) marks += folder->GetContentsAtNum(i)->IsPreviewLoaded() ? '1' : '0';
        return marks;
    }
    void ShowRange(int start, int length) {
        window->viewRange = {start, length};
        updater->Fire();
        WaitForLoader();
    }
};

TEST_F(ViewerContentsUpdaterKeepTest, PicturesStayWithinOnePageOfTheRangeInView) {
    OpenOn(PictureFolder(25), 1, 5);
    Settle();
    ASSERT_EQ(Loaded(), "1111100000" "0000000000" "00000");
    struct Step {
        int start;
        const char* loaded;
    };
    const Step steps[] = {
        // One page on: the first page is within one page of the range, and stays.
        {6, "1111111111" "0000000000" "00000"},
        // Two pages further: 1 ... 10 lie more than a page before 16 ... 20.
        {16, "0000000000" "0000011111" "00000"},
        {21, "0000000000" "0000011111" "11111"},
        // Back to the start: the far end lets go, the start loads again.
        {1, "1111100000" "0000000000" "00000"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.start);
        ShowRange(step.start, 5);
        EXPECT_EQ(Loaded(), step.loaded);
    }
}

TEST_F(ViewerContentsUpdaterKeepTest, AnotherFolderIsLeftToTheHistory) {
    OpenOn(PictureFolder(12), 1, 4);
    Settle();
    const TavraFolderPtr first = viewer->Folder();
    ASSERT_TRUE(viewer->Open(box.FolderOf(QStringLiteral("other"), 3)));
    window->viewRange = {1, 3};
    updater->Fire();
    WaitForLoader();
    // The folder left keeps its pictures: releasing them is the history's keeper's decision.
    for (int32_t i = 1; i <= 4; ++i) EXPECT_TRUE(first->GetContentsAtNum(i)->IsPreviewLoaded()) << i;
}

}  // namespace
