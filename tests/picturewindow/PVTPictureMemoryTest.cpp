// Picture memory of opened pictures under a tight budget: the unedited picture of a file is
// dropped and read again, never written to the disk cache, and nothing else keeps its pixels;
// edited states are written; a picture something still holds is left in memory. And the stack's
// side of the reloadable mark.
#include <QColor>
#include <QDir>

#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "framework/Clock.h"
#include "picturewindow/PVTItem.h"
#include "picturewindow/PVTPref.h"
#include "picturewindow/StackablePicture.h"
#include "support/Sandbox.h"
#include "tasks/CPicMng.h"
#include "tasks/CPicture.h"
#include "picturewindow/PVTTestFiles.h"
#include "support/ScopedReset.h"

namespace {

constexpr int kSide = 1000;  // 4,000,000 bytes a state: two fill the 8 MiB budget

class PVTPictureMemoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        CPicMng::InitCPicMngAt(box.Root());
        CPicMng::SetMaxMemSizeByte(CPicMng::kLeastMaxMemSize);
    }
    void TearDown() override {
        CPicMng::InitCPicMngAt(FolderItem());
    }
    bool Written(int32_t id) const {
        return QDir(CPicMng::CashFolder().NativePath()).exists(QString::number(id));
    }
    // Old entries, then a newcomer: the eviction pass runs (at the registration and once more
    // counting the newcomer) with everything else qualifying.
    std::unique_ptr<CPicture> Pressure() {
        clock.Advance(6'000'000);
        auto newcomer = std::make_unique<CPicture>(MakePicture(kSide, kSide, QColor(1, 2, 3)));
        CPicMng::CheckFreeMem();
        return newcomer;
    }
    // Picture() as a worker of the item asks for it (the main thread never decodes).
    static PicturePtr PictureOffMainThread(const PVTItemPtr& item) {
        PicturePtr picture;
        std::thread worker([item, &picture] { picture = item->Picture(); });
        worker.join();
        return picture;
    }

    Sandbox box;
    ScopedFakeClock clock{900'000'000'000};
    ScopedReset<&PVTPref::ResetPVTPref> freshPrefs;
};

// Two items of files, one unedited and one edited, both left; the pass under the tiny budget
// drops the unedited picture without a file and writes the edited states.
TEST_F(PVTPictureMemoryTest, UneditedPicturesAreDroppedEditedOnesWritten) {
    const auto plain = std::make_shared<PVTItem>(MakePictureFile(box, "plain.png", kSide, kSide, QColor(10, 200, 30)), nullptr);
    const auto edited = std::make_shared<PVTItem>(MakePictureFile(box, "edited.png", kSide, kSide), nullptr);
    ASSERT_TRUE(plain->PictureStack() && edited->PictureStack());
    const int32_t plainState = plain->PictureStack()->StateIDAt(0);

    edited->PictureStack()->Save();
    edited->PictureStack()->ChangePicture(MakePicture(kSide, kSide, QColor(0, 0, 250)));
    edited->SetIsEditted(true);
    const int32_t editedState = edited->PictureStack()->StateIDAt(1);
    edited->ReleaseImg();  // the tab is left: the edited history stays, marked released

    const auto pressure = Pressure();
    EXPECT_TRUE(Written(editedState)) << "the edited state is written to free its memory";
    EXPECT_FALSE(Written(plainState));
    EXPECT_TRUE(plain->PictureStack()->CurrentDropped()) << "the file's picture is dropped instead";
    EXPECT_GE(CPicMng::CountDropped(), 1);

    // Asked for again, the unedited picture comes from its file into a fresh stack; the edited
    // one reads back from the cache.
    EXPECT_EQ(plain->State(), PVTItem::LoadState::Full) << "the stack stays until the picture is asked for";
    const PicturePtr again = PictureOffMainThread(plain);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Image().pixelColor(5, 5), QColor(10, 200, 30));
    ASSERT_NE(plain->PictureStack(), nullptr);
    EXPECT_NE(plain->PictureStack()->StateIDAt(0), plainState);
    EXPECT_EQ(plain->PictureStack()->SlotCount(), 6) << "released by the drop, read again: a smaller stack";
    const PicturePtr back = edited->Picture();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Image().pixelColor(5, 5), QColor(0, 0, 250));
    EXPECT_EQ(CPicMng::CacheFilePath(plain->PictureStack()->StateIDAt(0)), QString());
}

// The full picture the source gave goes back to it when the tab is left, kept as a picture the
// registry counts; visited again it becomes the stack's, and once the view lets go the registry's
// drop under pressure frees its pixels: no other reference (the source's included) remains. Read
// again, it comes from the file.
TEST_F(PVTPictureMemoryTest, ADroppedUneditedPictureLeavesNoPixelsBehind) {
    const int64_t bytes = int64_t(kSide) * kSide * 4;
    const auto item = std::make_shared<PVTItem>(MakePictureFile(box, "plain.png", kSide, kSide, QColor(10, 200, 30)), nullptr);
    ASSERT_TRUE(item->PictureStack());
    item->ReleaseImg();
    EXPECT_EQ(CPicMng::PictureSizeOnMemoryByte(), 0) << "the constructor's picture is not the source's to keep";
    ASSERT_NE(PictureOffMainThread(item), nullptr);  // decoded by the source
    item->ReleaseImg();
    EXPECT_EQ(item->PictureStack(), nullptr);
    EXPECT_EQ(CPicMng::PictureSizeOnMemoryByte(), bytes) << "the kept picture counts in the budget";

    PicturePtr shown = PictureOffMainThread(item);
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(item->PictureStack(), nullptr);
    EXPECT_EQ(CPicMng::PictureSizeOnMemoryByte(), bytes) << "counted once, as the stack's state";
    const std::weak_ptr<Picture> pixels = shown;
    shown.reset();

    const auto pressure = Pressure();
    EXPECT_TRUE(item->PictureStack()->CurrentDropped());
    EXPECT_TRUE(pixels.expired()) << "a dropped state's picture is freed";
    EXPECT_EQ(CPicMng::BytesWrittenToDisk(), 0);

    const PicturePtr again = PictureOffMainThread(item);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Image().pixelColor(5, 5), QColor(10, 200, 30));
}

// A picture the item was given (not decoded by its source) is not kept when the tab is left: the
// next visit reads the file.
TEST_F(PVTPictureMemoryTest, APictureTheItemWasGivenIsNotKept) {
    const FolderItem file = MakePictureFile(box, "given.png", kSide, kSide, QColor(10, 200, 30));
    const auto item = std::make_shared<PVTItem>(file, MakePicture(kSide, kSide, QColor(200, 0, 0)));
    ASSERT_TRUE(item->PictureStack());
    item->ReleaseImg();
    EXPECT_EQ(CPicMng::PictureSizeOnMemoryByte(), 0);
    const PicturePtr again = PictureOffMainThread(item);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Image().pixelColor(5, 5), QColor(10, 200, 30)) << "read from the file";
}

// An edited state whose picture is still held (a view showing it) is not written: that would
// free nothing. Let go, it is written at the next pass.
TEST_F(PVTPictureMemoryTest, AHeldPictureIsNotWritten) {
    const auto item = std::make_shared<PVTItem>(MakePictureFile(box, "held.png", kSide, kSide), nullptr);
    ASSERT_TRUE(item->PictureStack());
    item->PictureStack()->Save();
    item->PictureStack()->ChangePicture(MakePicture(kSide, kSide, QColor(0, 120, 0)));
    item->SetIsEditted(true);
    const int32_t state = item->PictureStack()->StateIDAt(1);
    PicturePtr shown = item->Picture();
    item->ReleaseImg();

    auto pressure = Pressure();
    EXPECT_FALSE(Written(state));
    EXPECT_TRUE(item->PictureStack()->Picture() == shown) << "still the same picture in memory";

    shown.reset();
    pressure.reset();
    item->ReleaseImg();
    const auto more = Pressure();
    EXPECT_TRUE(Written(state));
}

// The mark is for the one state of an unedited picture: refused with other states or a key out,
// taken off by a key or a save, and a dropped state can be put back with the same picture while a
// chain holds the key.
TEST_F(PVTPictureMemoryTest, TheStackKeepsTheReloadableMarkToItsOnlyState) {
    const auto id = [](StackablePicture& s) { return s.StateIDAt(s.CurrentIndex()); };
    {
        StackablePicture stack(MakePicture(kSide, kSide, QColor(9, 9, 9)), 3);
        stack.MarkReloadable();
        const auto pressure = Pressure();
        EXPECT_TRUE(stack.CurrentDropped()) << "the only state, marked, is dropped";
        EXPECT_EQ(stack.Picture(), nullptr);
        EXPECT_FALSE(Written(id(stack)));

        // A chain takes the key after the drop: the state comes back in the same stack, unmarked.
        const int32_t key = stack.Lock();
        ASSERT_NE(key, 0);
        stack.RestoreDropped(MakePicture(kSide, kSide, QColor(9, 9, 9)));
        ASSERT_NE(stack.Picture(), nullptr);
        EXPECT_FALSE(stack.CurrentDropped());
        const auto more = Pressure();
        EXPECT_TRUE(stack.Picture() != nullptr);
        stack.UnLock(key);
    }

    // A key taken or a save made takes the mark off; with two states it is refused.
    for (const bool bySave : {false, true}) {
        SCOPED_TRACE(bySave);
        StackablePicture s(MakePicture(kSide, kSide, QColor(7, 7, 7)), 3);
        s.MarkReloadable();
        if (bySave) {
            s.Save();
            s.MarkReloadable();  // refused: two states
            s.Undo();
        } else {
            s.UnLock(s.Lock());
        }
        const int32_t first = s.StateIDAt(0);
        const auto p = Pressure();
        EXPECT_FALSE(s.CurrentDropped());
        EXPECT_TRUE(Written(first)) << "no longer reloadable: written like any state";
    }
}

}  // namespace
