// The file commands on a viewer's selection in a sandbox: new folders and pictures under free
// names (never over a name taken meanwhile), labels without touching times, the trash with the
// items that stayed named, revealing, the originals of pickup entries and aliases, pickups and
// favourites, and the rename dialog's request.
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPointer>
#include <QUrl>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "commands/FileInfoService.h"
#include "framework/Hook.h"
#include "framework/Picture.h"
#include "framework/Volumes.h"
#include "support/RenameSheetRecorder.h"
#include "model/BasicFileInfoFinder.h"
#include "model/TavraDesktopFolder.h"
#include "model/TavraFileView.h"
#include "model/TavraPickUpFolder.h"
#include "platform/RevealInFileManager.h"
#include "support/FakeVolumes.h"
#include "support/LogRows.h"
#include "support/MessageRecorder.h"
#include "viewers/ViewerOFIFiles.h"
#include "viewers/ViewerOptionalFuncsInterface.h"
#include "ViewerOFIBatchSupport.h"
#include "ViewersTestSupport.h"

namespace {

using namespace ViewerOptionalFuncsInterface;

// Runs the file commands of a viewer on sandbox folders and checks the disk, the selection, and
// the recorded windows, messages and log rows. A typical test opens a viewer with ViewerOn, marks
// items with Select, calls the command and reads the state back with SelectedNames or ReadAll.
// Several tests change the disk behind the viewer after it has listed the folder, so that a
// command meets entries whose files are gone or names that have just been taken. Items in a folder
// are numbered from 1 to Count, while a selection list is indexed from 0.
const QString kNewFolder = QStringLiteral("新規フォルダ");

// The helpers and the sandbox the tests share. Members are destroyed in reverse order: first the
// recorded windows, then the sandbox, then the hook.
class ViewerOFIFilesTest : public ::testing::Test {
protected:
    // The revealer is shared state, and the one a test installs refers to that test's local
    // variables. These are gone by now, so an empty function replaces it.
    ~ViewerOFIFilesTest() override { RevealInFileManager::InstallRevealer({}); }
    // Whatever a test installs goes when it ends.
    ScopedHook<&ViewerOFIFiles::SetNameChosenHook> m_nameChosenHook;

    // A viewer showing the sandbox folder `name` with the given files in it.
    ViewerInterfacePtr ViewerOn(const QString& name, const QStringList& files = {}) {
        // Folder and files are made before the viewer opens, so that its listing holds them. A
        // test that adds something later has to call Update on the viewer. The name may be a path,
        // such as "r/in".
        box.MakeFolder(name);
        for (const QString& f : files) box.MakeFile(name + QLatin1Char('/') + f, "x");
        ViewerInterfacePtr viewer = ViewerInterface::New();
        // EXPECT and not ASSERT, because the ASSERT macros can be used only in functions that
        // return void.
        EXPECT_TRUE(viewer->Open(TavraFolderMng::NewTavraFolderForMainView(box.Item(name))));
        return viewer;
    }
    // Selects the items of those names (and only them).
    static void Select(const ViewerInterfacePtr& viewer, const QStringList& names) {
        // A name that is not in the folder is passed over without a word, so tests that depend on
        // the number selected check it themselves.
        const TavraFolderPtr folder = viewer->Folder();
        folder->SelectNone();
        // The name compared is that of the entry as listed, so a link is found under its own name
        // and not under that of its target.
        for (int32_t n = 1; n <= folder->Count(); ++n)
            if (names.contains(folder->GetContentsAtNum(n)->RecordedItem().Name())) folder->SetSelect(n, true);
    }
    static QStringList SelectedNames(const ViewerInterfacePtr& viewer) {
        QStringList names;
        // Names come in the order of the selection list, which the callers compare as it stands.
        const TvFList selection = viewer->Selection();
        for (int32_t i = 0; i < selection.Count(); ++i) names << selection.GetFileAtIndex(i)->RecordedItem().Name();
        return names;
    }
    // Gives an empty array for a file that cannot be opened as well as for an empty one. Callers
    // that need to tell them apart compare with content they know.
    static QByteArray ReadAll(const FolderItem& item) {
        QFile f(item.NativePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // One colour throughout, so any pixel can be checked, and unequal sides, so that swapped width
    // and height would show.
    static QImage Picture8x6() {
        QImage image(8, 6, QImage::Format_ARGB32);
        image.fill(qRgb(200, 40, 10));
        return image;
    }

    // Its data folder also holds the trash, which the trash tests look into under data/Trash.
    ViewerXdgSandbox box;
    ScopedRecordingWindows windows;
};

// ---- New folders and pictures.

TEST_F(ViewerOFIFilesTest, CreateFolderTwiceGivesTheNumberedNameAndSelectsOnlyIt) {
    const ViewerInterfacePtr viewer = ViewerOn(QStringLiteral("w"), {QStringLiteral("a.txt"), QStringLiteral("b.txt")});
    // Something is selected beforehand to show that the new folder replaces the selection and does
    // not join it.
    Select(viewer, {QStringLiteral("a.txt")});
    RecordingViewerWindow* window = ScopedRecordingWindows::Of(viewer);
    const int changesBefore = window->statusChanges;

    ASSERT_TRUE(ViewerOFI_CreateFolder(viewer));
    EXPECT_TRUE(box.Item(QStringLiteral("w/") + kNewFolder).Directory());
    EXPECT_EQ(SelectedNames(viewer), QStringList{kNewFolder});

    // The plain name now belongs to the first folder, so the second gets "_2".
    ASSERT_TRUE(ViewerOFI_CreateFolder(viewer));
    const QString second = kNewFolder + QStringLiteral("_2");
    EXPECT_TRUE(box.Item(QStringLiteral("w/") + second).Directory());
    EXPECT_EQ(SelectedNames(viewer), QStringList{second});
    const TavraFolderPtr folder = viewer->Folder();
    // The focus has to follow the selection to the new folder.
    EXPECT_EQ(folder->GetContentsAtNum(folder->GetFocusedNum())->RecordedItem().Name(), second);
    // At least one change for each of the two creations; more are allowed.
    EXPECT_GE(window->statusChanges, changesBefore + 2) << "each creation redraws";

    EXPECT_FALSE(ViewerOFI_CreateFolder(nullptr));
}

TEST_F(ViewerOFIFilesTest, CreateFolderInADeletedFolderAnswersFalseAndMakesNothing) {
    const ViewerInterfacePtr viewer = ViewerOn(QStringLiteral("gone"), {QStringLiteral("a.txt")});
    // Removed behind the viewer's back: it still shows a folder that no longer exists on disk.
    ASSERT_TRUE(QDir(box.Path(QStringLiteral("gone"))).removeRecursively());
    EXPECT_FALSE(ViewerOFI_CreateFolder(viewer, QStringLiteral("x")));
    EXPECT_FALSE(box.Item(QStringLiteral("gone")).Exists());
    EXPECT_FALSE(ViewerOFI_CreateImgFile(viewer, Picture::FromQImage(Picture8x6())));
    // Checked again after the picture command, since either command could have brought the missing
    // folder back while writing into it.
    EXPECT_FALSE(box.Item(QStringLiteral("gone")).Exists());
}

// Pasting takes the picture from the clipboard and CreateImgFile gets it as an argument. Both draw
// on the same names, so the first file is NewImg.TIFF and the second NewImg_2.TIFF.
TEST_F(ViewerOFIFilesTest, PastedAndDroppedPicturesAreReadableTiffsUnderFreeNames) {
    const ViewerInterfacePtr viewer = ViewerOn(QStringLiteral("p"));
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setImage(Picture8x6());
    ASSERT_TRUE(ViewerOFI_PasteImg(viewer));
    ASSERT_TRUE(ViewerOFI_CreateImgFile(viewer, Picture::FromQImage(Picture8x6())));

    for (const char* name : {"p/NewImg.TIFF", "p/NewImg_2.TIFF"}) {
        QImageReader reader(box.Path(QString::fromLatin1(name)));
        EXPECT_EQ(reader.format(), QByteArray("tiff")) << name;
        const QImage read = reader.read();
        ASSERT_FALSE(read.isNull()) << name << " " << reader.errorString().toStdString();
        EXPECT_EQ(read.size(), QSize(8, 6)) << name;
        // The mask drops the alpha byte and compares red, green and blue exactly, which works
        // because no colour may be lost on the way through the file.
        EXPECT_EQ(read.pixel(3, 3) & 0xFFFFFF, qRgb(200, 40, 10) & 0xFFFFFF) << name;
    }
    // No temporary file is left beside them.
    EXPECT_EQ(QDir(box.Path(QStringLiteral("p"))).entryList(QDir::Files | QDir::Hidden).size(), 2);

    // With an empty clipboard, without a picture and without a viewer the answer is false, and the
    // folder still holds two files.
    clipboard->clear();
    EXPECT_FALSE(ViewerOFI_PasteImg(viewer));
    EXPECT_FALSE(ViewerOFI_CreateImgFile(viewer, nullptr));
    EXPECT_FALSE(ViewerOFI_CreateImgFile(nullptr, Picture::FromQImage(Picture8x6())));
    EXPECT_EQ(QDir(box.Path(QStringLiteral("p"))).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

// Another program takes the free name between the look and the making: its item stays as it
// is, and the command takes the next name.
TEST_F(ViewerOFIFilesTest, ANameTakenAfterItWasFoundIsNeverReplaced) {
    const ViewerInterfacePtr viewer = ViewerOn(QStringLiteral("race"));
    int calls = 0;
    // Called with the folder and the name just found free, before anything is made under it. That
    // is the moment in which another program could take the name.
    ViewerOFIFiles::SetNameChosenHook([&](const FolderItem& folder, const QString& name) {
        // Acts on the first call alone. If it took each name offered, the command would find none
        // left to use.
        if (calls++ > 0) return;
        QFile squatter(folder.Child(name).NativePath());
        ASSERT_TRUE(squatter.open(QIODevice::WriteOnly));
        squatter.write("mine");
    });
    // The first choice now belongs to the other program's file, so the folder is made under the
    // next name, with "_2", and that one is selected.
    ASSERT_TRUE(ViewerOFI_CreateFolder(viewer));
    EXPECT_EQ(ReadAll(box.Item(QStringLiteral("race/") + kNewFolder)), "mine");
    EXPECT_TRUE(box.Item(QStringLiteral("race/") + kNewFolder + QStringLiteral("_2")).Directory());
    EXPECT_EQ(SelectedNames(viewer), QStringList{kNewFolder + QStringLiteral("_2")});

    // Set back so that the first name chosen for the picture is taken as well.
    calls = 0;
    ASSERT_TRUE(ViewerOFI_CreateImgFile(viewer, Picture::FromQImage(Picture8x6())));
    // The file already there keeps its content, and the picture goes to NewImg_2.TIFF.
    EXPECT_EQ(ReadAll(box.Item(QStringLiteral("race/NewImg.TIFF"))), "mine");
    EXPECT_FALSE(QImageReader(box.Path(QStringLiteral("race/NewImg_2.TIFF"))).read().isNull());
}

// ---- Labels.

TEST_F(ViewerOFIFilesTest, SetLabelChangesExistingItemsOnlyKeepsTimesAndRedrawsAllCells) {
    // In nanoseconds, that is 1,500,000,000 seconds after the epoch: far enough in the past that
    // any write would visibly move the time.
    const int64_t old = 1'500'000'000'000'000'000;
    const ViewerInterfacePtr viewer =
        ViewerOn(QStringLiteral("l"), {QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("c.txt")});
    ASSERT_EQ(viewer->Folder()->Count(), 3) << "listed while c.txt was there";
    // Removed after the listing, so the viewer goes on holding an entry for a file that is gone.
    ASSERT_TRUE(QFile::remove(box.Path(QStringLiteral("l/c.txt"))));
    for (const char* name : {"l/a.txt", "l/b.txt"}) box.SetModifiedNs(QString::fromLatin1(name), old);
    // Must come after c.txt is removed, since removing an entry moves the folder's own
    // modification time.
    box.SetModifiedNs(QStringLiteral("l"), old);
    RecordingViewerWindow* window = ScopedRecordingWindows::Of(viewer);

    // Nothing selected: nothing changes and nothing is redrawn.
    viewer->Folder()->SelectNone();
    // The counts to compare with: opening the viewer may already have caused some.
    const int redraws = window->redraws, changes = window->statusChanges;
    ViewerOFI_SetLabel(viewer, 3);
    EXPECT_EQ(window->redraws, redraws);
    EXPECT_EQ(window->statusChanges, changes);
    EXPECT_EQ(BasicFileInfo::FInfo_GetFileLabel(box.Item(QStringLiteral("l/a.txt"))), 0);

    // The entry for c.txt can still be selected, which puts a missing item in front of the
    // command.
    Select(viewer, {QStringLiteral("a.txt"), QStringLiteral("c.txt")});
    ASSERT_EQ(viewer->Selection().Count(), 2);
    ViewerOFI_SetLabel(viewer, 3);
    // One redraw for the whole selection, not one for each item.
    EXPECT_EQ(window->redraws, redraws + 1);
    EXPECT_EQ(BasicFileInfo::FInfo_GetFileLabel(box.Item(QStringLiteral("l/a.txt"))), 3);
    EXPECT_EQ(BasicFileInfo::FInfo_GetFileLabel(box.Item(QStringLiteral("l/b.txt"))), 0);
    EXPECT_FALSE(box.Item(QStringLiteral("l/c.txt")).Exists()) << "a missing item is not made again";
    EXPECT_EQ(box.Item(QStringLiteral("l/a.txt")).ModificationTimeNs(), old);
    EXPECT_EQ(box.Item(QStringLiteral("l")).ModificationTimeNs(), old) << "the folder's time stays too";

    // The information window is told, as its file may be one of them.
    struct CountingInfo : FileInfoService {
        // Counts the calls to Refresh and does nothing else.
        int refreshes = 0;
        void Refresh() override { ++refreshes; }
    };
    const auto info = std::make_shared<CountingInfo>();
    // Stands as the information service until the end of the test.
    const FileInfoService::Scoped scoped(info);
    // The selection is unchanged, so this takes the label off a.txt again; 0 means no label. One
    // refresh is expected although two items are selected.
    ViewerOFI_SetLabel(viewer, 0);
    EXPECT_EQ(info->refreshes, 1);
    EXPECT_EQ(BasicFileInfo::FInfo_GetFileLabel(box.Item(QStringLiteral("l/a.txt"))), 0);
    EXPECT_EQ(box.Item(QStringLiteral("l/a.txt")).ModificationTimeNs(), old);
}

// The grid draws what the item holds; the contents updater makes pictures again only when the
// folder's time moves, which a label does not move.
TEST_F(ViewerOFIFilesTest, SetLabelKeepsThePicturesAndRebuildsTheCellWithItsMark) {
    box.MakeFolder(QStringLiteral("pics"));
    box.MakeFile(QStringLiteral("pics/p.png"), ofitest::PictureBytes("PNG"));
    box.MakeFile(QStringLiteral("pics/q.png"), ofitest::PictureBytes("PNG"));
    const ViewerInterfacePtr viewer = ViewerInterface::New();
    ASSERT_TRUE(viewer->Open(TavraFolderMng::NewTavraFolderForMainView(box.Item(QStringLiteral("pics")))));
    const TavraFolderPtr folder = viewer->Folder();
    ASSERT_EQ(folder->Count(), 2);
    // What each item showed before the command. Keeping the pointers lets the later checks tell
    // the very same picture from a new one that looks equal.
    struct Shown {
        TavraFilePtr item;
        PicturePtr preview;
        PicturePtr cell;
    };
    std::vector<Shown> shown;
    for (int32_t n = 1; n <= 2; ++n) {
        const TavraFilePtr item = folder->GetContentsAtNum(n);
        // The same size that ContentOf is given below.
        item->FileView()->ImgSize = 64;
        // Loads the picture here and now, as the next line confirms. The command then has
        // something it could wrongly throw away.
        const PicturePtr preview = item->Preview(true);
        ASSERT_TRUE(item->IsPreviewLoaded());
        // The cell is built at 78 x 90 and asked for again below at the same size, so the size
        // cannot be a reason for building it anew.
        shown.push_back({item, preview, item->FileView()->GetImgView(*item, 78, 90)});
        ASSERT_NE(shown.back().cell, nullptr);
    }
    Select(viewer, {QStringLiteral("p.png")});

    ViewerOFI_SetLabel(viewer, 3);

    for (const Shown& s : shown) {
        // p.png gets the label, and q.png is the control that must come through unchanged.
        const bool labelled = s.item->GetFolderItem().Name() == QStringLiteral("p.png");
        SCOPED_TRACE(labelled ? "labelled" : "left alone");
        EXPECT_EQ(BasicFileInfo::FInfo_GetFileLabel(s.item->GetFolderItem()), labelled ? 3 : 0);
        EXPECT_TRUE(s.item->IsPreviewLoaded()) << "nothing would make the picture again";
        // The same object as before and not merely an equal picture, so it was neither dropped nor
        // loaded again.
        EXPECT_EQ(s.item->LoadedPreview(), s.preview);
        const std::shared_ptr<TavraFileView> cell = s.item->FileView();
        const FileCellContent content = cell->ContentOf(*s.item, s.item->LoadedPreview(), 64);
        EXPECT_EQ(content.Image, s.preview) << "the cell shows the picture, not the type's icon";
        EXPECT_EQ(content.HasLabel, labelled);
        // For p.png a different object must come back, as its cell now carries the mark. For q.png
        // the cell made earlier has to be handed out again.
        const PicturePtr again = cell->GetImgView(*s.item, 78, 90);
        if (labelled)
            EXPECT_NE(again, s.cell) << "built anew, with the label's mark";
        else
            EXPECT_EQ(again, s.cell);
    }
}

// ---- The trash.

TEST_F(ViewerOFIFilesTest, TrashMovesTheSelectionIntoTheTrashWithRecords) {
    // keep.txt is left unselected to show that the command takes the selection and not the whole
    // folder.
    const ViewerInterfacePtr viewer =
        ViewerOn(QStringLiteral("t"), {QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("keep.txt")});
    EXPECT_FALSE(ViewerOFI_TrashAll(viewer)) << "nothing selected";
    Select(viewer, {QStringLiteral("a.txt"), QStringLiteral("b.txt")});
    MessageRecorder messages;
    LogRows log;
    ASSERT_TRUE(ViewerOFI_TrashAll(viewer));
    // The layout of the desktop trash standard: the item lies under files, and a record with the
    // same name plus ".trashinfo" under info.
    for (const char* name : {"a.txt", "b.txt"}) {
        const QString n = QString::fromLatin1(name);
        EXPECT_FALSE(box.Item(QStringLiteral("t/") + n).Exists()) << name;
        EXPECT_TRUE(box.Item(QStringLiteral("data/Trash/files/") + n).Exists()) << name;
        EXPECT_TRUE(box.Item(QStringLiteral("data/Trash/info/") + n + QStringLiteral(".trashinfo")).Exists()) << name;
    }
    EXPECT_TRUE(box.Item(QStringLiteral("t/keep.txt")).Exists());
    // Success is silent, with no message and no log row.
    EXPECT_TRUE(messages.Requests().empty());
    EXPECT_TRUE(log.Rows(QStringLiteral("ViewerOFI")).isEmpty());
}

// What the trash holds stays there under its record: choosing the command in the trash does
// nothing, says nothing and redraws nothing.
TEST_F(ViewerOFIFilesTest, TrashInTheTrashLeavesItsItemsAndRecords) {
    // The accented name makes the record hold a percent-encoded path, which is checked below.
    const ViewerInterfacePtr viewer = ViewerOn(QStringLiteral("t"), {QStringLiteral("café.jpg"), QStringLiteral("b.txt")});
    Select(viewer, {QStringLiteral("café.jpg"), QStringLiteral("b.txt")});
    ASSERT_TRUE(ViewerOFI_TrashAll(viewer));
    const FolderItem files = box.Item(QStringLiteral("data/Trash/files"));
    const FolderItem info = box.Item(QStringLiteral("data/Trash/info"));
    const QByteArray record = ReadAll(info.Child(QStringLiteral("café.jpg.trashinfo")));
    // The record names the place the file came from, encoded as UTF-8 with the slashes kept: "é"
    // is written as %C3%A9. This also shows that the record was really read before it is used for
    // comparison.
    ASSERT_TRUE(record.contains(QUrl::toPercentEncoding(box.Path(QStringLiteral("t/café.jpg")), "/")));
    // Whole listings are kept, so that both a vanished entry and an added one would show
    // afterwards.
    const QStringList filesBefore = QDir(files.NativePath()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
    const QStringList infoBefore = QDir(info.NativePath()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);

    const ViewerInterfacePtr trash = ViewerInterface::New();
    ASSERT_TRUE(trash->Open(TavraFolderMng::NewTavraFolderForMainView(SpecialFolder::Trash())));
    Select(trash, {QStringLiteral("café.jpg"), QStringLiteral("b.txt")});
    // Makes sure that the false answer below does not simply come from an empty selection.
    ASSERT_EQ(trash->Selection().Count(), 2);
    MessageRecorder messages;
    LogRows log;
    EXPECT_FALSE(ViewerOFI_TrashAll(trash));
    EXPECT_EQ(QDir(files.NativePath()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), filesBefore);
    EXPECT_EQ(QDir(info.NativePath()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), infoBefore);
    // The names alone would not reveal a record written anew with the trash as its origin, so the
    // content is compared too.
    EXPECT_EQ(ReadAll(info.Child(QStringLiteral("café.jpg.trashinfo"))), record);
    EXPECT_TRUE(messages.Requests().empty());
    EXPECT_TRUE(log.Rows(QStringLiteral("ViewerOFI")).isEmpty());
    EXPECT_TRUE(log.Rows(QStringLiteral("FileAction")).isEmpty());
}

TEST_F(ViewerOFIFilesTest, TrashOfTheDesktopObjectOrAVolumeAloneAnswersFalseAndLogsNothing) {
    ScopedFakeVolumes volumes;
    // The text names the case in failure output, and the item is what gets selected.
    struct Case {
        const char* what;
        TavraFilePtr item;
    };
    // Three things that exist and can be selected but must not be moved to the trash.
    const std::vector<Case> cases = {
        {"the Desktop folder object", TavraDesktopFolder::New()},
        {"the root", TavraFile::New(FolderItem(QStringLiteral("/")))},
        {"a mounted volume", TavraFile::New(volumes->SecondVolume())},
    };
    const ViewerInterfacePtr viewer = ViewerOn(QStringLiteral("v"));
    for (const Case& c : cases) {
        const TavraFolderPtr folder = viewer->Folder();
        // Items added in earlier passes stay in the shown folder, so the selection is cleared
        // before the next one is added.
        folder->SelectNone();
        folder->AddItem(TvFList(c.item));
        // The new item is last, so its number equals Count.
        folder->SetSelect(folder->Count(), true);
        ASSERT_EQ(viewer->Selection().Count(), 1) << c.what;
        ASSERT_TRUE(c.item->Exists()) << c.what;
        // New recorders in each pass, so each case is checked against empty lists.
        MessageRecorder messages;
        LogRows log;
        EXPECT_FALSE(ViewerOFI_TrashAll(viewer)) << c.what;
        EXPECT_TRUE(c.item->Exists()) << c.what;
        EXPECT_TRUE(log.Rows(QStringLiteral("ViewerOFI")).isEmpty()) << c.what;
        EXPECT_TRUE(log.Rows(QStringLiteral("FileAction")).isEmpty()) << c.what;
        EXPECT_TRUE(messages.Requests().empty()) << c.what;
    }
}

TEST_F(ViewerOFIFilesTest, TrashThatPartlyFailsNamesTheItemsThatStayed) {
    const ViewerInterfacePtr viewer = ViewerOn(QStringLiteral("pf"), {QStringLiteral("goes.txt"), QStringLiteral("stays.txt")});
    FolderItem locked = box.Item(QStringLiteral("pf/stays.txt"));
    // The lock is what keeps this item from going to the trash.
    ASSERT_TRUE(locked.SetLocked(true));
    Select(viewer, {QStringLiteral("goes.txt"), QStringLiteral("stays.txt")});
    MessageRecorder messages;
    LogRows log;
    // True as soon as one item has gone, even though another stayed. The message then names just
    // those that stayed.
    EXPECT_TRUE(ViewerOFI_TrashAll(viewer)) << "one went";
    EXPECT_FALSE(box.Item(QStringLiteral("pf/goes.txt")).Exists());
    EXPECT_TRUE(locked.Exists());
    ASSERT_EQ(messages.Requests().size(), 1u);
    EXPECT_TRUE(messages.Requests()[0].explanation.contains(QStringLiteral("stays.txt")));
    EXPECT_FALSE(messages.Requests()[0].explanation.contains(QStringLiteral("goes.txt")));
    EXPECT_EQ(log.Rows(QStringLiteral("ViewerOFI")), QStringList{QStringLiteral("ERR@TrashAll,ErrCode=6")});

    // Only the locked item left: none went, so the answer is false, and it is named again.
    viewer->Update();
    Select(viewer, {QStringLiteral("stays.txt")});
    EXPECT_FALSE(ViewerOFI_TrashAll(viewer));
    // The recorder keeps the earlier request, so the one from this call is at index 1.
    ASSERT_EQ(messages.Requests().size(), 2u);
    EXPECT_TRUE(messages.Requests()[1].explanation.contains(QStringLiteral("stays.txt")));
    locked.SetLocked(false);
}

// ---- Revealing and the originals.

TEST_F(ViewerOFIFilesTest, RevealPassesEachItemWithItsFolderOrNothingAndTheParent) {
    // Each call is kept as a pair: the item to show, then the folder it lies in.
    std::vector<std::pair<QString, QString>> revealed;
    RevealInFileManager::InstallRevealer(
        [&](const QString& item, const QString& folder) { revealed.emplace_back(item, folder); });
    const ViewerInterfacePtr viewer =
        ViewerOn(QStringLiteral("r/in"), {QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("gone.txt")});

    ViewerOFI_ShowInFinder(viewer);
    ASSERT_EQ(revealed.size(), 1u);
    // With nothing selected the item is empty and the folder is the parent of the one shown: r for
    // a viewer on r/in.
    EXPECT_EQ(revealed[0], std::make_pair(QString(), box.Path(QStringLiteral("r"))));

    revealed.clear();
    Select(viewer, {QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("gone.txt")});
    // Deleted after being selected, so the command meets a selected item that is gone and has to
    // leave it out.
    QFile::remove(box.Path(QStringLiteral("r/in/gone.txt")));
    ViewerOFI_ShowInFinder(viewer);
    const QString in = box.Path(QStringLiteral("r/in"));
    // One call for each item that exists, in the order of the listing, each with the folder around
    // it.
    const std::vector<std::pair<QString, QString>> expected = {{in + QStringLiteral("/a.txt"), in},
                                                               {in + QStringLiteral("/b.txt"), in}};
    EXPECT_EQ(revealed, expected);

    revealed.clear();
    ViewerOFI_ShowInFinder(nullptr);
    EXPECT_TRUE(revealed.empty());
}

TEST_F(ViewerOFIFilesTest, ShowOriginalOpensTheFolderOfAPickupEntryOrAliasAndSelectsIt) {
    box.MakeFile(QStringLiteral("origin/one.txt"), "1");
    // The middle one of three files, so that picking the first or the last by mistake would not
    // pass.
    const FolderItem target = box.MakeFile(QStringLiteral("origin/two.txt"), "2");
    box.MakeFile(QStringLiteral("origin/three.txt"), "3");
    const TavraPickUpFolderPtr pickup = TavraPickUpFolder::ForFile(box.Item(QStringLiteral("mine.pickup")));
    ASSERT_EQ(pickup->MoveFInto({target}), 0);
    const ViewerInterfacePtr viewer = ViewerInterface::New();
    ASSERT_TRUE(viewer->Open(pickup));
    // The pickup holds a single entry, so its number is 1.
    pickup->SetSelect(1, true);

    ViewerOFI_ShowRoot(viewer);
    // The pickup's viewer and the one the command opened. Viewers are indexed from 0, so the new
    // one is at 1.
    ASSERT_EQ(FolderViewerMng::ViewerMng_CountViewer(), 2);
    const ViewerInterfacePtr shown = FolderViewerMng::ViewerMng_GetViewerAtIndex(1);
    EXPECT_EQ(shown->Folder()->GetFolderItem(), box.Item(QStringLiteral("origin")));
    EXPECT_EQ(SelectedNames(shown), QStringList{QStringLiteral("two.txt")});

    // In a plain folder only an alias leads anywhere.
    box.MakeLink(QStringLiteral("plain/link"), target.NativePath());
    const ViewerInterfacePtr plain = ViewerOn(QStringLiteral("plain"), {QStringLiteral("file.txt")});
    // Counted after the plain folder's viewer has opened, so any further viewer comes from the
    // command.
    const int viewers = FolderViewerMng::ViewerMng_CountViewer();
    Select(plain, {QStringLiteral("file.txt")});
    ViewerOFI_ShowRoot(plain);
    EXPECT_EQ(FolderViewerMng::ViewerMng_CountViewer(), viewers) << "a plain file shows nothing";

    Select(plain, {QStringLiteral("link")});
    ViewerOFI_ShowRoot(plain);
    ASSERT_EQ(FolderViewerMng::ViewerMng_CountViewer(), viewers + 1);
    // The last index is one less than the count, so after one more viewer has opened the old count
    // is the index of the new one.
    const ViewerInterfacePtr viaLink = FolderViewerMng::ViewerMng_GetViewerAtIndex(viewers);
    // The link lies in the folder plain, but what opens is the folder of the file it points to.
    EXPECT_EQ(viaLink->Folder()->GetFolderItem(), box.Item(QStringLiteral("origin")));
    EXPECT_EQ(SelectedNames(viaLink), QStringList{QStringLiteral("two.txt")});
}

// ---- Pickups and favourites.

TEST_F(ViewerOFIFilesTest, DelFromPickupRemovesEntriesAndKeepsFilesAndRefusesPlainFolders) {
    const FolderItem a = box.MakeFile(QStringLiteral("files/a.txt"), "a");
    const FolderItem b = box.MakeFile(QStringLiteral("files/b.txt"), "b");
    const TavraPickUpFolderPtr pickup = TavraPickUpFolder::ForFile(box.Item(QStringLiteral("del.pickup")));
    ASSERT_EQ(pickup->MoveFInto({a, b}), 0);
    const ViewerInterfacePtr viewer = ViewerInterface::New();
    ASSERT_TRUE(viewer->Open(pickup));
    pickup->SetSelect(1, true);
    EXPECT_TRUE(ViewerOFI_DelFromPickup(viewer));
    // With the first entry gone, b moves up to number 1. Only the entry is removed, and the file
    // a.txt stays where it is.
    ASSERT_EQ(pickup->Count(), 1);
    EXPECT_EQ(pickup->GetContentsAtNum(1)->GetFolderItem(), b);
    EXPECT_TRUE(a.Exists());

    const ViewerInterfacePtr plain = ViewerOn(QStringLiteral("plainfolder"), {QStringLiteral("x.txt")});
    Select(plain, {QStringLiteral("x.txt")});
    // In a plain folder the command refuses, and the file it might have been taken to mean stays
    // on disk.
    EXPECT_FALSE(ViewerOFI_DelFromPickup(plain));
    EXPECT_TRUE(box.Item(QStringLiteral("plainfolder/x.txt")).Exists());
    EXPECT_FALSE(ViewerOFI_DelFromPickup(nullptr));
}

TEST_F(ViewerOFIFilesTest, AddtoFavoriteAddsEachSelectedItemOnce) {
    const std::shared_ptr<TavraPickUpFolder> favorites = SpFolders::Favorite();
    ASSERT_TRUE(favorites);
    // The favourites may already hold entries, so the checks below count from here and not from
    // zero.
    const int32_t before = favorites->Count();
    const ViewerInterfacePtr viewer =
        ViewerOn(QStringLiteral("fav"), {QStringLiteral("a.txt"), QStringLiteral("b.jpg"), QStringLiteral("c.txt")});
    box.MakeFolder(QStringLiteral("fav/sub"));
    // The subfolder was made after the viewer had listed the folder, and could not be selected
    // without this.
    viewer->Update();
    ViewerOFI_AddtoFavorite(viewer);
    EXPECT_EQ(favorites->Count(), before) << "nothing selected";

    Select(viewer, {QStringLiteral("a.txt"), QStringLiteral("c.txt"), QStringLiteral("sub")});
    ASSERT_EQ(viewer->Selection().Count(), 3);
    ViewerOFI_AddtoFavorite(viewer);
    ASSERT_EQ(favorites->Count(), before + 3);
    QStringList added;
    // New entries go to the end, so they have the numbers from before + 1 to before + 3, in the
    // order of the selection.
    for (int32_t n = before + 1; n <= favorites->Count(); ++n) added << favorites->GetContentsAtNum(n)->GetFolderItem().Name();
    EXPECT_EQ(added, (QStringList{QStringLiteral("a.txt"), QStringLiteral("c.txt"), QStringLiteral("sub")}));
}

// ---- Rename dialog and previews.

TEST_F(ViewerOFIFilesTest, EditNameOpensTheDialogOnlyWithAViewerWindowAndAFile) {
    // One request to open the rename dialog. The QPointer becomes null if the parent window is
    // destroyed, so no dangling pointer is kept.
    struct Request {
        QPointer<QWidget> parent;
        TavraFilePtr file;
        QString header;
    };
    std::vector<Request> requests;
    // Held by a unique_ptr so that it can be taken away halfway through the test.
    auto sheet = std::make_unique<RenameSheetRecorder>(
        [&requests](QWidget* parent, const TavraFilePtr& file, const QString& header) {
            requests.push_back(Request{parent, file, header});
        });
    const ViewerInterfacePtr viewer = ViewerOn(QStringLiteral("e"), {QStringLiteral("a.txt")});
    const TavraFilePtr file = viewer->Folder()->GetContentsAtNum(1);
    // Without a file or without a viewer no request may be made.
    ViewerOFI_EditName(viewer, nullptr, QStringLiteral("x"));
    ViewerOFI_EditName(nullptr, file, QStringLiteral("x"));
    EXPECT_TRUE(requests.empty());
    ViewerOFI_EditName(viewer, file, QStringLiteral("新しい名前"));
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].file, file);
    EXPECT_EQ(requests[0].header, QStringLiteral("新しい名前"));
    // The dialog belongs to the window of the viewer whose file is renamed.
    EXPECT_EQ(requests[0].parent.data(), viewer->ViewerWindow());

    // Without the panels' sheet the request only leaves a log row.
    sheet.reset();
    LogRows log;
    ViewerOFI_EditName(viewer, file, QString());
    // Still the one request from before, as nobody is left to receive the second.
    EXPECT_EQ(requests.size(), 1u);
    ASSERT_EQ(log.Rows(QStringLiteral("ViewerOFI")).size(), 1);
    EXPECT_TRUE(log.Rows(QStringLiteral("ViewerOFI")).front().startsWith(QStringLiteral("EditName:")));
}

// True says that there was a selection to work on. Without a selection, or without a viewer, the
// answer is false.
TEST_F(ViewerOFIFilesTest, CreatePreviewAnswersWhetherSomethingWasSelected) {
    const ViewerInterfacePtr viewer = ViewerOn(QStringLiteral("cp"), {QStringLiteral("a.txt")});
    EXPECT_FALSE(ViewerOFI_CreatePreview(viewer));
    Select(viewer, {QStringLiteral("a.txt")});
    EXPECT_TRUE(ViewerOFI_CreatePreview(viewer));
    EXPECT_FALSE(ViewerOFI_CreatePreview(nullptr));
}

}  // namespace
