// Folder loaders: the five filters per loader setting, name order, recursive listing with its
// bound and its links, the Desktop's and the computer's volumes, TavraFile results and the
// failure log.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <stdexcept>

#include "framework/Exceptions.h"
#include "model/TavraFile.h"
#include "support/Sandbox.h"
#include "model/TavraComputerFolderLoader.h"
#include "model/TavraDesktopFolderLoader.h"
#include "model/TavraFolderLoader.h"
#include "support/FakeVolumes.h"
#include "support/SyslogLines.h"

namespace {

// The entries' paths relative to `base` ("sub/b.jpg"), in order; checks that slot 0 is empty.
QStringList relativeNames(const FolderItemList& list, const FolderItem& base) {
    EXPECT_TRUE(list.At(0).IsNull()) << "slot 0 holds nothing";
    QStringList names;
    // The slash ends the prefix, so a sibling whose name merely starts with the base's name is not
    // cut. Paths outside the base stay whole, which is how the Desktop tests recognise volumes:
    // they compare them with the volumes' full native paths.
    const QString prefix = base.NativePath() + QLatin1Char('/');
    for (int32_t i = 1; i <= list.UBound(); ++i) {
        const QString path = list.At(i).NativePath();
        EXPECT_FALSE(path.isEmpty()) << "every position 1..UBound holds an item";
        names << (path.startsWith(prefix) ? path.mid(prefix.size()) : path);
    }
    return names;
}

// Empty files made straight through open(2): thousands of them stay quick.
void makeEmptyFiles(const Sandbox& box, const QString& folder, int count) {
    box.MakeFolder(folder);
    for (int i = 1; i <= count; ++i) {
        const QByteArray path = QFile::encodeName(box.Path(folder + QStringLiteral("/p%1.jpg").arg(i, 4, 10, QLatin1Char('0'))));
        // O_EXCL turns a name that already exists into a failure, so a finished run has made
        // exactly count new files. The assertion after it returns from this helper alone; the
        // calling test runs on.
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0) << path.constData();
        ::close(fd);
    }
}

// One row of the filter table. loaderType is a label for the test's name and output and does not
// reach the loader; the four flags do, and expected holds the names in listing order.
struct FilterCase {
    const char* loaderType;
    bool ridNoImg, ridFolder, ridInvisible, ridDot;
    QStringList expected;
};

// Test names print the setting, not the bytes of the case.
void PrintTo(const FilterCase& c, std::ostream* out) { *out << c.loaderType; }

class FolderLoaderFilters : public ::testing::TestWithParam<FilterCase> {
protected:
    void SetUp() override {
        // A picture, a text file, a folder, a link to the picture, a file that is a picture only
        // by its type attribute, a dot file, and names that sort by their numbers.
        box.MakeFile(QStringLiteral("img10.jpg"), "x");
        box.MakeFile(QStringLiteral("IMG2.JPG"), "x");
        box.MakeFile(QStringLiteral("notes.txt"), "text");
        box.MakeFolder(QStringLiteral("Photos"));
        box.MakeFile(QStringLiteral("Photos/inside.jpg"));
        box.MakeLink(QStringLiteral("shortcut.png"), box.Path(QStringLiteral("img10.jpg")));
        FolderItem typed = box.MakeFile(QStringLiteral("typed.dat"), "x");
        // SetMacType reports whether the type could be stored. The result decides later whether
        // typed.dat may be expected among the pictures, since its extension does not make it one.
        typedKnown = typed.SetMacType(QStringLiteral("JPEG"));
        box.MakeFile(QStringLiteral(".secret.jpg"), "x");
    }
    Sandbox box;
    bool typedKnown = false;
};

TEST_P(FolderLoaderFilters, EachSettingListsItsItemsInNameOrder) {
    const FilterCase& c = GetParam();
    TavraFolderLoader loader;
    loader.IsRidNoImgFile = c.ridNoImg;
    loader.IsRidFolder = c.ridFolder;
    loader.IsRidInvisible = c.ridInvisible;
    loader.IsRidDotFile = c.ridDot;
    QStringList expected = c.expected;
    // Without user attributes on this file system the typed file is only a ".dat" file.
    if (!typedKnown && c.ridNoImg) expected.removeAll(QStringLiteral("typed.dat"));

    SyslogLines log;
    const FolderItemList list = loader.Load(box.Root());
    EXPECT_EQ(relativeNames(list, box.Root()), expected) << relativeNames(list, box.Root()).join(", ").toStdString();
    // The items are made as their entries come, through a path of their own: the same items,
    // each recording its file's time.
    const TavraFileList files = loader.LoadAsTavraFile(box.Root());
    // Gathers the recorded items in an ordinary list, so that relativeNames can hold this second
    // path to the same names and order as Load. The loop uses f unchecked and relies on iteration
    // leaving out the null slot 0.
    FolderItemList recorded;
    for (const TavraFilePtr& f : files) {
        recorded.Append(f->RecordedItem());
        EXPECT_EQ(f->LastUpdateNs(), f->RecordedItem().ModificationTimeNs()) << f->RecordedItem().NativePath().toStdString();
    }
    EXPECT_EQ(relativeNames(recorded, box.Root()), expected) << relativeNames(recorded, box.Root()).join(", ").toStdString();
    EXPECT_TRUE(log.Empty());
}

INSTANTIATE_TEST_SUITE_P(
    LoaderTypes, FolderLoaderFilters,
    ::testing::Values(
        FilterCase{"default", false, false, true, true,
                   {"IMG2.JPG", "img10.jpg", "notes.txt", "Photos", "shortcut.png", "typed.dat"}},
        FilterCase{"img", true, true, true, true, {"IMG2.JPG", "img10.jpg", "shortcut.png", "typed.dat"}},
        FilterCase{"imgAndFolder", true, false, true, true,
                   {"IMG2.JPG", "img10.jpg", "Photos", "shortcut.png", "typed.dat"}},
        FilterCase{"file", false, true, true, true, {"IMG2.JPG", "img10.jpg", "notes.txt", "shortcut.png", "typed.dat"}},
        FilterCase{"invisible", false, false, false, false,
                   {".secret.jpg", "IMG2.JPG", "img10.jpg", "notes.txt", "Photos", "shortcut.png", "typed.dat"}},
        // Either test alone hides a name beginning with "." (it is what makes an item invisible).
        FilterCase{"dot files only", false, false, true, false,
                   {"IMG2.JPG", "img10.jpg", "notes.txt", "Photos", "shortcut.png", "typed.dat"}}),
    [](const ::testing::TestParamInfo<FilterCase>& info) {
        // GoogleTest accepts letters, digits and underscores in these names, so the blanks have to
        // go: "dot files only" becomes dotfilesonly.
        QString name = QString::fromLatin1(info.param.loaderType);
        name.remove(QLatin1Char(' '));
        return name.toStdString();
    });

TEST(FolderLoader, DefaultsAndPlainConstructionAgree) {
    const TavraFolderLoaderPtr made = TavraFolderLoader::CreateDefault();
    ASSERT_TRUE(made);
    const TavraFolderLoader plain;
    for (const TavraFolderLoader* l : {static_cast<const TavraFolderLoader*>(made.get()), static_cast<const TavraFolderLoader*>(&plain)}) {
        // The picture and folder filters start off, while the two that hide items start on. The
        // recursive Desktop load further down sets no filter itself and relies on this when it
        // expects no .dot.jpg.
        EXPECT_FALSE(l->IsRidNoImgFile);
        EXPECT_FALSE(l->IsRidFolder);
        EXPECT_TRUE(l->IsRidInvisible);
        EXPECT_TRUE(l->IsRidDotFile);
        EXPECT_FALSE(l->IsRecursive);
    }
}

// No item, a missing path, a plain file, a link to a folder and an empty folder give the same
// empty list in either mode. None of them counts as a failure, so the log must stay empty, unlike
// with the exceptions tested at the end.
TEST(FolderLoader, WhatIsNoFolderListsNothingWithoutALog) {
    Sandbox box;
    const FolderItem file = box.MakeFile(QStringLiteral("a.jpg"), "x");
    box.MakeFolder(QStringLiteral("Empty"));
    const FolderItem linkToFolder = box.MakeLink(QStringLiteral("toEmpty"), box.Path(QStringLiteral("Empty")));
    SyslogLines log;
    for (const bool recursive : {false, true}) {
        TavraFolderLoader loader;
        loader.IsRecursive = recursive;
        for (const FolderItem& item : {FolderItem(), box.Item(QStringLiteral("missing")), file, linkToFolder,
                                       box.Item(QStringLiteral("Empty"))}) {
            const FolderItemList list = loader.Load(item);
            EXPECT_EQ(list.UBound(), 0) << item.NativePath().toStdString();
            EXPECT_TRUE(list.IsEmpty());
            EXPECT_TRUE(list.At(0).IsNull());
            EXPECT_EQ(loader.LoadAsTavraFile(item).UBound(), 0);
        }
    }
    EXPECT_TRUE(log.Empty()) << log.Lines().join('\n').toStdString();
}

// Three folders of 2000 files and one file beside them make 6001 candidates. Folders are walked in
// name order and take no position themselves, so d1 fills 1 to 2000, d2 2001 to 4000, and d3
// starts at 4001. The listing ends at position 5001, which is file 5001 - 4000 = 1001 of d3.
TEST(FolderLoaderRecursive, StopsAtTheFirstEntryPast5000) {
    Sandbox box;
    for (const char* folder : {"d1", "d2", "d3"}) makeEmptyFiles(box, QString::fromLatin1(folder), 2000);
    box.MakeFile(QStringLiteral("top.jpg"));
    TavraFolderLoader loader;
    loader.IsRecursive = true;
    const FolderItemList list = loader.Load(box.Root());
    ASSERT_EQ(list.UBound(), TavraFolderLoader::RecursiveLimit);
    const FolderItem root = box.Root();
    EXPECT_EQ(list.At(1), box.Item(QStringLiteral("d1/p0001.jpg")));
    EXPECT_EQ(list.At(2000), box.Item(QStringLiteral("d1/p2000.jpg")));
    EXPECT_EQ(list.At(2001), box.Item(QStringLiteral("d2/p0001.jpg")));
    EXPECT_EQ(list.At(4001), box.Item(QStringLiteral("d3/p0001.jpg")));
    EXPECT_EQ(list.At(5001), box.Item(QStringLiteral("d3/p1001.jpg")));
    EXPECT_TRUE(list.At(5002).IsNull());
    // top.jpg sorts after d1 to d3 and would be entry 6001, so it must be missing from a listing
    // cut off at 5001.
    for (const FolderItem& item : list) EXPECT_NE(item, box.Item(QStringLiteral("top.jpg"))) << "listing ended";

    // The bound counts only entries: 5001 entries that do not fill it are all listed.
    Sandbox small;
    // 2500 + 2500 + 1 gives exactly 5001 files, the largest count that is still listed whole.
    // c.jpg sorts last and so shows that the final position is filled.
    makeEmptyFiles(small, QStringLiteral("a"), 2500);
    makeEmptyFiles(small, QStringLiteral("b"), 2500);
    small.MakeFile(QStringLiteral("c.jpg"));
    EXPECT_EQ(loader.Load(small.Root()).UBound(), 5001);
    EXPECT_EQ(loader.Load(small.Root()).At(5001), small.Item(QStringLiteral("c.jpg")));
}

// A folder's files appear where the folder's own name would sort among its siblings, so
// Sub/Deeper/c.png stands between Sub/b.jpg and Sub/notes.txt. Folders are left out even where
// IsRidFolder is false; links are listed but not entered.
TEST(FolderLoaderRecursive, ListsFilesOnlyAndNeverFollowsLinks) {
    Sandbox box;
    box.MakeFile(QStringLiteral("a.jpg"));
    box.MakeFile(QStringLiteral("Sub/b.jpg"));
    box.MakeFile(QStringLiteral("Sub/notes.txt"));
    box.MakeFile(QStringLiteral("Sub/Deeper/c.png"));
    box.MakeFile(QStringLiteral("Sub/.d.jpg"));
    // The file's own name is ordinary; its folder's is not. It appears just in the row that turns
    // off both hiding flags, so a hidden folder is otherwise not entered.
    box.MakeFile(QStringLiteral(".hidden/e.jpg"));
    // Links that would walk forever if they were entered: to the parent, to the root, to itself.
    box.MakeLink(QStringLiteral("Sub/up"), QStringLiteral(".."));
    // Leads to a folder but is named like a picture, and the picture filter keeps it, while it
    // drops Sub/up and "z self".
    box.MakeLink(QStringLiteral("Sub/Deeper/root.jpg"), box.Root().NativePath());
    box.MakeLink(QStringLiteral("z self"), QStringLiteral("z self"));

    const struct {
        const char* what;
        bool ridNoImg, ridFolder, ridInvisible, ridDot;
        QStringList expected;
    } cases[] = {
        {"defaults", false, false, true, true,
         {"a.jpg", "Sub/b.jpg", "Sub/Deeper/c.png", "Sub/Deeper/root.jpg", "Sub/notes.txt", "Sub/up", "z self"}},
        {"the recursive setting", true, true, true, true, {"a.jpg", "Sub/b.jpg", "Sub/Deeper/c.png", "Sub/Deeper/root.jpg"}},
        {"invisible too", true, false, false, false,
         {".hidden/e.jpg", "a.jpg", "Sub/.d.jpg", "Sub/b.jpg", "Sub/Deeper/c.png", "Sub/Deeper/root.jpg"}},
    };
    for (const auto& c : cases) {
        TavraFolderLoader loader;
        loader.IsRecursive = true;
        loader.IsRidNoImgFile = c.ridNoImg;
        loader.IsRidFolder = c.ridFolder;
        loader.IsRidInvisible = c.ridInvisible;
        loader.IsRidDotFile = c.ridDot;
        const FolderItemList list = loader.Load(box.Root());
        EXPECT_EQ(relativeNames(list, box.Root()), c.expected)
            << c.what << ": " << relativeNames(list, box.Root()).join(", ").toStdString();
        // Covers the links as well: Directory has to be false for Sub/up and Sub/Deeper/root.jpg
        // although both lead to folders.
        for (const FolderItem& item : list) EXPECT_FALSE(item.Directory()) << item.NativePath().toStdString();
    }
}

// Boot and card visible, plus a volume the provider hides and one whose mount point is hidden.
class DesktopLoaders : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(volumes->IsValid());
        VolumeInfo hidden = volumes->EditVolumes().back();
        hidden.root = volumes->Base().Child(QStringLiteral("system"));
        hidden.visible = false;
        VolumeInfo dotted = hidden;
        // This volume is marked visible, so the leading dot of its mount point is the sole reason
        // to leave it out. The other one has an ordinary name and is hidden by its flag.
        dotted.root = volumes->Base().Child(QStringLiteral(".snapshots"));
        dotted.visible = true;
        // Goes in right after the first volume, so a loader that stopped at the first hidden
        // volume would lose the card.
        volumes->EditVolumes().insert(volumes->EditVolumes().begin() + 1, hidden);
        volumes->EditVolumes().push_back(dotted);
        desktop = volumes->Desktop();
        for (const char* name : {"photo.jpg", "todo.txt", "Work/x.jpg", ".dot.jpg"}) {
            const QString path = desktop.NativePath() + QLatin1Char('/') + QString::fromLatin1(name);
            ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << name;
        }
    }
    ScopedFakeVolumes volumes;
    FolderItem desktop;
};

// Volumes stand ahead of the Desktop's own items and escape the filters: they remain when folders
// are dropped and when pictures alone are wanted. In the last row the flags bring out .dot.jpg,
// but neither of the hidden volumes.
TEST_F(DesktopLoaders, VisibleVolumesComeFirstWhateverTheFilters) {
    const QString boot = volumes->BootVolume().NativePath();
    const QString card = volumes->SecondVolume().NativePath();
    const struct {
        const char* what;
        bool ridNoImg, ridFolder, ridInvisible, ridDot;
        QStringList expected;
    } cases[] = {
        {"defaults", false, false, true, true, {boot, card, "photo.jpg", "todo.txt", "Work"}},
        {"no folders", false, true, true, true, {boot, card, "photo.jpg", "todo.txt"}},
        {"pictures only", true, true, true, true, {boot, card, "photo.jpg"}},
        {"invisible items, never hidden volumes", false, false, false, false,
         {boot, card, ".dot.jpg", "photo.jpg", "todo.txt", "Work"}},
    };
    for (const auto& c : cases) {
        TavraFolderLoader source;
        source.IsRidNoImgFile = c.ridNoImg;
        source.IsRidFolder = c.ridFolder;
        source.IsRidInvisible = c.ridInvisible;
        source.IsRidDotFile = c.ridDot;
        TavraDesktopFolderLoader loader(&source);
        EXPECT_EQ(relativeNames(loader.Load(desktop), desktop), c.expected)
            << c.what << ": " << relativeNames(loader.Load(desktop), desktop).join(", ").toStdString();
    }

    // Recursive: the volumes, then every file under the Desktop.
    TavraFolderLoader recursive;
    // Work gives way to Work/x.jpg in this mode, while the volumes are listed as they are and not
    // walked.
    recursive.IsRecursive = true;
    EXPECT_EQ(relativeNames(TavraDesktopFolderLoader(&recursive).Load(desktop), desktop),
              QStringList({boot, card, "photo.jpg", "todo.txt", "Work/x.jpg"}));
    // A Desktop that is gone still shows the volumes.
    EXPECT_EQ(relativeNames(TavraDesktopFolderLoader().Load(desktop.Child(QStringLiteral("gone"))), desktop),
              QStringList({boot, card}));
}

TEST_F(DesktopLoaders, TheComputerListsTheVisibleVolumesForAnyItem) {
    const QStringList expected = {volumes->BootVolume().NativePath(), volumes->SecondVolume().NativePath()};
    TavraFolderLoader everything;
    // Settings that make a plain loader drop folders or walk into them must change nothing here.
    // Hiding of invisible items is off as well, and the two hidden volumes must still stay away.
    everything.IsRidFolder = true;
    everything.IsRidNoImgFile = true;
    everything.IsRidInvisible = false;
    everything.IsRecursive = true;
    for (const TavraFolderLoader* source : {static_cast<const TavraFolderLoader*>(nullptr), static_cast<const TavraFolderLoader*>(&everything)}) {
        TavraComputerFolderLoader loader(source);
        for (const FolderItem& item : {FolderItem(), desktop, volumes->BootVolume(), desktop.Child(QStringLiteral("gone"))})
            EXPECT_EQ(relativeNames(loader.Load(item), desktop), expected) << item.NativePath().toStdString();
        const TavraFileList files = loader.LoadAsTavraFile(FolderItem());
        ASSERT_EQ(files.UBound(), 2);
        EXPECT_EQ(files.At(1)->TrueFolderItem(), volumes->BootVolume());
    }
}

// Flips one flag at a time and compares the full set after each flip, so a constructor that mixed
// up two flags is caught; with several flips at once, two wrong copies could look right.
TEST(FolderLoaderKinds, ConstructorsCopyTheFiveFlags) {
    using Flag = bool TavraFolderLoader::*;
    const Flag flags[] = {&TavraFolderLoader::IsRidNoImgFile, &TavraFolderLoader::IsRidFolder,
                          &TavraFolderLoader::IsRidInvisible, &TavraFolderLoader::IsRidDotFile,
                          &TavraFolderLoader::IsRecursive};
    for (const Flag flipped : flags) {
        TavraFolderLoader source;
        // Flipped rather than set to true, because IsRidInvisible and IsRidDotFile already start
        // as true and would show no difference.
        source.*flipped = !(source.*flipped);
        const TavraDesktopFolderLoader desktop(&source);
        const TavraComputerFolderLoader computer(&source);
        for (const Flag flag : flags) {
            EXPECT_EQ(desktop.*flag, source.*flag);
            EXPECT_EQ(computer.*flag, source.*flag);
        }
    }
    const TavraFolderLoader defaults;
    const TavraDesktopFolderLoader desktop;
    const TavraComputerFolderLoader computer;
    for (const Flag flag : flags) {
        EXPECT_EQ(desktop.*flag, defaults.*flag);
        EXPECT_EQ(computer.*flag, defaults.*flag);
    }
}

TEST_F(DesktopLoaders, LoadAsTavraFileKeepsThePositionsOfLoad) {
    TavraDesktopFolderLoader loader;
    const FolderItemList items = loader.Load(desktop);
    const TavraFileList files = loader.LoadAsTavraFile(desktop);
    ASSERT_EQ(items.UBound(), 5);
    ASSERT_EQ(files.UBound(), items.UBound());
    EXPECT_EQ(files.At(0), nullptr);
    EXPECT_EQ(files.At(6), nullptr);
    for (int32_t i = 1; i <= items.UBound(); ++i) {
        ASSERT_TRUE(files.At(i)) << i;
        EXPECT_EQ(files.At(i)->TrueFolderItem(), items.At(i)) << i;
        EXPECT_EQ(files.At(i)->ClassName(), QStringLiteral("TavraFile")) << "folders become plain items";
        EXPECT_EQ(files.At(i)->LastUpdateNs(), items.At(i).ModificationTimeNs()) << i;
    }
}

// Fails inside the listing, as a damaged folder would.
class FailingLoader : public TavraFolderLoader {
public:
    // Must be set before a load: calling an empty std::function throws std::bad_function_call,
    // which would look like one more failed listing. A function that does nothing lets the listing
    // through.
    std::function<void()> fail;
    int recursiveCalls = 0;

protected:
    FolderItemList GetChildren(const FolderItem& folder) override {
        fail();
        return TavraFolderLoader::GetChildren(folder);
    }
    FolderItemList GetRecursive(const FolderItem& folder) override {
        // Counted before fail can throw; otherwise the count would stay 0 in the very runs that
        // check it.
        ++recursiveCalls;
        fail();
        return TavraFolderLoader::GetRecursive(folder);
    }
};

// A load has to catch three kinds of exception, log one line with the exception's text and give an
// empty list. The sender in that line reads TavraFolderLoader although the object is of a derived
// class.
TEST(FolderLoaderFailures, AFailureIsLoggedAndListsNothing) {
    Sandbox box;
    box.MakeFile(QStringLiteral("a.jpg"));
    const struct {
        const char* what;
        std::function<void()> fail;
        const char* logged;
    } cases[] = {
        {"framework exception", [] { throw NilObjectException(QStringLiteral("読めません")); },
         "[err] sender=TavraFolderLoader,msg=Fail to load,読めません"},
        {"runtime exception", [] { throw RuntimeException(QStringLiteral("disk gone")); },
         "[err] sender=TavraFolderLoader,msg=Fail to load,disk gone"},
        {"standard exception", [] { throw std::runtime_error("bad things"); },
         "[err] sender=TavraFolderLoader,msg=Fail to load,bad things"},
    };
    for (const auto& c : cases) {
        for (const bool recursive : {false, true}) {
            FailingLoader loader;
            loader.fail = c.fail;
            loader.IsRecursive = recursive;
            SyslogLines log;
            const FolderItemList list = loader.Load(box.Root());
            EXPECT_EQ(list.UBound(), 0) << c.what;
            EXPECT_EQ(log.Lines(), QStringList(QString::fromUtf8(c.logged))) << c.what << " " << recursive;
            // Checked before the second load, which could raise the count again.
            EXPECT_EQ(loader.recursiveCalls, recursive ? 1 : 0) << "Load reaches the mode through the object";
            // Without this, the line left by Load would satisfy the check that follows
            // LoadAsTavraFile.
            log.Clear();
            EXPECT_EQ(loader.LoadAsTavraFile(box.Root()).UBound(), 0);
            EXPECT_TRUE(log.Has(QString::fromUtf8(c.logged)));
        }
    }
    // With a function that does not throw, the same class lists a.jpg, so the empty lists above
    // come from the exceptions and not from the overrides.
    FailingLoader quiet;
    quiet.fail = [] {};
    EXPECT_EQ(relativeNames(quiet.Load(box.Root()), box.Root()), QStringList({"a.jpg"}));
}

}  // namespace
