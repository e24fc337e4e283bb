// Two workers ask the same items for previews, sized previews and scaled images, and release
// them, while the main thread builds the items' cells, toggles their selection and polls them
// for changes. Meant for the ThreadSanitizer build (.ci/run); the checks here only make sure
// every side did its work and the items are still sound afterwards.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include <atomic>
#include <thread>
#include <vector>

#include "framework/Picture.h"
#include "model/TavraFile.h"
#include "model/TavraFileView.h"
#include "support/Sandbox.h"
#include "TestImages.h"

namespace {

TEST(TavraFileThreads, WorkersMakePicturesWhileMainThreadDrawsCells) {
    Sandbox box;
    std::vector<TavraFilePtr> items;
    for (int i = 0; i < 4; ++i) {
        const QColor colour = QColor::fromHsv(i * 80, 200, 220);
        items.push_back(TavraFile::New(
            box.MakeFile(QStringLiteral("photo%1.jpg").arg(i), Encoded(Solid(320 + i * 40, 240, colour), "JPEG"))));
    }
    items.push_back(TavraFile::New(box.MakeFile(QStringLiteral("wide.png"), Encoded(Solid(300, 120, Qt::red), "PNG"))));
    items.push_back(TavraFile::New(box.MakeFile(QStringLiteral("notes.txt"), QByteArray("words\n"))));
    items.push_back(TavraFile::New(box.MakeFolder(QStringLiteral("sub"))));
    for (const TavraFilePtr& item : items) item->FileView()->ImgSize = 64;

    constexpr int kRounds = 12;
    std::atomic<int> finished{0};
    std::atomic<int> previews{0};
    auto work = [&](int worker) {
        for (int round = 0; round < kRounds; ++round) {
            for (const TavraFilePtr& item : items) {
                if (item->Preview(true)) ++previews;
                item->Preview(48, 40, (round + worker) % 2 == 0);
                item->Img(64 + 16 * ((round + worker) % 2));
                item->MetaInfo(QStringLiteral("PixelWidth"));
                if ((round + worker) % 3 == 0) item->ReleasePreview();
            }
        }
        ++finished;
    };
    std::thread first(work, 0);
    std::thread second(work, 1);

    int mainRounds = 0;
    bool touched = false;
    do {
        for (const TavraFilePtr& item : items) {
            const std::shared_ptr<TavraFileView> cell = item->FileView();
            cell->ImgSize = mainRounds % 2 == 0 ? 64 : 80;
            EXPECT_TRUE(cell->GetImgView(*item, 96, 110));
            item->SetSelect(!item->IsSelected());
            item->Update();
        }
        if (!touched && mainRounds == 2) {
            // A newer modification time makes Update drop the caches under the workers' feet.
            box.SetModifiedNs(QStringLiteral("photo1.jpg"), items[1]->LastUpdateNs() + 5'000'000'000);
            touched = true;
        }
        ++mainRounds;
    } while (finished.load() < 2 || mainRounds < 3);
    first.join();
    second.join();

    EXPECT_GE(mainRounds, 3);
    EXPECT_EQ(previews.load(), 2 * kRounds * int(items.size()));
    for (const TavraFilePtr& item : items) {
        const PicturePtr preview = item->Preview(true);
        ASSERT_TRUE(preview);
        const PicturePtr cell = item->FileView()->GetImgView(*item, 96, 110);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->Width(), 96);
    }
}

}  // namespace
