// The trash folder over the fake volumes: the user's trash with the second volume's
// ".Trash-<uid>/files" joined behind it. The real user trash is never touched: the fake provider
// answers every trash location.
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "framework/FolderItem.h"
#include "framework/Volumes.h"
#include "model/ProjectPictures.h"
#include "model/TavraTrashFolder.h"
#include "support/FakeVolumes.h"
#include "FileActionTestSupport.h"

namespace {

// Positions start at 1. A position without an item gives a readable marker instead of a null
// pointer, so tables can hold expected gaps as text.
QString nameAt(TavraFolder& folder, int32_t position) {
    const TavraFilePtr item = folder.GetContentsAtNum(position);
    return item ? item->TrueFolderItem().Name() : QStringLiteral("<null>");
}

// The whole joined view in position order, the user's own items first.
QStringList names(TavraFolder& folder) {
    QStringList out;
    for (int32_t i = 1, n = folder.Count(); i <= n; ++i) out << nameAt(folder, i);
    return out;
}

// QImage compares unequal when the formats differ, so both sides are brought to one format before
// their pixels are compared.
QImage asArgb(const Picture& picture) { return picture.Image().convertToFormat(QImage::Format_ARGB32); }

// Counts on the disk, hidden entries included, and not through the trash object, to tell a changed
// view from a changed folder.
int entries(const FolderItem& folder) {
    return int(QDir(folder.NativePath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size());
}

// The folder is deleted with its contents and made again, so it is still there but holds nothing.
void emptyFolder(const FolderItem& folder) {
    QDir(folder.NativePath()).removeRecursively();
    QDir().mkpath(folder.NativePath());
}

// Public: the tables' lambdas use the fixture.
class TrashFolderTest : public ::testing::Test {
public:
    // Tests with several cases call Fresh again before each one, because a case may damage the
    // tree.
    void SetUp() override { Fresh(); }

    // A new fake tree: the old one goes first, so that its provider is put back before the
    // new one comes in.
    void Fresh() {
        m_scope.reset();
        m_scope = std::make_unique<ScopedFakeVolumes>();
        // Points into the object m_scope owns, so it has to be fetched again after every
        // replacement.
        m_volumes = &m_scope->Fake();
        ASSERT_TRUE(m_volumes->IsValid());
        // The user's trash and the card's, each as the freedesktop layout makes them.
        ASSERT_FALSE(Volumes::TrashFor(m_volumes->Home(), true).IsNull());
        ASSERT_FALSE(Volumes::TrashFor(m_volumes->SecondVolume(), true).IsNull());
        // Deliberately not in name order: the view lists them as one.jpg, three.txt, two.png.
        for (const char* name : {"one.jpg", "two.png", "three.txt"}) MakeFileAt(OwnFiles().Child(QString::fromLatin1(name)));
        for (const char* name : {"c1.jpg", "c2.jpg"}) MakeFileAt(CardFiles().Child(QString::fromLatin1(name)));
    }

    // Looked up through m_volumes at each call, so it follows the tree that Fresh made last.
    FolderItem OwnFiles() const { return m_volumes->HomeTrash().Child(QStringLiteral("files")); }
    FolderItem CardTrash() const {
        // The user's number is part of the folder name; for user 1000 it is .Trash-1000.
        return m_volumes->SecondVolume().Child(QStringLiteral(".Trash-%1").arg(::getuid()));
    }
    FolderItem CardFiles() const { return CardTrash().Child(QStringLiteral("files")); }
    // Makes the folder's next Update see a change of its own item.
    static void TouchLater(TavraFile& file) {
        // The time is set one second past the last update the object knows, so the change is seen
        // even when the test runs faster than the file system's clock ticks. Call it after making
        // files in the folder, since each new entry sets the folder's time back to the present.
        FolderItem item = file.TrueFolderItem();
        ASSERT_TRUE(item.SetModificationNs(file.LastUpdateNs() + 1'000'000'000));
    }

    std::unique_ptr<ScopedFakeVolumes> m_scope;
    // Borrowed from m_scope; valid until the next Fresh.
    FakeVolumes* m_volumes = nullptr;
};

TEST_F(TrashFolderTest, JoinedViewPutsTheVolumeTrashBehindTheOwnItems) {
    TavraTrashFolder trash;
    // The trash stands for the files folder inside the trash, not for the trash's top folder.
    EXPECT_EQ(trash.TrueFolderItem(), OwnFiles());
    ASSERT_EQ(trash.JoinedFolders().size(), 1u);
    EXPECT_EQ(trash.JoinedFolders()[0]->TrueFolderItem(), CardFiles());
    EXPECT_EQ(trash.Count(), 5);
    // Own items take 1 to 3 and the card's follow, so position 5 is item 5 - 3 = 2 of the joined
    // folder. Positions outside 1 to 5 give null.
    const std::vector<std::pair<int32_t, QString>> positions = {
        {-1, "<null>"}, {0, "<null>"}, {1, "one.jpg"}, {2, "three.txt"}, {3, "two.png"},
        {4, "c1.jpg"},  {5, "c2.jpg"}, {6, "<null>"}, {1000, "<null>"}};
    for (const auto& [position, name] : positions) EXPECT_EQ(nameAt(trash, position), name) << position;
    // Positions name the joined folder's own objects.
    EXPECT_EQ(trash.GetContentsAtNum(5), trash.JoinedFolders()[0]->GetContentsAtNum(2));
    EXPECT_EQ(trash.GetItemNum(trash.GetContentsAtNum(5)), 5);
    // Items are found by object, not by path: a second object for the same file has no position,
    // and the answer is 0.
    EXPECT_EQ(trash.GetItemNum(TavraFile::New(CardFiles().Child(QStringLiteral("c2.jpg")))), 0);
}

TEST_F(TrashFolderTest, VolumesWithoutAUsableTrashOfTheirOwnAreLeftOut) {
    struct Case {
        const char* name;
        std::function<void(TrashFolderTest&)> setup;
    };
    // Entry 0 of the volume list is the home's volume and entry 1 the card. Mode 0755 lets other
    // users read the card's trash, which is enough to leave it out.
    const std::vector<Case> cases = {
        {"no card trash", [](TrashFolderTest& t) { QDir(t.CardTrash().NativePath()).removeRecursively(); }},
        {"card trash open to others",
         [](TrashFolderTest& t) { ::chmod(t.CardTrash().NativePathBytes().constData(), 0755); }},
        {"card hidden", [](TrashFolderTest& t) { t.m_volumes->EditVolumes()[1].visible = false; }},
        {"card is the home's volume twice",
         [](TrashFolderTest& t) {
             // A volume listed again at the home's mount point answers the user's own trash.
             VolumeInfo again = t.m_volumes->EditVolumes()[0];
             t.m_volumes->EditVolumes()[1] = again;
         }},
    };
    for (const Case& c : cases) {
        Fresh();
        // Runs before the trash object is made, so the constructor already meets the changed
        // volumes.
        c.setup(*this);
        TavraTrashFolder trash;
        EXPECT_TRUE(trash.JoinedFolders().empty()) << c.name;
        EXPECT_EQ(names(trash), (QStringList{"one.jpg", "three.txt", "two.png"})) << c.name;
        EXPECT_EQ(trash.DisplayName(), QStringLiteral("ゴミ箱")) << c.name;
    }
}

TEST_F(TrashFolderTest, SelectionWorksAcrossTheJoinedView) {
    struct Case {
        std::vector<int32_t> select;
        QStringList selected;
        int32_t focus;
    };
    // The selection comes back in view order, not in the order of selecting: 5 then 2 gives
    // three.txt, c2.jpg. The focus is the position selected last, here 2. Positions 6 and 0 hold
    // no item and change nothing.
    const std::vector<Case> cases = {
        {{4}, {"c1.jpg"}, 4},
        {{5, 2}, {"three.txt", "c2.jpg"}, 2},
        {{1, 4, 5}, {"one.jpg", "c1.jpg", "c2.jpg"}, 5},
        {{6, 0}, {}, 0},
    };
    for (const Case& c : cases) {
        // A new object for each case, so no selection carries over.
        TavraTrashFolder trash;
        for (int32_t at : c.select) trash.SetSelect(at, true);
        const TvFList selection = trash.Selection();
        QStringList selected;
        // The list counts from 0, unlike the positions of the folder.
        for (int32_t i = 0; i < selection.Count(); ++i) selected << selection.GetFileAtIndex(i)->TrueFolderItem().Name();
        EXPECT_EQ(selected, c.selected);
        EXPECT_EQ(trash.GetFocusedNum(), c.focus);
        std::vector<int32_t> expectedIndex;
        // Walking from 1 to 5 sorts the expected positions and drops those outside the view.
        for (int32_t i = 1; i <= 5; ++i)
            if (std::find(c.select.begin(), c.select.end(), i) != c.select.end()) expectedIndex.push_back(i);
        EXPECT_EQ(trash.SelectionIndex(), expectedIndex);
    }
}

TEST_F(TrashFolderTest, SelectAllThenRemoveSelectionEmptiesTheViewButMovesNoFile) {
    TavraTrashFolder trash;
    trash.SetSelect(2, true);
    trash.SelectAll();
    EXPECT_EQ(trash.Selection().Count(), 5);
    // SelectAll leaves the focus where the single selection had put it.
    EXPECT_EQ(trash.GetFocusedNum(), 2);
    trash.RemoveSelection();
    EXPECT_EQ(trash.Count(), 0);
    EXPECT_EQ(trash.JoinedFolders()[0]->Count(), 0);
    // The items leave the lists only; the files stay in both trash folders.
    EXPECT_EQ(entries(OwnFiles()), 3);
    EXPECT_EQ(entries(CardFiles()), 2);
}

TEST_F(TrashFolderTest, RemoveItemTakesTheItemOutOfTheListHoldingIt) {
    TavraTrashFolder trash;
    const TavraFilePtr c2 = trash.GetContentsAtNum(5);
    // Position 4 is the first item of the card, so it has to go from the joined folder's list, and
    // c2.jpg moves up from 5 to 4.
    trash.RemoveItem(4);
    EXPECT_EQ(names(trash), (QStringList{"one.jpg", "three.txt", "two.png", "c2.jpg"}));
    EXPECT_EQ(trash.GetItemNum(c2), 4);
    trash.RemoveItem(1);
    // Neither 9 nor 0 names an item, so only the removal of position 1 shows in the list below.
    trash.RemoveItem(9);
    trash.RemoveItem(0);
    EXPECT_EQ(names(trash), (QStringList{"three.txt", "two.png", "c2.jpg"}));
    EXPECT_TRUE(CardFiles().Child(QStringLiteral("c1.jpg")).Exists());
}

TEST_F(TrashFolderTest, SelectNoneClearsEveryFocus) {
    TavraTrashFolder trash;
    const TavraFolderPtr card = trash.JoinedFolders()[0];
    // The joined folder keeps a focus of its own, counted in its own positions. Selecting position
    // 4 through the trash moves the trash's focus but leaves the card's at 2, so SelectNone has
    // two to clear.
    card->SetSelect(2, true);
    trash.SetSelect(1, true);
    trash.SetSelect(4, true);
    ASSERT_EQ(card->GetFocusedNum(), 2);
    ASSERT_EQ(trash.GetFocusedNum(), 4);
    trash.SelectNone();
    EXPECT_EQ(trash.GetFocusedNum(), 0);
    EXPECT_EQ(card->GetFocusedNum(), 0);
    EXPECT_EQ(trash.Selection().Count(), 0);
    EXPECT_TRUE(trash.SelectionIndex().empty());
}

TEST_F(TrashFolderTest, UpdateFollowsMountsAndJoinedChanges) {
    struct Case {
        const char* name;
        std::function<void(TrashFolderTest&)> before;  // before the trash is made
        std::function<void(TrashFolderTest&, TavraTrashFolder&)> change;
        bool result;
        size_t joined;
        QStringList items;
    };
    const QStringList own{"one.jpg", "three.txt", "two.png"};
    // Update answers true when a joined folder disappears or a listed folder has changed. A card
    // that is newly mounted joins the view, but the answer is false, so a caller cannot rely on
    // the result alone to notice it.
    const std::vector<Case> cases = {
        {"nothing", nullptr, [](TrashFolderTest&, TavraTrashFolder&) {}, false, 1, own + QStringList{"c1.jpg", "c2.jpg"}},
        {"card unmounted", nullptr,
         [](TrashFolderTest& t, TavraTrashFolder&) { t.m_volumes->EditVolumes().resize(1); }, true, 0, own},
        {"card trash gone", nullptr,
         [](TrashFolderTest& t, TavraTrashFolder&) { QDir(t.CardTrash().NativePath()).removeRecursively(); }, true, 0,
         own},
        {"card mounted", [](TrashFolderTest& t) { t.m_volumes->EditVolumes()[1].visible = false; },
         [](TrashFolderTest& t, TavraTrashFolder&) { t.m_volumes->EditVolumes()[1].visible = true; }, false, 1,
         own + QStringList{"c1.jpg", "c2.jpg"}},
        {"change inside the card trash", nullptr,
         [](TrashFolderTest& t, TavraTrashFolder& trash) {
             // The own trash changes too, but the joined change answers first: the own items
             // are not listed again by this Update.
             MakeFileAt(t.CardFiles().Child(QStringLiteral("c3.jpg")));
             TouchLater(*trash.JoinedFolders()[0]);
             MakeFileAt(t.OwnFiles().Child(QStringLiteral("zz.jpg")));
             TouchLater(trash);
         },
         true, 1, own + QStringList{"c1.jpg", "c2.jpg", "c3.jpg"}},
        {"change of the own trash", nullptr,
         [](TrashFolderTest& t, TavraTrashFolder& trash) {
             MakeFileAt(t.OwnFiles().Child(QStringLiteral("zz.jpg")));
             TouchLater(trash);
         },
         true, 1, own + QStringList{"zz.jpg", "c1.jpg", "c2.jpg"}},
    };
    for (const Case& c : cases) {
        Fresh();
        // Most cases need no preparation and pass nullptr here.
        if (c.before) c.before(*this);
        TavraTrashFolder trash;
        // Reads every position once, so the change meets a view whose items have already been
        // asked for.
        names(trash);
        c.change(*this, trash);
        // Called once per case; where both folders changed, the checks below see the state between
        // two updates.
        EXPECT_EQ(trash.Update(), c.result) << c.name;
        EXPECT_EQ(trash.JoinedFolders().size(), c.joined) << c.name;
        EXPECT_EQ(names(trash), c.items) << c.name;
    }
}

TEST_F(TrashFolderTest, OwnChangeIsSeenByTheUpdateAfterAJoinedChange) {
    TavraTrashFolder trash;
    names(trash);
    MakeFileAt(CardFiles().Child(QStringLiteral("c3.jpg")));
    TouchLater(*trash.JoinedFolders()[0]);
    MakeFileAt(OwnFiles().Child(QStringLiteral("zz.jpg")));
    TouchLater(trash);
    // The first update takes in the joined change only: 5 items become 6, with c3.jpg.
    ASSERT_TRUE(trash.Update());
    EXPECT_EQ(trash.Count(), 6);
    // The second one takes in the own change. zz.jpg goes behind the three own items at position 4
    // and pushes the card's items to 5 to 7; the third finds nothing new.
    EXPECT_TRUE(trash.Update());
    EXPECT_EQ(trash.Count(), 7);
    EXPECT_EQ(nameAt(trash, 4), QStringLiteral("zz.jpg"));
    EXPECT_FALSE(trash.Update());
}

TEST_F(TrashFolderTest, IconSizeSnapsToSixteens) {
    // Sizes become multiples of 16, so 20 gives 16 and 100 gives 96, but small or negative ones
    // give 12.
    const std::vector<std::pair<int32_t, int32_t>> sizes = {{8, 12}, {16, 16}, {20, 16}, {64, 64}, {100, 96}, {-5, 12}};
    TavraTrashFolder trash;
    for (const auto& [asked, made] : sizes) {
        trash.IconSize = asked;
        const PicturePtr icon = trash.Icon();
        ASSERT_NE(icon, nullptr) << asked;
        EXPECT_EQ(icon->Width(), made) << asked;
        EXPECT_EQ(icon->Height(), made) << asked;
        // Icon writes the size it really used back into IconSize.
        EXPECT_EQ(trash.IconSize.load(), made) << asked;
        EXPECT_TRUE(icon->HasMask()) << asked;
        EXPECT_EQ(trash.Icon(), icon) << asked << ": kept while the size stays";
    }
}

TEST_F(TrashFolderTest, IconShowsFullWhileAnyPartHoldsItems) {
    const PicturePtr empty = ProjectPictures::TavraFilePicTrashE();
    const PicturePtr full = ProjectPictures::TavraFilePicTrashF();
    // If the two pictures were alike, the comparisons below could not tell which one was drawn.
    ASSERT_NE(asArgb(*empty), asArgb(*full));
    struct Case {
        const char* name;
        bool ownItems, cardItems;
        bool full;
    };
    const std::vector<Case> cases = {
        {"both empty", false, false, false},
        {"own items", true, false, true},
        {"card items only", false, true, true},
        {"both", true, true, true},
    };
    for (const Case& c : cases) {
        Fresh();
        // Emptied before the trash object is made, so its first icon already reflects the case.
        if (!c.ownItems) emptyFolder(OwnFiles());
        if (!c.cardItems) emptyFolder(CardFiles());
        TavraTrashFolder trash;
        trash.IconSize = 128;  // the pictures' own size: drawn unscaled
        const PicturePtr icon = trash.Icon();
        ASSERT_NE(icon, nullptr) << c.name;
        const PicturePtr picture = c.full ? full : empty;
        // The full and the empty picture each have a mask of their own, so the mask must switch
        // along with the picture.
        const PicturePtr mask = c.full ? ProjectPictures::TavraFilePicTrashFMask() : ProjectPictures::TavraFilePicTrashEMask();
        EXPECT_EQ(asArgb(*icon), asArgb(*picture)) << c.name;
        EXPECT_EQ(asArgb(*icon->Mask(false)), asArgb(*mask)) << c.name;
    }
}

TEST_F(TrashFolderTest, MoveIntoSendsEachFileToItsOwnVolumesTrashWithARecord) {
    // The space and the Japanese letters in the name put the percent encoding of the record to the
    // test.
    const FolderItem onCard = MakeFileAt(m_volumes->SecondVolume().Child(QStringLiteral("DCIM")).Child(QStringLiteral("写真 1.jpg")), "card");
    const FolderItem onBoot = MakeFileAt(m_volumes->Pictures().Child(QStringLiteral("p.jpg")), "boot");
    // Taken before the move, to compare with the path in the record later.
    const QString cardOriginal = onCard.NativePath();
    TavraTrashFolder trash;
    EXPECT_EQ(trash.Count(), 5);
    // An empty list answers 2; 0 means that the files were moved.
    EXPECT_EQ(trash.MoveFInto({}), 2);
    ASSERT_EQ(trash.MoveFInto({onCard, onBoot}), 0);
    EXPECT_FALSE(onCard.Exists());
    EXPECT_FALSE(onBoot.Exists());
    EXPECT_EQ(trash.Count(), 5) << "nothing is listed again before the next Update";

    const FolderItem cardCopy = CardFiles().Child(QStringLiteral("写真 1.jpg"));
    ASSERT_TRUE(cardCopy.Exists());
    // The record bears the full file name, extension included, with .trashinfo added.
    QFile info(CardTrash().Child(QStringLiteral("info")).Child(QStringLiteral("写真 1.jpg.trashinfo")).NativePath());
    ASSERT_TRUE(info.open(QIODevice::ReadOnly));
    const QByteArray record = info.readAll();
    EXPECT_TRUE(record.startsWith("[Trash Info]\n")) << record.constData();
    // On a volume of its own the record holds the path from the volume's top (or the absolute
    // one); either way it names the original file.
    const QList<QByteArray> lines = record.split('\n');
    QString path;
    for (const QByteArray& line : lines)
        if (line.startsWith("Path=")) path = QFile::decodeName(QByteArray::fromPercentEncoding(line.mid(5)));
    // Needed before the next check, because every string ends with an empty one.
    ASSERT_FALSE(path.isEmpty());
    EXPECT_TRUE(cardOriginal.endsWith(path)) << path.toStdString();
    EXPECT_TRUE(record.contains("\nDeletionDate=")) << record.constData();
    EXPECT_TRUE(OwnFiles().Child(QStringLiteral("p.jpg")).Exists());
    EXPECT_TRUE(m_volumes->HomeTrash().Child(QStringLiteral("info")).Child(QStringLiteral("p.jpg.trashinfo")).Exists());

    // Both folders received a file, and one update takes in the joined change only, so two updates
    // are needed.
    TouchLater(*trash.JoinedFolders()[0]);
    TouchLater(trash);
    EXPECT_TRUE(trash.Update());
    EXPECT_TRUE(trash.Update());
    // p.jpg comes after two.png although it would sort before three.txt: new items are added
    // behind the ones already listed.
    EXPECT_EQ(names(trash), (QStringList{"one.jpg", "three.txt", "two.png", "p.jpg", "c1.jpg", "c2.jpg", "写真 1.jpg"}));
}

}  // namespace
