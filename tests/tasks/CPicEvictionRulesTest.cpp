// What the eviction pass may move: an entry whose pixels another holder still shares stays (a
// write would free nothing), and an entry its owner marked reloadable is dropped, never written.
#include <QImage>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "CPicTestSupport.h"

using namespace CPicTest;

namespace {

using RulesHandle = std::unique_ptr<CPicture>;
RulesHandle RulesPlain(int w, int h, uint32_t seed = 1) { return std::make_unique<CPicture>(PatternPicture(w, h, seed)); }

class CPicEvictionRulesTest : public RegistryTest {
protected:
    // Two old 4,000,000-byte entries in the 8 MiB budget, then a small newcomer: the pass runs
    // and both old entries qualify; moving one of them ends it.
    void FillAndPass(RulesHandle& a, RulesHandle& b, const std::function<void()>& beforePass) {
        a = RulesPlain(1000, 1000, 1);
        b = RulesPlain(1000, 1000, 2);
        clock.Advance(6'000'000);
        beforePass();
        newcomer = RulesPlain(100, 100, 3);
    }
    RulesHandle newcomer;
};

// Each way of sharing keeps a's pixels alive outside the registry: the pass leaves a in memory,
// writes no file for it and moves b instead. Once the holder lets go, the next pass writes a.
TEST_F(CPicEvictionRulesTest, ASharedPictureIsNotWritten) {
    struct Case {
        const char* name;
        std::function<std::shared_ptr<void>(CPicture&)> hold;
    };
    const Case cases[] = {
        {"Picture() result held", [](CPicture& h) { return std::shared_ptr<void>(h.Picture(true)); }},
        {"drawing object held", [](CPicture& h) { return std::shared_ptr<void>(h.Graphics()); }},
        {"QImage sharing the pixels",
         [](CPicture& h) { return std::shared_ptr<void>(std::make_shared<QImage>(h.Picture(true)->Image())); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RulesHandle a, b;
        std::shared_ptr<void> holder;
        FillAndPass(a, b, [&] {
            holder = c.hold(*a);
            ASSERT_NE(holder, nullptr);
            clock.Advance(6'000'000);  // a's read above is old again
        });
        EXPECT_TRUE(a->IsOnMemory());
        EXPECT_TRUE(CPicMng::CacheFilePath(a->ID()).isEmpty()) << "never written";
        EXPECT_FALSE(b->IsOnMemory()) << "the pass moved what it could free";
        EXPECT_FALSE(CacheFiles().contains(QString::number(a->ID())));

        holder.reset();
        clock.Advance(6'000'000);

        const RulesHandle more = RulesPlain(1000, 1000, 4);
        CPicMng::CheckFreeMem();  // the pass at a registration does not count the newcomer yet
        EXPECT_FALSE(a->IsOnMemory());
        EXPECT_TRUE(CacheFiles().contains(QString::number(a->ID())));
        a.reset();
        b.reset();
        newcomer.reset();
    }
}

// A reloadable entry is dropped: no file, counted neither in memory nor on disk, and its
// Picture() answers nullptr as dropped (not as a failed read, nothing logged) until the owner
// replaces the handle. Unmarked again, an entry is written as any other.
TEST_F(CPicEvictionRulesTest, AReloadableEntryIsDroppedNotWritten) {
    RulesHandle a, b;
    FillAndPass(a, b, [&] {
        a->SetReloadable(true);
        EXPECT_TRUE(a->IsReloadable());
    });
    EXPECT_FALSE(a->IsOnMemory());
    EXPECT_TRUE(a->Dropped());
    EXPECT_TRUE(b->IsOnMemory()) << "dropping a was enough";
    EXPECT_TRUE(CPicMng::CacheFilePath(a->ID()).isEmpty());
    EXPECT_TRUE(CacheFiles().isEmpty());
    EXPECT_EQ(CPicMng::CountDropped(), 1);
    EXPECT_EQ(CPicMng::CountOnDisk(), 0);
    EXPECT_EQ(CPicMng::PictureSizeOnDiskByte(), 0);
    EXPECT_EQ(CPicMng::BytesWrittenToDisk(), 0);
    EXPECT_EQ(CPicMng::PictureSizeOnMemoryByte(), 4'040'000);
    EXPECT_EQ(CPicMng::PictureSizeNativeOnMemoryByte(), 4'040'000);

    EXPECT_EQ(a->Picture(true), nullptr);
    EXPECT_FALSE(a->ReadFailed());
    EXPECT_EQ(CountLines(syslog, QStringLiteral("読み込めません")), 0) << "a dropped picture is no failure";

    a.reset();
    b.reset();
    EXPECT_EQ(CPicMng::CountDropped(), 0);
    EXPECT_EQ(CPicMng::Count(), 1);

    // The mark taken off again: the entry is written like the rest.
    RulesHandle c = RulesPlain(1000, 1000, 5);
    c->SetReloadable(true);
    c->SetReloadable(false);
    clock.Advance(6'000'000);
    const RulesHandle d = RulesPlain(1000, 1000, 6);
    CPicMng::CheckFreeMem();
    EXPECT_FALSE(c->IsOnMemory());
    EXPECT_FALSE(c->Dropped());
    EXPECT_TRUE(CacheFiles().contains(QString::number(c->ID())));
    EXPECT_EQ(CPicMng::BytesWrittenToDisk(), 4'040'000) << "the old newcomer and c";
}

// Among released entries a reloadable one goes first, whatever the order of registration: its
// drop frees the memory without writing anything.
TEST_F(CPicEvictionRulesTest, AReleasedReloadableEntryGoesBeforeAReleasedOneToWrite) {
    RulesHandle a, b;
    FillAndPass(a, b, [&] {
        a->Release();
        b->Release();
        b->SetReloadable(true);
    });
    EXPECT_TRUE(b->Dropped());
    EXPECT_TRUE(a->IsOnMemory()) << "dropping b was enough";
    EXPECT_TRUE(CacheFiles().isEmpty());
    EXPECT_EQ(CPicMng::BytesWrittenToDisk(), 0);
}

// Dropping a shared reloadable picture would free nothing either: it stays.
TEST_F(CPicEvictionRulesTest, ASharedReloadableEntryStays) {
    RulesHandle a, b;
    PicturePtr held;
    FillAndPass(a, b, [&] {
        a->SetReloadable(true);
        held = a->Picture(true);
        clock.Advance(6'000'000);
    });
    EXPECT_TRUE(a->IsOnMemory());
    EXPECT_FALSE(a->Dropped());
    EXPECT_EQ(CPicMng::CountDropped(), 0);
    EXPECT_FALSE(b->IsOnMemory());
}

}  // namespace
