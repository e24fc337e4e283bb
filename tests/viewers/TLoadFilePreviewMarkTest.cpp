// The thumbnail task marks an item's cell only when it gave the item another preview: a task on
// an item whose preview was made before and still fits leaves the cell picture as it is (without
// asking the item again), and a type icon is no preview.
#include <QColor>
#include <QFile>
#include <QImage>

#include <algorithm>
#include <thread>

#include "framework/Picture.h"
#include "model/TavraFile.h"
#include "model/TavraFileView.h"
#include "support/Sandbox.h"
#include "framework/Variant.h"
#include "viewers/TLoadFilePreview.h"

#include <gtest/gtest.h>

namespace {

void MarkTestRunOnWorker(const std::shared_ptr<TLoadFilePreview>& task) {
    std::thread worker([task] { task->Run(Variant()); });
    worker.join();
}

TEST(TLoadFilePreviewMarkTest, MarksTheCellOnlyWhenThePreviewIsNew) {
    Sandbox box;
    QImage image(120, 80, QImage::Format_RGB32);
    image.fill(QColor(30, 140, 200));
    ASSERT_TRUE(image.save(box.Path(QStringLiteral("p.png")), "PNG"));
    const TavraFilePtr file = TavraFile::New(box.Item(QStringLiteral("p.png")));
    file->FileView()->ImgSize = 64;

    struct Step {
        const char* name;
        int32_t cellSize;
        bool marked;
        bool samePreview;
    };
    const Step steps[] = {
        {"first load", 64, true, false},
        {"again, the preview still fits", 64, false, true},
        {"the cell grew", 96, true, false},
        {"again at the new size", 96, false, true},
    };
    PicturePtr previous;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        file->FileView()->ImgSize = step.cellSize;
        file->FileView()->HasChanged.store(false);
        MarkTestRunOnWorker(std::make_shared<TLoadFilePreview>(file, nullptr));
        const PicturePtr preview = file->LoadedPreview();
        ASSERT_TRUE(preview);
        EXPECT_EQ(file->FileView()->HasChanged.load(), step.marked);
        EXPECT_EQ(preview == previous, step.samePreview);
        previous = preview;
    }
}

// A file the thumbnailer cannot read gets its type icon back, which its cell shows already: no
// pass of the updater marks it, so scrolling past such files rebuilds none of their cells. A file
// gone since its cell was built is marked, to show the not-found picture.
TEST(TLoadFilePreviewMarkTest, AnIconIsNoNewPreview) {
    Sandbox box;
    box.MakeFile(QStringLiteral("notes.dat"), "not a picture");
    box.MakeFile(QStringLiteral("gone.png"), "x");
    const TavraFilePtr plain = TavraFile::New(box.Item(QStringLiteral("notes.dat")));
    const TavraFilePtr gone = TavraFile::New(box.Item(QStringLiteral("gone.png")));
    ASSERT_TRUE(QFile::remove(box.Path(QStringLiteral("gone.png"))));
    struct Case {
        const char* name;
        TavraFilePtr file;
        bool marked;
    };
    const Case cases[] = {{"unreadable file", plain, false}, {"file gone", gone, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.file->FileView()->ImgSize = 64;
        for (int pass = 0; pass < 2; ++pass) {
            c.file->FileView()->HasChanged.store(false);
            MarkTestRunOnWorker(std::make_shared<TLoadFilePreview>(c.file, nullptr));
            EXPECT_FALSE(c.file->IsPreviewLoaded()) << pass;
            EXPECT_EQ(c.file->FileView()->HasChanged.load(), c.marked) << pass;
        }
    }
}

// An item that counts how often it was asked for its preview.
class CountingPreviewFile : public TavraFile {
public:
    using TavraFile::TavraFile;
    PicturePtr Preview(bool refit) override {
        ++asked;
        return TavraFile::Preview(refit);
    }
    using TavraFile::Preview;
    int asked = 0;
};

// A preview that fits its cell answers the task as it stands, without asking the item (which
// would look at the file again); one that does not fit, or none, is asked for.
TEST(TLoadFilePreviewMarkTest, AFittingPreviewIsNotAskedForAgain) {
    Sandbox box;
    QImage image(90, 60, QImage::Format_RGB32);
    image.fill(QColor(200, 40, 90));
    ASSERT_TRUE(image.save(box.Path(QStringLiteral("p.png")), "PNG"));
    const auto file = std::make_shared<CountingPreviewFile>(box.Item(QStringLiteral("p.png")));
    struct Step {
        const char* name;
        int32_t cellSize;
        int asked;  // in all, after the step
        bool marked;
    };
    const Step steps[] = {
        {"none yet", 48, 1, true},
        {"fits", 48, 1, false},
        {"fits again", 48, 1, false},
        {"the cell shrank", 32, 2, true},
        {"fits at the new size", 32, 2, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        file->FileView()->ImgSize = step.cellSize;
        file->FileView()->HasChanged.store(false);
        MarkTestRunOnWorker(std::make_shared<TLoadFilePreview>(file, nullptr));
        EXPECT_EQ(file->asked, step.asked);
        EXPECT_EQ(file->FileView()->HasChanged.load(), step.marked);
        const PicturePtr preview = file->LoadedPreview();
        ASSERT_TRUE(preview);
        EXPECT_EQ(std::max(preview->Width(), preview->Height()), step.cellSize);
    }
}

}  // namespace
