/*
 * Checks that icons shared through FileTypeIconPictures look exactly like icons made for each item
 * alone. Thumbnailer::Icon draws an image, from which OnWhite makes an opaque picture and Masked
 * one with a mask; both hand the same picture out again until Forget empties the table. The tests
 * reach that table directly and through the Icon and PlotIcon of TavraFile, and compare pixels
 * with references drawn here. The last test asks for the same pictures from several threads at
 * once.
 */
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <atomic>
#include <thread>
#include <vector>

#include "framework/Picture.h"
#include "model/FileTypeIconPictures.h"
#include "model/TavraFile.h"
#include "platform/Thumbnailer.h"
#include "support/ImageCompare.h"
#include "support/Sandbox.h"
#include "TavraFileTestSupport.h"
#include "TestImages.h"

namespace {

// The icon as items drew it for themselves before icons were shared: a white square, the
// thumbnailer's icon turned into a masked picture and drawn over it.
PicturePtr IconDrawnPerItem(const FolderItem& f, int size) {
    const PicturePtr square = Picture::New(size, size, 32);
    const PicturePtr icon = Picture::FromQImage(Thumbnailer::Icon(f, size));
    if (!square || !icon) return nullptr;
    // The whole icon is stretched to the square, so the result measures size by size even if the
    // thumbnailer's image does not.
    square->Graphics().DrawPicture(*icon, 0, 0, size, size, 0, 0, icon->Width(), icon->Height());
    return square;
}

// Formats without an alpha channel become fully opaque in the conversion, so such images answer
// false.
bool HasTransparentPixel(const QImage& image) {
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(argb.pixel(x, y)) < 255) return true;
    return false;
}

// `box` must stay the first member: members are initialised in declaration order and the items
// below are made in it. The two PNGs differ in shape and colour, so an icon they share cannot come
// from equal contents.
class FileTypeIconPicturesTest : public ::testing::Test {
protected:
    Sandbox box;
    FolderItem png = box.MakeFile(QStringLiteral("a.png"), Encoded(Solid(30, 20, QColor(200, 30, 30)), "PNG"));
    FolderItem png2 = box.MakeFile(QStringLiteral("b.png"), Encoded(Solid(20, 30, QColor(30, 200, 30)), "PNG"));
    FolderItem jpeg = box.MakeFile(QStringLiteral("c.jpg"), Encoded(Solid(40, 30, QColor(30, 90, 200)), "JPEG"));
    FolderItem text = box.MakeFile(QStringLiteral("notes.txt"), QByteArray("plain words\n"));
    FolderItem folder = box.MakeFolder(QStringLiteral("sub"));
};

TEST_F(FileTypeIconPicturesTest, SharedIconHasThePixelsEachItemDrewForItself) {
    for (const FolderItem& f : {png, jpeg, text, folder}) {
        for (const int size : {12, 16, 48, 64, 200}) {
            SCOPED_TRACE(f.Name().toStdString() + " at " + std::to_string(size));
            // Without transparency the two ways could not differ: make sure the icon has some.
            ASSERT_TRUE(HasTransparentPixel(Thumbnailer::Icon(f, size)));
            TavraFile item(f);
            item.IconSize = size;
            const PicturePtr shared = item.Icon();
            const PicturePtr own = IconDrawnPerItem(f, size);
            ASSERT_TRUE(shared && own);
            // The transparency has already been blended into the white, so no mask may be left
            // over.
            EXPECT_FALSE(shared->HasMask());
            EXPECT_EQ(FirstPixelDifference(own->Image(), shared->Image()), "");
        }
    }
}

TEST_F(FileTypeIconPicturesTest, PlotIconDrawsLikeTheMaskedPictureOverAnyBackgroundAndMask) {
    // A grey target with a half mask shows where the icon's transparency goes, in both planes.
    auto target = [] {
        const PicturePtr p = Picture::FromQImage(Solid(40, 40, QColor(90, 120, 150)));
        p->Mask(true)->Image().fill(uchar(200));
        return p;
    };
    for (const FolderItem& f : {png, text, folder}) {
        SCOPED_TRACE(f.Name().toStdString());
        const PicturePtr expected = target();
        const PicturePtr icon = Picture::FromQImage(Thumbnailer::Icon(f, 32));
        ASSERT_TRUE(icon);
        // The icon covers x 4 to 35 and y 6 to 37 of the 40 by 40 target, so the comparison also
        // takes in a border that must stay untouched.
        expected->Graphics().DrawPicture(*icon, 4, 6, 32, 32, 0, 0, 32, 32);
        // Each round uses a new item and a new target, so the second one draws with a picture the
        // table already had; both must come out alike.
        for (int round = 0; round < 2; ++round) {
            const PicturePtr actual = target();
            TavraFile item(f);
            ASSERT_TRUE(item.PlotIcon(actual->Graphics(), 4, 6, 32));
            EXPECT_EQ(FirstPixelDifference(expected->Image(), actual->Image()), "") << "round " << round;
            EXPECT_EQ(FirstPixelDifference(expected->Mask(false)->Image(), actual->Mask(false)->Image()), "")
                << "round " << round;
        }
    }
}

TEST_F(FileTypeIconPicturesTest, ItemsOfOneTypeAndSizeShareOnePicture) {
    ProbeFile first(png);
    ProbeFile second(png2);
    ProbeFile other(text);
    first.IconSize = second.IconSize = other.IconSize = 48;
    const PicturePtr a = first.Icon();
    const PicturePtr b = second.Icon();
    const PicturePtr c = other.Icon();
    ASSERT_TRUE(a && b && c);
    // These compare pointers, not pixels: one object must serve both PNG items.
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    // Each item still keeps it as its own icon; releasing one item's leaves the other's.
    EXPECT_EQ(first.CachedIcon(), a);
    EXPECT_EQ(second.CachedIcon(), a);
    first.ReleasePreview();
    EXPECT_FALSE(first.CachedIcon());
    EXPECT_EQ(second.CachedIcon(), a);
    EXPECT_EQ(first.Icon(), a);

    // A new IconSize must not be answered from the icon cached at 48, and must not resize that
    // picture either, since the first item still uses it.
    second.IconSize = 64;
    const PicturePtr larger = second.Icon();
    ASSERT_TRUE(larger);
    EXPECT_NE(larger, a);
    EXPECT_EQ(larger->Width(), 64);
    EXPECT_EQ(a->Width(), 48) << "the shared picture is never redrawn";

    // The table keys on the drawn icon: the same image gives the same pictures, whichever thread asks.
    const QImage drawn = Thumbnailer::Icon(png, 48);
    EXPECT_EQ(FileTypeIconPictures::OnWhite(drawn), a);
    const PicturePtr masked = FileTypeIconPictures::Masked(drawn);
    ASSERT_TRUE(masked);
    EXPECT_TRUE(masked->HasMask());
    EXPECT_EQ(FileTypeIconPictures::Masked(drawn), masked);
    // A null image gives a null picture, which callers have to check for.
    EXPECT_FALSE(FileTypeIconPictures::OnWhite(QImage()));
    EXPECT_FALSE(FileTypeIconPictures::Masked(QImage()));
}

TEST_F(FileTypeIconPicturesTest, ForgottenTableMakesEqualPicturesAgain) {
    const QImage drawn = Thumbnailer::Icon(jpeg, 32);
    const PicturePtr before = FileTypeIconPictures::OnWhite(drawn);
    ASSERT_TRUE(before);
    FileTypeIconPictures::Forget();
    const PicturePtr after = FileTypeIconPictures::OnWhite(drawn);
    ASSERT_TRUE(after);
    // `before` is still held here, so the new picture cannot have been given its address, and
    // unequal pointers prove that a second one was made. Forgetting also leaves pictures already
    // handed out readable.
    EXPECT_NE(after, before);
    EXPECT_EQ(FirstPixelDifference(before->Image(), after->Image()), "");
}

TEST_F(FileTypeIconPicturesTest, WorkersAndTheMainThreadGetTheSamePicturesAtOnce) {
    // Icons are drawn on the main thread; the pictures made from them are read everywhere.
    std::vector<QImage> drawn;
    for (const FolderItem& f : {png, text, folder})
        for (const int size : {16, 24, 40}) drawn.push_back(Thumbnailer::Icon(f, size));
    // Starts from an empty table so that the threads can miss the same entries together in the
    // first round.
    FileTypeIconPictures::Forget();
    constexpr int kWorkers = 4;
    // One row per thread, sized before any thread starts. Each thread appends to its own row
    // alone, so no lock is needed.
    std::vector<std::vector<PicturePtr>> seen(kWorkers + 1);
    std::atomic<int> ready{0};
    auto ask = [&](int who) {
        ++ready;
        while (ready.load() < kWorkers + 1) std::this_thread::yield();
        for (int round = 0; round < 20; ++round)
            for (const QImage& icon : drawn) {
                const PicturePtr plain = FileTypeIconPictures::OnWhite(icon);
                const PicturePtr masked = FileTypeIconPictures::Masked(icon);
                // The first round is the one where misses happen. It records 18 pictures for the 9
                // icons, the plain one of icon i at 2i and the masked one at 2i + 1; `settled` is
                // filled in the same order.
                if (round == 0) {
                    seen[size_t(who)].push_back(plain);
                    seen[size_t(who)].push_back(masked);
                }
                // Reading the shared pixels while others do.
                if (plain) (void)plain->Image().pixel(plain->Width() / 2, plain->Height() / 2);
            }
    };
    std::vector<std::thread> workers;
    for (int w = 1; w <= kWorkers; ++w) workers.emplace_back(ask, w);
    // The main thread is the fifth one the start barrier counts. Joining the workers before this
    // call would hang, as they spin until all five have arrived.
    ask(0);
    for (std::thread& t : workers) t.join();
    // Two threads missing at once both make one, but only the first stored is handed out after.
    std::vector<PicturePtr> settled;
    for (const QImage& icon : drawn) {
        settled.push_back(FileTypeIconPictures::OnWhite(icon));
        settled.push_back(FileTypeIconPictures::Masked(icon));
    }
    for (size_t i = 0; i < settled.size(); ++i) {
        ASSERT_TRUE(settled[i]);
        for (int who = 0; who <= kWorkers; ++who) {
            ASSERT_TRUE(seen[size_t(who)][i]);
            // Pixels are compared instead of pointers because a thread that lost the race in the
            // first round may hold a picture of its own.
            EXPECT_EQ(FirstPixelDifference(settled[i]->Image(), seen[size_t(who)][i]->Image()), "");
        }
    }
}

}  // namespace
