#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <memory>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "CPicTestSupport.h"
#include "settings/PrefsTestSupport.h"
#include "tasks/MPicMng.h"
#include "tasks/PictureMemoryMng.h"

using namespace CPicTest;

namespace {

const QString kPassLog = QStringLiteral("CPicMng|メモリが不足しています：不要な画像をディスクに書き出します");

using Handle = std::unique_ptr<CPicture>;
Handle Plain(int w, int h, uint32_t seed = 1) { return std::make_unique<CPicture>(PatternPicture(w, h, seed)); }

class CPicEvictionTest : public RegistryTest {};

// The budget's own example: 8 MiB, three 4,000,000-byte pictures in quick succession stay;
// a fourth six seconds later moves the first three and never itself.
TEST_F(CPicEvictionTest, EightMegabyteScenario) {
    PrefsTest::LogRows log;
    Handle a = Plain(1000, 1000, 1);
    Handle b = Plain(1000, 1000, 2);
    Handle c = Plain(1000, 1000, 3);
    EXPECT_TRUE(a->IsOnMemory() && b->IsOnMemory() && c->IsOnMemory()) << "all used within five seconds";
    EXPECT_EQ(CPicMng::CountOnDisk(), 0);
    EXPECT_EQ(log.Rows().count(kPassLog), 1) << "the third registration found the share above 0.9";

    clock.Advance(6'000'000);
    Handle d = Plain(1000, 1000, 4);
    EXPECT_FALSE(a->IsOnMemory());
    EXPECT_FALSE(b->IsOnMemory());
    EXPECT_FALSE(c->IsOnMemory());
    EXPECT_TRUE(d->IsOnMemory());
    EXPECT_EQ(CPicMng::Count(), 4);
    EXPECT_EQ(CPicMng::CountOnDisk(), 3);
    EXPECT_EQ(CPicMng::PictureSizeOnDiskByte(), 12'000'000);
    EXPECT_EQ(CPicMng::PictureSizeOnMemoryByte(), 4'000'000);
    EXPECT_EQ(CPicMng::PictureSizeNativeOnMemoryByte(), 4'000'000);
    EXPECT_EQ(CPicMng::GetCountNativeOnMemory(), 1);
    EXPECT_EQ(CacheFiles(), (QStringList{QString::number(a->ID()), QString::number(b->ID()), QString::number(c->ID())}));
}

// Least recently used first: with the oldest two gone the registered share is below 0.7 and
// the pass ends before the third.
TEST_F(CPicEvictionTest, LeastRecentlyUsedGoesFirst) {
    Handle a = Plain(1000, 1000, 1);
    clock.Advance(1'000'000);
    Handle b = Plain(1000, 1000, 2);
    clock.Advance(1'000'000);
    Handle c = Plain(1000, 1000, 3);
    clock.Advance(6'000'000);
    // Reading a makes it the most recently used: b and c go, a stays.
    ASSERT_NE(a->Picture(true), nullptr);
    Handle d = Plain(100, 100, 4);
    EXPECT_TRUE(a->IsOnMemory());
    EXPECT_FALSE(b->IsOnMemory());
    EXPECT_FALSE(c->IsOnMemory());
    EXPECT_TRUE(d->IsOnMemory());
}

// Released entries go before every unmarked entry, whatever their age, the larger first.
TEST_F(CPicEvictionTest, ReleasedPicturesFirstLargestFirst) {
    Handle a = Plain(1000, 1000, 1);  // 4,000,000
    Handle b = Plain(600, 600, 2);    // 1,440,000
    Handle c = Plain(800, 800, 3);    // 2,560,000
    b->Release();
    c->Release();
    clock.Advance(3'600'000'000);  // an hour: a is old too
    Handle d = Plain(100, 100, 4);
    // c alone brings the registered share to (8,040,000 - 2,560,000) / 8 MiB = 0.65.
    EXPECT_FALSE(c->IsOnMemory());
    EXPECT_TRUE(b->IsOnMemory());
    EXPECT_TRUE(a->IsOnMemory());
    EXPECT_TRUE(d->IsOnMemory());

    // A read clears the mark.
    ASSERT_NE(c->Picture(true), nullptr);
    EXPECT_TRUE(c->IsOnMemory());
}

// The start test measures all picture memory, the end test only registered pictures: with the
// budget filled by a managed picture outside the registry, the pass ends at the first entry that
// qualifies, here a released entry already on disk, and writes nothing.
TEST_F(CPicEvictionTest, PassEndsAtReleasedEntryAlreadyOnDisk) {
    const std::shared_ptr<MPicture> outside = MPicMng::NewMPicture(2000, 1000, 32);  // 8,000,000
    ASSERT_NE(outside, nullptr);
    Handle a = Plain(100, 100, 1);
    ASSERT_TRUE(a->ReleaseNow());
    a->Release();
    const QString file = CPicMng::CacheFilePath(a->ID());
    struct stat before{};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &before), 0);
    Handle b = Plain(100, 100, 2);
    Handle c = Plain(100, 100, 3);
    clock.Advance(10'000'000);
    Handle d = Plain(100, 100, 4);
    EXPECT_TRUE(b->IsOnMemory() && c->IsOnMemory() && d->IsOnMemory()) << "old, but the pass ended at a";
    struct stat after{};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "nothing rewritten";
    EXPECT_EQ(CPicMng::CountOnDisk(), 1);
}

// When the walk went through (the share never fell below 0.7) and the newest entry carries a
// release mark too, it is moved as well while the registered share is above 0.8.
TEST_F(CPicEvictionTest, LastEntryMovesOnlyWhenReleasedToo) {
    for (const bool lastReleased : {true, false}) {
        SCOPED_TRACE(lastReleased);
        Handle a = Plain(1400, 1300, 1);  // 7,280,000 bytes each: 0.87 of the budget
        Handle b = Plain(1400, 1300, 2);
        a->Release();
        b->Release();
        if (!lastReleased) {
            clock.Advance(1);
            ASSERT_NE(b->Picture(true), nullptr);  // clears b's mark: b is now the newest
        }
        CPicMng::CheckFreeMem();
        EXPECT_FALSE(a->IsOnMemory());
        EXPECT_EQ(b->IsOnMemory(), !lastReleased);
    }
}

}  // namespace
