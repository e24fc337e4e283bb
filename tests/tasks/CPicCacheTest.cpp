/*
 * Follows single pictures through the disk cache: a CPicture handle enters its picture in the
 * CPicMng registry, ReleaseNow moves it to a file of its own, Picture reads it back, and the file
 * goes when the handle does. All handles share the registry's counts and byte totals, so a move is
 * checked both on the handle and in those totals. Damaged files and failing writes run as
 * parameterised cases: a damaged file must read again once its bytes are restored, and a failed
 * write must leave the picture in memory. Those tests take the good bytes or the folder's path
 * first, because the damage destroys what they were taken from.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "CPicTestSupport.h"
#include "settings/PrefsTestSupport.h"
#include "tasks/CPicCacheFile.h"
#include "tasks/MPicMng.h"

using namespace CPicTest;

namespace {

// These two are searched for in the captured log and their lines counted, the first for a failed
// write to the disk cache, the second for a failed read. They must match the program's wording
// exactly: reword a message there alone and the counts here come to 0.
const QString kWriteFailed = QStringLiteral("ディスクキャッシュへの書き出しに失敗しました");
const QString kReadFailed = QStringLiteral("ディスクキャッシュから画像を読み込めません");

// Adds nothing to RegistryTest; it gives these tests their suite name and is the base of the two
// parameterised fixtures below.
class CPicCacheTest : public RegistryTest {};

// Totals are width by height by 4, here 123 * 45 * 4 = 22,140 bytes. The mask makes the file
// longer but is not part of these totals, so the file's length is compared with FileSize instead.
TEST_F(CPicCacheTest, PictureWithMaskGoesToDiskAndComesBackUnchanged) {
    const PicturePtr original = PatternPicture(123, 45, 9, true);
    const PicturePtr expected = original->Clone();
    auto handle = std::make_unique<CPicture>(original);
    ASSERT_TRUE(handle->Initted());
    EXPECT_EQ(handle->MemSize(), 123 * 45 * 4);
    EXPECT_EQ(CPicMng::GetCountNativeOnMemory(), 1);

    // The test still holds the original here, and ReleaseNow moves the entry all the same; only
    // the eviction pass passes over pictures that somebody else holds.
    ASSERT_TRUE(handle->ReleaseNow());
    EXPECT_FALSE(handle->IsOnMemory());
    EXPECT_EQ(handle->Width(), 123) << "answered without reloading";
    EXPECT_EQ(CPicMng::CountOnDisk(), 1);
    EXPECT_EQ(CPicMng::PictureSizeOnDiskByte(), 123 * 45 * 4);
    EXPECT_EQ(CPicMng::PictureSizeOnMemoryByte(), 0);
    EXPECT_EQ(CPicMng::GetCountNativeOnMemory(), 0);
    const QString file = CPicMng::CacheFilePath(handle->ID());
    EXPECT_EQ(QFileInfo(file).fileName(), QString::number(handle->ID()));
    EXPECT_EQ(QFileInfo(file).size(), CPicCacheFile::FileSize(123, 45, true));
    // The mask 0x7777 keeps the owner, user, group and other bits of Qt's permissions, so the
    // comparison also proves that group and others have no access. The user bits repeat the
    // owner's, since this process owns the file.
    EXPECT_EQ(QFileInfo(file).permissions() & 0x7777, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);

    const PicturePtr back = handle->Picture(true);
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(handle->ReadFailed());
    EXPECT_TRUE(SamePixels(*back, *expected));
    EXPECT_TRUE(handle->IsOnMemory());
    EXPECT_EQ(CPicMng::CountOnDisk(), 0);
    EXPECT_EQ(CPicMng::PictureSizeOnMemoryByte(), 123 * 45 * 4);
    EXPECT_EQ(CPicMng::GetCountNativeOnMemory(), 1);
    EXPECT_TRUE(QFileInfo::exists(file)) << "the file stays after a reload";
    // A reload leaves the picture unchanged, so its file still matches it. Asking for the drawing
    // object is enough to mark it changed, even though nothing is drawn here.
    EXPECT_FALSE(handle->IsChanged());
    ASSERT_NE(handle->Graphics(), nullptr);
    EXPECT_TRUE(handle->IsChanged());

    // The test's own pointers to the picture are still alive, yet the totals must fall to 0: they
    // follow the registry's entries, not the lifetime of the pictures.
    handle.reset();
    EXPECT_FALSE(QFileInfo::exists(file)) << "destroying the handle deletes its file";
    EXPECT_EQ(CPicMng::Count(), 0);
    EXPECT_EQ(CPicMng::PictureSizeOnMemoryByte(), 0);
    EXPECT_EQ(CPicMng::GetCountNativeOnMemory(), 0);
}

TEST_F(CPicCacheTest, ManagedPictureIsCountedOnceAndComesBackPlain) {
    // The managed total covers the whole process, so the test compares differences from this
    // starting value.
    const int64_t managed0 = MPicMng::TotalPictureMemorySize();
    auto handle = std::make_unique<CPicture>(3000, 2000, 24);
    ASSERT_TRUE(handle->Initted());
    EXPECT_EQ(handle->MemSize(), 24'000'000) << "4 bytes per pixel whatever the depth";
    EXPECT_EQ(CPicMng::PictureSizeNativeOnMemoryByte(), 0) << "counted by the managed total";
    // The managed total goes by the real depth: 3000 * 2000 * 3 = 18,000,000 bytes at 24 bits,
    // against the 24,000,000 that MemSize gives. The native total stays 0 so that the picture is
    // not counted in both.
    EXPECT_EQ(MPicMng::TotalPictureMemorySize() - managed0, 18'000'000);
    ASSERT_TRUE(handle->ReleaseNow());
    EXPECT_EQ(MPicMng::TotalPictureMemorySize(), managed0) << "the registry held the only reference";
    ASSERT_NE(handle->Picture(false), nullptr);
    EXPECT_EQ(CPicMng::PictureSizeNativeOnMemoryByte(), 24'000'000) << "the reader makes plain pictures";
    EXPECT_EQ(CPicMng::GetCountNativeOnMemory(), 1);
}

TEST_F(CPicCacheTest, ReleaseNowOnDiskWritesNothing) {
    auto handle = std::make_unique<CPicture>(PatternPicture(20, 20, 1));
    ASSERT_TRUE(handle->ReleaseNow());
    const QByteArray path = QFile::encodeName(CPicMng::CacheFilePath(handle->ID()));
    struct stat before{};
    ASSERT_EQ(::stat(path.constData(), &before), 0);
    // True means that the picture is on disk, not that something was written just now. A file
    // replaced by a new one would show another inode number; the size stays 20 * 20 * 4 = 1600,
    // counted once.
    EXPECT_TRUE(handle->ReleaseNow());
    struct stat after{};
    ASSERT_EQ(::stat(path.constData(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(CPicMng::CountOnDisk(), 1);
    EXPECT_EQ(CPicMng::PictureSizeOnDiskByte(), 1600);
}

TEST_F(CPicCacheTest, HandlesWithoutPictureDoNothing) {
    // A null picture, a zero width and a zero depth all give a handle without a registry entry:
    // its ID is -1 and it adds to no count. A null answer from Picture is no read failure here,
    // and Release and the destructor must cope with the missing entry.
    for (auto make : std::vector<std::function<std::unique_ptr<CPicture>()>>{
             [] { return std::make_unique<CPicture>(PicturePtr()); },
             [] { return std::make_unique<CPicture>(0, 10, 32); },
             [] { return std::make_unique<CPicture>(10, 10, 0); }}) {
        auto handle = make();
        EXPECT_FALSE(handle->Initted());
        EXPECT_EQ(handle->ID(), -1);
        EXPECT_EQ(handle->MemSize(), 0);
        EXPECT_EQ(handle->Picture(true), nullptr);
        EXPECT_FALSE(handle->ReadFailed());
        EXPECT_EQ(handle->Graphics(), nullptr);
        EXPECT_EQ(handle->Mask(), nullptr);
        EXPECT_FALSE(handle->IsOnMemory());
        EXPECT_FALSE(handle->ReleaseNow());
        handle->Release();
        handle.reset();
        EXPECT_EQ(CPicMng::Count(), 0);
        EXPECT_EQ(CPicMng::PictureSizeOnMemoryByte(), 0);
    }
}

TEST_F(CPicCacheTest, BudgetHasAFloorAndNoInt32Ceiling) {
    struct Case {
        int64_t set, expected;
    };
    // The floor is 8 MiB, 8 * 1024 * 1024 = 8,388,608, and it also catches negative values. One
    // byte above it is kept without rounding, and 6 GiB (6,442,450,944) shows that the value is
    // not cut to 32 bits.
    for (const Case c : {Case{1'000'000, 8'388'608}, Case{-5, 8'388'608}, Case{8'388'609, 8'388'609},
                         Case{209'715'200, 209'715'200}, Case{6'442'450'944, 6'442'450'944}}) {
        CPicMng::SetMaxMemSizeByte(c.set);
        EXPECT_EQ(CPicMng::GetMaxMemSizeByte(), c.expected) << c.set;
    }
}

// A cache file that is gone or damaged: Picture answers nullptr, the handle reports the
// failure, it is logged once, the entry stays on disk, and the next call tries again.
struct Damage {
    // Becomes the last part of the test's name, so it must be unique and made of letters, digits
    // or underscores.
    const char* name;
    std::function<void(const QString& path)> apply;
};

class CPicCorruptTest : public CPicCacheTest, public ::testing::WithParamInterface<Damage> {};

// Reads the whole file, lets the change edit the bytes in place and writes them back under the
// same path, so a case only has to state its edit.
void Rewrite(const QString& path, const std::function<void(QByteArray&)>& change) {
    QByteArray bytes = PrefsTest::ReadBytes(path);
    change(bytes);
    PrefsTest::WriteBytes(path, bytes);
}

TEST_P(CPicCorruptTest, DamagedFileReportsFailureAndIsTriedAgain) {
    const PicturePtr expected = PatternPicture(64, 32, 5, true)->Clone();
    auto handle = std::make_unique<CPicture>(PatternPicture(64, 32, 5, true));
    ASSERT_TRUE(handle->ReleaseNow());
    const QString path = CPicMng::CacheFilePath(handle->ID());
    // Taken before the damage, as some cases leave nothing to restore from.
    const QByteArray good = PrefsTest::ReadBytes(path);
    GetParam().apply(path);

    EXPECT_EQ(handle->Picture(true), nullptr);
    EXPECT_TRUE(handle->ReadFailed());
    // The second call fails too but adds no log line; the failure also leaves the entry counted as
    // on disk with its 64 * 32 * 4 = 8192 bytes.
    EXPECT_EQ(handle->Picture(false), nullptr);
    EXPECT_EQ(CountLines(syslog, kReadFailed), 1) << "logged once, not at every paint";
    EXPECT_FALSE(handle->IsOnMemory());
    EXPECT_EQ(CPicMng::CountOnDisk(), 1);
    EXPECT_EQ(CPicMng::PictureSizeOnDiskByte(), 64 * 32 * 4);

    // The damage may have left a file, a link or a folder under this name, so both removals are
    // tried and the one that does not fit simply fails. A link has to go first, or the write below
    // would go through it to the other file.
    QFile::remove(path);
    QDir().rmdir(path);
    PrefsTest::WriteBytes(path, good);
    const PicturePtr back = handle->Picture(true);
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(handle->ReadFailed());
    EXPECT_TRUE(SamePixels(*back, *expected));
    EXPECT_EQ(CPicMng::CountOnDisk(), 0);
}

// The cases differ in what can reveal them. Deleted, Empty, HeaderOnly, Truncated and Longer
// change the length or remove the file; the two flips keep the length, so only a check of the
// contents finds them. OtherWidth turns 64 by 32 into 32 by 64: the pixel count stays 2048, so the
// size must be compared with the entry's own.
INSTANTIATE_TEST_SUITE_P(
    Files, CPicCorruptTest,
    ::testing::Values(
        Damage{"Deleted", [](const QString& p) { QFile::remove(p); }},
        Damage{"Empty", [](const QString& p) { Rewrite(p, [](QByteArray& b) { b.clear(); }); }},
        Damage{"HeaderOnly", [](const QString& p) { Rewrite(p, [](QByteArray& b) { b.truncate(48); }); }},
        Damage{"Truncated", [](const QString& p) { Rewrite(p, [](QByteArray& b) { b.chop(1); }); }},
        Damage{"Longer", [](const QString& p) { Rewrite(p, [](QByteArray& b) { b.append('x'); }); }},
        Damage{"PixelFlipped", [](const QString& p) { Rewrite(p, [](QByteArray& b) { b[48 + 101] ^= 0x10; }); }},
        Damage{"MaskFlipped", [](const QString& p) { Rewrite(p, [](QByteArray& b) { b[b.size() - 1] ^= 0x01; }); }},
        Damage{"WrongMagic", [](const QString& p) { Rewrite(p, [](QByteArray& b) { b[0] = 'X'; }); }},
        Damage{"OtherWidth", [](const QString& p) { Rewrite(p, [](QByteArray& b) { b[16] = 32; b[20] = 64; }); }},
        Damage{"UnknownFlags", [](const QString& p) { Rewrite(p, [](QByteArray& b) { b[24] = 3; }); }},
        Damage{"Symlink",
               [](const QString& p) {
                   // The link leads to the intact bytes, so reading through it would succeed; the
                   // test demands that a link in the file's place is refused.
                   QFile::rename(p, p + QStringLiteral(".elsewhere"));
                   QFile::link(p + QStringLiteral(".elsewhere"), p);
               }},
        Damage{"Folder",
               [](const QString& p) {
                   QFile::remove(p);
                   QDir().mkdir(p);
               }}),
    [](const ::testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

// A write that fails keeps the picture in memory with its counts, leaves no file behind and
// is logged.
struct WriteFailure {
    // Names the test and also picks the cause in its body, where any name but FileSizeLimit
    // removes the folder.
    const char* name;
    bool recovers;  // the cause goes away at the end of the scope
};

class CPicWriteFailTest : public CPicCacheTest, public ::testing::WithParamInterface<WriteFailure> {};

TEST_P(CPicWriteFailTest, FailedWriteKeepsThePicture) {
    const WriteFailure c = GetParam();
    // Only the registry holds the picture: the pass skips pictures something else still holds.
    const PicturePtr expected = PatternPicture(300, 200, 3);
    auto handle = std::make_unique<CPicture>(PatternPicture(300, 200, 3));
    // A bare pointer, kept only to compare addresses: a PicturePtr here would count as another
    // holder and make the pass skip the entry.
    const Picture* const inMemory = handle->Picture(true).get();
    auto other = std::make_unique<CPicture>(PatternPicture(300, 200, 4));
    const QString folder = CPicMng::CashFolder().NativePath();
    {
        // Lives to the end of the block, so the limit is lifted there, while a removed folder
        // stays gone. The 300 * 200 * 4 = 240,000 pixel bytes are far above the 4096 allowed.
        std::unique_ptr<PrefsTest::FileSizeLimit> limit;
        if (std::string(c.name) == "FileSizeLimit")
            limit = std::make_unique<PrefsTest::FileSizeLimit>(4096);
        else
            ASSERT_TRUE(QDir(folder).removeRecursively());

        EXPECT_FALSE(handle->ReleaseNow());
        EXPECT_TRUE(handle->IsOnMemory());
        EXPECT_EQ(handle->Picture(true).get(), inMemory) << "the very picture, still in memory";
        EXPECT_EQ(CPicMng::CountOnDisk(), 0);
        EXPECT_EQ(CPicMng::PictureSizeOnDiskByte(), 0);
        EXPECT_EQ(CPicMng::PictureSizeOnMemoryByte(), 2 * 300 * 200 * 4);
        EXPECT_EQ(CPicMng::GetCountNativeOnMemory(), 2);
        EXPECT_EQ(CountLines(syslog, kWriteFailed), 1);

        // The eviction pass meets the same failure: it stops writing and keeps everything.
        handle->Release();
        other->Release();
        // Pushes memory over the budget without being a registry entry: 2000 * 1000 * 4 =
        // 8,000,000 bytes and the two entries' 480,000 make 8,480,000, above the 8,388,608 of the
        // 8 MiB budget.
        const std::shared_ptr<MPicture> outside = MPicMng::NewMPicture(2000, 1000, 32);
        // Both entries are released and could be moved, but the first failed write ends the pass,
        // so the log grows by one line and not by two.
        CPicMng::CheckFreeMem();
        EXPECT_TRUE(handle->IsOnMemory() && other->IsOnMemory());
        EXPECT_EQ(CountLines(syslog, kWriteFailed), 2) << "one failure per pass";
        EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty()) << "no partial file";
    }
    // An earlier failure must not stop a later try: with the limit lifted the same call now
    // succeeds, and with the folder missing it fails again and keeps the picture.
    EXPECT_EQ(handle->ReleaseNow(), c.recovers);
    EXPECT_EQ(handle->IsOnMemory(), !c.recovers);
    if (c.recovers) {
        const PicturePtr back = handle->Picture(true);
        ASSERT_NE(back, nullptr);
        EXPECT_TRUE(SamePixels(*back, *expected));
    }
}

INSTANTIATE_TEST_SUITE_P(Causes, CPicWriteFailTest,
                         ::testing::Values(WriteFailure{"FileSizeLimit", true}, WriteFailure{"FolderRemoved", false}),
                         [](const ::testing::TestParamInfo<WriteFailure>& info) { return std::string(info.param.name); });

// A rewrite must not touch the old file until the new content is complete; writing straight over
// it would have lost the earlier bytes when the limit struck.
TEST_F(CPicCacheTest, FailedRewriteKeepsTheEarlierFile) {
    const PicturePtr first = PatternPicture(100, 100, 1)->Clone();
    auto handle = std::make_unique<CPicture>(PatternPicture(100, 100, 1));
    ASSERT_TRUE(handle->ReleaseNow());
    const QString path = CPicMng::CacheFilePath(handle->ID());
    const QByteArray written = PrefsTest::ReadBytes(path);
    const PicturePtr back = handle->Picture(false);
    ASSERT_NE(back, nullptr);
    // The picture is altered after its reload so that the file no longer matches it and ReleaseNow
    // has to write again; an unchanged picture would give the limit nothing to stop.
    back->Graphics().SetForeColor(Color(255, 0, 0));
    back->Graphics().FillRect(0, 0, 50, 50);
    {
        PrefsTest::FileSizeLimit limit(4096);
        EXPECT_FALSE(handle->ReleaseNow());
    }
    EXPECT_EQ(PrefsTest::ReadBytes(path), written) << "the earlier content is untouched";
    EXPECT_TRUE(handle->IsOnMemory());
}

}  // namespace
