#include <gtest/gtest.h>

#include <sys/xattr.h>

#include <QFile>
#include <QString>

#include <chrono>
#include <thread>

#include "model/FileTypeMng.h"
#include "model/TavraFile.h"
#include "model/TavraFolder.h"
#include "model/TavraFolderLoader.h"
#include "support/Sandbox.h"
#include "TavraFolderTestSupport.h"

namespace {

using PicKind = FileTypeMng::ImageKind;

// The remembered answer must come with the item for free: a listed folder holds a hundred
// thousand items.
// 120 with the live-object registry's share (its slot and the two counted bases).
static_assert(sizeof(TavraFile) <= 120, "a TavraFile must not grow beyond 120 bytes");

// Whether the sandbox's file system keeps user attributes.
bool ImageKindAttributesWork(Sandbox& box) {
    FolderItem probe = box.MakeFile("probe.dat", "x");
    return probe.SetMacType(QStringLiteral("TEST")) && probe.MacType() == QStringLiteral("TEST");
}

// Writes the type attribute behind the program's back, as another program would. The change
// time moves in steps of the kernel's clock tick: waiting one out first makes the write show.
void ImageKindWriteRaw(Sandbox& box, const char* relative, const char* type) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const QByteArray path = box.PathBytes(relative);
    ASSERT_EQ(::lsetxattr(path.constData(), "user.tavra.type", type, 4, 0), 0);
}

// Asks the item about its recorded file and tells how many type attributes were read for it.
PicKind ImageKindAsk(TavraFile& file, uint64_t& reads) {
    const uint64_t before = FolderItem::TypeAttributeReads();
    const PicKind kind = file.ImageKindOf(file.RecordedItem());
    reads = FolderItem::TypeAttributeReads() - before;
    return kind;
}

TEST(TavraFileImageKind, AnswersAsTheTableAndReadsOncePerItem) {
    FileTypeMng::Init();
    Sandbox box;
    struct Case {
        const char* name;
        PicKind kind;
    };
    const Case cases[] = {{"a.pdf", PicKind::Loose}, {"b.jpg", PicKind::WrittenBack}, {"c.txt", PicKind::None},
                          {"d.gif", PicKind::WrittenBack}};
    for (const Case& c : cases) box.MakeFile(QStringLiteral("dir/") + QString::fromLatin1(c.name), "x");
    const TavraFileList listed = TavraFolderLoader().LoadAsTavraFile(box.Item("dir"));
    ASSERT_EQ(listed.UBound(), 4);
    for (int32_t i = 1; i <= listed.UBound(); ++i) {
        const Case& c = cases[i - 1];
        SCOPED_TRACE(c.name);
        // Listed items and items made from their path alone remember alike.
        const TavraFilePtr own = TavraFile::New(listed.At(i)->RecordedItem());
        for (const TavraFilePtr& file : {listed.At(i), own}) {
            uint64_t reads = 0;
            EXPECT_EQ(ImageKindAsk(*file, reads), c.kind);
            EXPECT_EQ(reads, 1u);
            EXPECT_EQ(ImageKindAsk(*file, reads), c.kind);
            EXPECT_EQ(reads, 0u);
            // A look that finds the file as it was keeps the answer.
            EXPECT_FALSE(file->Update());
            EXPECT_EQ(ImageKindAsk(*file, reads), c.kind);
            EXPECT_EQ(reads, 0u);
        }
        // Another item than the recorded one is answered, never remembered for it.
        const FolderItem other = box.Item(QStringLiteral("dir/") + QString::fromLatin1(cases[0].name));
        if (i != 1) {
            for (int round = 0; round < 2; ++round) {
                const uint64_t before = FolderItem::TypeAttributeReads();
                EXPECT_EQ(own->ImageKindOf(other), PicKind::Loose);
                EXPECT_EQ(FolderItem::TypeAttributeReads() - before, 1u);
            }
        }
    }
    EXPECT_EQ(TavraFile::New()->ImageKindOf(FolderItem()), PicKind::None);
}

TEST(TavraFileImageKind, TheProgramsOwnTypeWritesAreSeenWithoutALook) {
    FileTypeMng::Init();
    Sandbox box;
    if (!ImageKindAttributesWork(box)) GTEST_SKIP() << "no user attributes";
    FolderItem written = box.MakeFile("a.dat", "x");
    const TavraFilePtr file = TavraFile::New(written);
    uint64_t reads = 0;
    ASSERT_EQ(ImageKindAsk(*file, reads), PicKind::None);
    // Each write lands within the same clock tick as the read before it, so only the program's
    // own note of the write can tell the item.
    struct Step {
        const char* type;
        PicKind kind;
    };
    const Step steps[] = {{"JPEG", PicKind::WrittenBack}, {"PDF ", PicKind::Loose}, {"", PicKind::None}, {"PNGf", PicKind::WrittenBack}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.type);
        ASSERT_TRUE(written.SetMacType(QString::fromLatin1(s.type)));
        EXPECT_EQ(ImageKindAsk(*file, reads), s.kind);
        EXPECT_EQ(reads, 1u);
        EXPECT_EQ(ImageKindAsk(*file, reads), s.kind);
        EXPECT_EQ(reads, 0u);
    }
    // A copy carries the type attribute onto a file that already has an item.
    FolderItem target = box.MakeFile("b.dat", "x");
    const TavraFilePtr targetFile = TavraFile::New(target);
    ASSERT_EQ(ImageKindAsk(*targetFile, reads), PicKind::None);
    ASSERT_TRUE(QFile::remove(box.Path("b.dat")));
    ASSERT_TRUE(written.CopyFileTo(box.Item("b.dat")));
    EXPECT_EQ(ImageKindAsk(*targetFile, reads), PicKind::WrittenBack);
}

TEST(TavraFileImageKind, ForeignTypeWritesAreSeenByTheNextLook) {
    FileTypeMng::Init();
    Sandbox box;
    if (!ImageKindAttributesWork(box)) GTEST_SKIP() << "no user attributes";
    box.MakeFile("here/a.dat", "x", kBaseNs);
    box.MakeFile("here/b.dat", "x", kBaseNs);
    FolderItem root = box.Item("here");
    ASSERT_TRUE(root.SetModificationNs(kBaseNs));
    const TavraFolderPtr folder = TavraFolder::New(root);
    ASSERT_EQ(folder->Count(), 2);
    const TavraFilePtr a = folder->GetContentsAtNum(1);
    const TavraFilePtr b = folder->GetContentsAtNum(2);
    ASSERT_EQ(b->RecordedItem().Name(), QStringLiteral("b.dat"));
    uint64_t reads = 0;
    ASSERT_EQ(ImageKindAsk(*a, reads), PicKind::None);
    ASSERT_EQ(ImageKindAsk(*b, reads), PicKind::None);

    // The item's own look (Update) sees the new change time; the modification time stays.
    ImageKindWriteRaw(box, "here/a.dat", "JPEG");
    EXPECT_FALSE(a->Update());
    EXPECT_EQ(ImageKindAsk(*a, reads), PicKind::WrittenBack);
    EXPECT_EQ(reads, 1u);

    // The folder's merge answers for its items from the listing's stats.
    ImageKindWriteRaw(box, "here/b.dat", "PDF ");
    ASSERT_TRUE(root.SetModificationNs(kBaseNs + kSecond));
    folder->Update();
    ASSERT_EQ(folder->GetContentsAtNum(2), b);
    EXPECT_EQ(ImageKindAsk(*b, reads), PicKind::Loose);
    EXPECT_EQ(reads, 1u);
    EXPECT_EQ(ImageKindAsk(*a, reads), PicKind::WrittenBack);
    EXPECT_EQ(reads, 0u);

    // Another file in the item's place, found by the archive reader: asked afresh.
    ASSERT_TRUE(QFile::remove(box.Path("here/a.dat")));
    box.MakeFile("here/a.dat", "x", kBaseNs);
    a->InitWithArchive(box.PathBytes("here/a.dat"));
    EXPECT_EQ(ImageKindAsk(*a, reads), PicKind::None);
    EXPECT_EQ(reads, 1u);
}

}  // namespace
