// Pages and tab histories: new pages, the history's moves and its archive of one page.
#include <QtEndian>

#include "support/SyslogLines.h"
#include "ViewersTestSupport.h"
#include "framework/Exceptions.h"
#include "model/TavraFolder.h"
#include "settings/DictionaryServices.h"
#include "viewers/ViewerStatusStack.h"

namespace {

// Checks single pages, the history that holds them, and the byte layout of a page's archive. The
// fixture saves the class-wide default icon size before a test and puts it back after, since the
// page tests change that shared value. The history tests move one stack about and compare its
// count, its index and the identity of its pages. The archive tests build blocks by hand with the
// golden helpers, compare them with what a page writes, then read them back. Tests that archive a
// folder register the archive classes first.
class PageDefaults : public ::testing::Test {
protected:
    void SetUp() override { m_saved = ViewerStatus::DefaultIconSize(); }
    void TearDown() override { ViewerStatus::SetDefaultIconSize(m_saved); }
    int32_t m_saved = 100;
};

using ViewerStatusPageTest = PageDefaults;

TEST_F(ViewerStatusPageTest, NewPageFollowsDefaultSizeAndPredecessor) {
    ViewerStatus::SetDefaultIconSize(100);
    const ViewerStatusPtr fresh = ViewerStatus::New();
    EXPECT_EQ(fresh->IconSize, 100);
    EXPECT_EQ(fresh->FirstIndex, 0);
    EXPECT_FALSE(fresh->SingleView);
    EXPECT_EQ(fresh->ImgSizePercent, 0.0);
    EXPECT_FALSE(fresh->Folder);
    EXPECT_FALSE(fresh->Icon());
    EXPECT_EQ(fresh->DebugString(), QStringLiteral("[ViewerStatus Folder:Nil]"));

    // ToDefault writes this page's own size into the class default, so the page made next starts
    // at 160 and not at the 100 set above.
    fresh->IconSize = 160;
    fresh->ToDefault();
    EXPECT_EQ(ViewerStatus::New()->IconSize, 160);
    const ViewerStatusPtr next = ViewerStatus::New();
    // The predecessor's size wins over the default: the next page starts at 160 and takes 300 from
    // the page handed to it.
    auto big = ViewerStatus::New();
    big->IconSize = 300;
    next->InitAppearance(big.get());
    EXPECT_EQ(next->IconSize, 300);
    // Without a predecessor the page stays as it is; it does not fall back to the default of 160.
    next->InitAppearance(nullptr);
    EXPECT_EQ(next->IconSize, 300);
}

TEST_F(ViewerStatusPageTest, DefaultsDictionaryIsSignedAndHeldToTheSliderRange) {
    SyslogLines log;
    // This dictionary is signed under another name, so SetDefaults must pass over it: the default
    // stays at 100 although 200 is stored.
    DictionaryPtr other = DictionaryServices::CreateSignedDict(QStringLiteral("Other:Defaults"));
    other->SetValue(QStringLiteral("DefaultIconSize"), 200);
    ViewerStatus::SetDefaultIconSize(100);
    ViewerStatus::SetDefaults(other);
    EXPECT_EQ(ViewerStatus::DefaultIconSize(), 100);

    struct Case {
        int32_t stored;
        int32_t taken;
        bool logged;
    };
    // The range is 24 to 512. A stored 200 passes silently, 5 is raised to 24 and 9000 lowered to
    // 512, and both corrections leave a log line.
    for (const Case c : {Case{200, 200, false}, Case{5, 24, true}, Case{9000, 512, true}}) {
        log.Clear();
        // Starting from GetDefaults gives a dictionary with the signature SetDefaults looks for,
        // so only the size differs between the cases.
        DictionaryPtr d = ViewerStatus::GetDefaults();
        d->SetValue(QStringLiteral("DefaultIconSize"), c.stored);
        ViewerStatus::SetDefaults(d);
        EXPECT_EQ(ViewerStatus::DefaultIconSize(), c.taken) << c.stored;
        EXPECT_EQ(log.Has(QStringLiteral("ViewerStatus")), c.logged) << c.stored;
        // The corrected size, not the stored one, is what goes into the next defaults dictionary.
        EXPECT_EQ(ViewerStatus::GetDefaults()->Value(QStringLiteral("DefaultIconSize")).Int32Value(), c.taken);
    }
}

TEST_F(ViewerStatusPageTest, ThumbnailIsScaledToLongSide256) {
    const ViewerStatusPtr page = ViewerStatus::New();
    const PicturePtr blank = page->GetThumbnail();
    ASSERT_TRUE(blank);
    EXPECT_EQ(blank->Width(), 256);
    // The comparison is by object: the blank picture is made once and then kept.
    EXPECT_EQ(page->GetThumbnail(), blank);
    // The long side of 100 is stretched to 256, a factor of 2.56, which takes the short side from
    // 50 to 128. Small pictures are enlarged too.
    page->SetThumbnail(Picture::New(100, 50));
    ASSERT_TRUE(page->GetThumbnail());
    EXPECT_EQ(page->GetThumbnail()->Width(), 256);
    EXPECT_EQ(page->GetThumbnail()->Height(), 128);
    page->SetThumbnail(nullptr);
    EXPECT_NE(page->GetThumbnail(), blank);
}

// ---- Histories.

struct JumpCase {
    // The index asked for, followed by the index the stack ends on.
    int32_t to;
    int32_t index;
};

// One stack runs through the whole test, so each block relies on the position the block before it
// left behind.
TEST(ViewerStatusStackTest, MovesAreClampedAndNewStatusDropsTheForwardPages) {
    ViewerStatusStack stack;
    EXPECT_EQ(stack.Count(), 1);
    EXPECT_FALSE(stack.IsEnableBack());
    EXPECT_FALSE(stack.IsEnablePrev());
    // The size set on the first page reaches the third through two NewStatus calls, while the
    // folder is not handed on.
    stack.CrStatus()->IconSize = 200;
    stack.NewStatus();
    stack.NewStatus();
    EXPECT_EQ(stack.Count(), 3);
    EXPECT_EQ(stack.CrIndex(), 2);
    EXPECT_EQ(stack.CrStatus()->IconSize, 200);
    EXPECT_FALSE(stack.CrStatus()->Folder);
    // With three pages, -5 is held to 0 and 99 to 2. The jump to 1 has to come last, because the
    // checks below need a middle page with neighbours on both sides.
    for (const JumpCase c : {JumpCase{-5, 0}, JumpCase{99, 2}, JumpCase{1, 1}}) {
        stack.Jump(c.to);
        EXPECT_EQ(stack.CrIndex(), c.index) << c.to;
    }
    EXPECT_TRUE(stack.IsEnableBack());
    EXPECT_TRUE(stack.IsEnablePrev());

    const ViewerStatusPtr second = stack.CrStatus();
    const ViewerStatusPtr third = stack.GetStatusArr()[2];
    // From index 1 of three pages, the page at index 2 is dropped and a new one takes its place.
    // The count is 3 again, so only the comparison with the old third page shows the change.
    stack.NewStatus();
    EXPECT_EQ(stack.Count(), 3);
    EXPECT_EQ(stack.CrIndex(), 2);
    EXPECT_NE(stack.CrStatus(), third);
    EXPECT_FALSE(stack.IsEnablePrev());

    // Back moves toward index 0 and Prev toward the end of the history; at their own ends both
    // leave the index alone.
    stack.Jump(0);
    stack.Back();
    EXPECT_EQ(stack.CrIndex(), 0);
    stack.Jump(2);
    stack.Prev();
    EXPECT_EQ(stack.CrIndex(), 2);

    // The current page survives as the same object, and its index drops from 1 to 0 because the
    // pages around it are gone.
    stack.Jump(1);
    stack.ClearHistory();
    EXPECT_EQ(stack.Count(), 1);
    EXPECT_EQ(stack.CrIndex(), 0);
    EXPECT_EQ(stack.CrStatus(), second);
}

TEST(ViewerStatusStackTest, NamesFollowTheFolderAndInfoText) {
    ViewerSandbox box;
    ViewerStatusStack stack;
    stack.CrStatus()->Folder = box.FolderOf(QStringLiteral("Pictures"), 0);
    stack.NewStatus();
    stack.CrStatus()->Folder = box.FolderOf(QStringLiteral("Other"), 0);
    stack.CrStatus()->InfoText = QStringLiteral("abc");
    // An index of -1 means the current page, here index 1, so both calls agree. Indexes past the
    // end give an empty string and do not throw.
    EXPECT_EQ(stack.Name(-1), QStringLiteral("Other - abc"));
    EXPECT_EQ(stack.Name(1), stack.Name(-1));
    EXPECT_EQ(stack.Name(0), QStringLiteral("Pictures"));
    EXPECT_EQ(stack.Name(7), QString());
    EXPECT_EQ(stack.Names(), (QStringList{QStringLiteral("Pictures"), QStringLiteral("Other - abc")}));
    // The new page has no folder yet, and Names needs one on the pages it lists. A page must be
    // given its folder before the names are asked for.
    stack.NewStatus();
    EXPECT_THROW(stack.Names(), NilObjectException);
    EXPECT_EQ(ViewerStatusStack().DebugString(),
              QStringLiteral("[ViewerStatusStack \rStatusArr:[ViewerStatus Folder:Nil]\rIndex:0]"));
}

TEST(ViewerStatusStackTest, ArchiveIsTheCurrentPageAndReadsBackAsOnePage) {
    ViewerSandbox box;
    ModelRegistry::RegisterArchiveClasses();
    ViewerStatusStack stack;
    // The second page becomes current and is the one archived; the first page and the position in
    // the history are lost.
    stack.NewStatus();
    const ViewerStatusPtr page = stack.CrStatus();
    page->Folder = box.FolderOf(QStringLiteral("p"), 6);
    // FirstIndex counts from 0 and the selection from 1, so the 4 stored here comes back as
    // selection 5 in single view.
    page->FirstIndex = 4;
    page->IconSize = 180;
    page->ImgSizePercent = 0.75;
    page->SingleView = true;
    page->InfoText = QStringLiteral("memory only");
    const QByteArray archive = stack.Archive();
    // The stack adds no bytes of its own around the page's archive.
    EXPECT_EQ(archive, page->Archive());

    ViewerStatusStack back;
    back.InitWithArchive(archive);
    ASSERT_EQ(back.Count(), 1);
    const ViewerStatusPtr read = back.CrStatus();
    EXPECT_EQ(read->FirstIndex, 4);
    EXPECT_EQ(read->IconSize, 180);
    EXPECT_EQ(read->ImgSizePercent, 0.75);
    EXPECT_TRUE(read->SingleView);
    EXPECT_TRUE(read->InfoText.isEmpty());
    ASSERT_TRUE(read->Folder);
    // The folder is built anew from its stored path, so it is a different object for the same
    // place on disk.
    EXPECT_NE(read->Folder, page->Folder);
    EXPECT_EQ(read->Folder->GetFolderItem().NativePathBytes(), box.PathBytes(QStringLiteral("p")));
    ASSERT_TRUE(read->Icon());
    EXPECT_EQ(read->Icon()->Width(), 16);
    EXPECT_TRUE(read->Icon()->HasMask()) << "its white drawn as transparent";
    // The single page shows its fifth item selected.
    EXPECT_EQ(read->Folder->SelectionIndex(), std::vector<int32_t>{5});
    EXPECT_FALSE(back.IsEnableBack());

    SyslogLines log;
    ViewerStatusStack damaged;
    // The length is passed because the data starts with a zero byte, where a length taken from the
    // text would be 0. The failed reading still leaves a usable stack of one page.
    damaged.InitWithArchive(QByteArray("\x00\x01garbage", 9));
    EXPECT_EQ(damaged.Count(), 1);
    EXPECT_EQ(damaged.CrIndex(), 0);
    EXPECT_EQ(log.Lines().filter(QStringLiteral("アーカイブの展開に失敗しました")).size(), 1);
}

// ---- The page archive, byte for byte.

QByteArray goldenBlock(int16_t type, const QByteArray& payload) {
    // The length field counts its own header: 4 payload bytes give 10. It fills bytes 0 to 3 and
    // the type bytes 4 and 5, both big-endian.
    QByteArray block(6, '\0');
    qToBigEndian<int32_t>(int32_t(6 + payload.size()), block.data());
    qToBigEndian<int16_t>(type, block.data() + 4);
    return block + payload;
}
// The text's bytes go in without the closing zero, so "Folder" makes a block of 12 bytes.
QByteArray goldenText(const char* text) { return goldenBlock(8, QByteArray(text)); }
QByteArray goldenInt(int32_t v) {
    QByteArray b(4, '\0');
    qToBigEndian<int32_t>(v, b.data());
    return goldenBlock(2, b);
}
QByteArray goldenBool(bool v) { return goldenBlock(11, QByteArray(1, v ? '\1' : '\0')); }
// The eight bytes of the double are written big-endian as well, giving a block of 14 bytes.
QByteArray goldenDouble(double v) {
    QByteArray b(8, '\0');
    qToBigEndian<double>(v, b.data());
    return goldenBlock(5, b);
}

TEST(ViewerStatusArchiveTest, PageArchiveMatchesTheHandWrittenBlocks) {
    ViewerSandbox box;
    ModelRegistry::RegisterArchiveClasses();
    box.MakeFolder(QStringLiteral("g"));
    // Inside the outer block, key and value blocks alternate, with the class key first. The
    // comparison is of bytes, so a new field order in the writer fails here even if reading would
    // still work.
    const QByteArray golden = goldenBlock(900, goldenText("class:ViewerStatus") + goldenBool(true) +
                                                   goldenText("FirstIndex") + goldenInt(3) + goldenText("IconSize") +
                                                   goldenInt(128) + goldenText("ImgSizePercent") + goldenDouble(1.5) +
                                                   goldenText("SingleView") + goldenBool(false) + goldenText("Folder") +
                                                   goldenBlock(1000, box.PathBytes(QStringLiteral("g"))));
    ViewerStatus page;
    page.FirstIndex = 3;
    page.IconSize = 128;
    page.ImgSizePercent = 1.5;
    page.Folder = TavraFolderMng::NewTavraFolderForMainView(box.Item(QStringLiteral("g")));
    EXPECT_EQ(page.Archive().toHex(), golden.toHex());

    ViewerStatus read;
    // Reading the hand-written bytes, not the page's own output, keeps a mistake shared by writer
    // and reader from cancelling itself out.
    read.InitWithArchive(golden);
    EXPECT_EQ(read.FirstIndex, 3);
    EXPECT_EQ(read.IconSize, 128);
    EXPECT_EQ(read.ImgSizePercent, 1.5);
    ASSERT_TRUE(read.Folder);
    EXPECT_EQ(read.Folder->GetFolderItem().NativePathBytes(), box.PathBytes(QStringLiteral("g")));
}

TEST(ViewerStatusArchiveTest, FailedReadingsLogOnceAndKeepWhatTheyHad) {
    ViewerSandbox box;
    ModelRegistry::RegisterArchiveClasses();
    box.MakeFolder(QStringLiteral("gone"));
    ViewerStatus source;
    source.Folder = TavraFolderMng::NewTavraFolderForMainView(box.Item(QStringLiteral("gone")));
    source.FirstIndex = 9;
    // The archive has to be taken while the folder exists; removing the folder afterwards leaves a
    // well-formed archive whose path leads nowhere.
    const QByteArray withGoneFolder = source.Archive();
    ASSERT_TRUE(QDir(box.Path(QStringLiteral("gone"))).removeRecursively());

    ViewerStatus other;
    DictionaryPtr foreign = DictionaryServices::CreateSignedDict(QStringLiteral("Other"));
    foreign->SetValue(QStringLiteral("FirstIndex"), 5);
    struct Case {
        const char* name;
        QByteArray archive;
        int32_t firstIndex;  // with the reading page's FirstIndex 7 before
    };
    // A bare number sets FirstIndex to 0, while the other two leave the 7. For the missing folder
    // this means that the archive's own 9 is not taken either.
    const std::vector<Case> cases = {
        {"no dictionary", goldenInt(5), 0},
        {"another class", DictionaryServices::Dictionary_Description(foreign), 7},
        {"folder gone", withGoneFolder, 7},
    };
    for (const Case& c : cases) {
        SyslogLines log;
        ViewerStatus page;
        page.FirstIndex = 7;
        page.IconSize = 64;
        page.InitWithArchive(c.archive);
        EXPECT_EQ(page.FirstIndex, c.firstIndex) << c.name;
        EXPECT_EQ(page.IconSize, 64) << c.name;
        EXPECT_FALSE(page.Folder) << c.name;
        EXPECT_EQ(log.Lines().filter(QStringLiteral("[err] sender=ViewerStatus,msg=アーカイブの展開に失敗しました")).size(), 1)
            << c.name;
    }

    // A page that never had a folder is no failure: it reads back without a log line. This log
    // must still be empty here, since the last check looks for a new line in it.
    SyslogLines quiet;
    ViewerStatus noFolder;
    // The field itself takes a value beyond the range; the 7000 becomes 512 only on its way
    // through the archive.
    noFolder.IconSize = 7000;
    ViewerStatus read;
    read.InitWithArchive(ViewerStatus().Archive());
    EXPECT_FALSE(read.Folder);
    EXPECT_FALSE(read.Icon());
    EXPECT_TRUE(quiet.Empty());
    // An icon size out of the slider's range is held and logged.
    read.InitWithArchive(noFolder.Archive());
    EXPECT_EQ(read.IconSize, 512);
    EXPECT_TRUE(quiet.Has(QStringLiteral("ViewerStatus")));
}

}  // namespace
