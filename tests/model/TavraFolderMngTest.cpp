/*
 * Checks how folder objects are made from items and how the settings that steer them are kept. One
 * group of tests builds paths in a fake volume tree, hands them to the factory functions and
 * compares class name, item, loader and filter flags. The other assigns settings, sends them
 * through the AppPref dictionary Class:TavraFolder and reads them back. The settings are shared
 * state behind free functions, so the fixture resets them around each test. A save or an init only
 * reaches stored values while AppPref is open, and a reset between the two proves that a value
 * came from the store and not from memory.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>
#include <vector>

#include "framework/Exceptions.h"
#include "model/TavraDesktopFolderLoader.h"
#include "model/TavraFolderMng.h"
#include "model/TavraPickUpFolder.h"
#include "settings/AppPref.h"
#include "settings/PrefsTestSupport.h"
#include "support/FakeVolumes.h"

namespace {

// Settings back to their start values before and after each test.
class TavraFolderMngTest : public PrefsTest::SandboxTest {
protected:
    // The base fixture goes up first and comes down last, so both resets run while its sandbox
    // stands.
    void SetUp() override {
        PrefsTest::SandboxTest::SetUp();
        TavraFolderMng::ResetTavraFolderMng();
    }
    void TearDown() override {
        // Settings assigned by a test live on in the process; without this reset they would leak
        // into whatever runs next.
        TavraFolderMng::ResetTavraFolderMng();
        PrefsTest::SandboxTest::TearDown();
    }
};

// A snapshot of a loader's five filters. The tests fill it by position, and as all fields are bool
// a changed order would still compile: {true, false, true, true, false} means noImg, invisible and
// dot set, folder and recursive clear.
struct Flags {
    bool noImg, folder, invisible, dot, recursive;
    friend bool operator==(const Flags&, const Flags&) = default;
};

// Copies the values, so a result does not follow later changes to the loader. Callers dereference
// the loader pointer themselves and must know it is not null.
Flags FlagsOf(const TavraFolderLoader& l) {
    return {l.IsRidNoImgFile, l.IsRidFolder, l.IsRidInvisible, l.IsRidDotFile, l.IsRecursive};
}

// GoogleTest finds this through the namespace of Flags and uses it in failure messages; without it
// a mismatch would be printed as raw bytes.
std::ostream& operator<<(std::ostream& os, const Flags& f) {
    return os << "noImg=" << f.noImg << " folder=" << f.folder << " invisible=" << f.invisible << " dot=" << f.dot
              << " recursive=" << f.recursive;
}

// What the tests expect when no loader type, or an unknown one, is set: only the invisible and dot
// filters are on.
constexpr Flags kDefaults{false, false, true, true, false};

// Near misses stand beside the names that count: .TRASH is a trash but Trash and .Trashcan are
// not, so the whole name is compared without regard to letter case. Volumes and Desktop count only
// in their proper place.
TEST_F(TavraFolderMngTest, FactoryChoosesTheKindFromTheItem) {
    ScopedFakeVolumes volumes;
    const FolderItem base = volumes->Base();
    const FolderItem boot = volumes->BootVolume();
    // The three .pickup paths used below are left out on purpose of this list, as a pickup makes
    // its own file. The folder boot/x/pickup is made because it has to come out as a plain folder.
    for (const char* path : {"boot/x/.Trash", "boot/x/.TRASH", "boot/x/Trash", "boot/x/.Trashcan", "boot/Volumes",
                             "card/Volumes", "boot/home/user/Documents/Desktop", "boot/x/pickup"})
        QDir().mkpath(base.AbsolutePath() + QLatin1Char('/') + QString::fromLatin1(path));
    const FolderItem homeTrash = volumes->HomeTrash();
    QDir().mkpath(homeTrash.Child(QStringLiteral("files")).AbsolutePath());
    auto at = [&](const char* relative) { return FolderItem(base.AbsolutePath() + QLatin1Char('/') + relative); };

    struct Case {
        const char* what;
        FolderItem item;
        QString kind;
    };
    const std::vector<Case> cases = {
        {"no item", FolderItem(), QStringLiteral("TavraFolder")},
        {".Trash anywhere", at("boot/x/.Trash"), QStringLiteral("TavraTrashFolder")},
        {".Trash in other letter case", at("boot/x/.TRASH"), QStringLiteral("TavraTrashFolder")},
        {"Trash without the dot", at("boot/x/Trash"), QStringLiteral("TavraFolder")},
        {"a longer name beginning .Trash", at("boot/x/.Trashcan"), QStringLiteral("TavraFolder")},
        {"the freedesktop trash", homeTrash, QStringLiteral("TavraTrashFolder")},
        {"its files folder", homeTrash.Child(QStringLiteral("files")), QStringLiteral("TavraTrashFolder")},
        {"Volumes of the boot volume", at("boot/Volumes"), QStringLiteral("TavraComputerFolder")},
        {"the boot volume itself", boot, QStringLiteral("TavraFolder")},
        {"Volumes of another volume", at("card/Volumes"), QStringLiteral("TavraFolder")},
        {"the Desktop", volumes->Desktop(), QStringLiteral("TavraDesktopFolder")},
        {"a folder named Desktop elsewhere", at("boot/home/user/Documents/Desktop"), QStringLiteral("TavraFolder")},
        {"a pickup", at("boot/x/a.pickup"), QStringLiteral("TavraPickUpFolder")},
        {"a pickup in capitals", at("boot/x/B.PICKUP"), QStringLiteral("TavraPickUpFolder")},
        {"a pickup in mixed case", at("boot/x/c.PickUp"), QStringLiteral("TavraPickUpFolder")},
        {"the word without the dot", at("boot/x/pickup"), QStringLiteral("TavraFolder")},
        {"pickup glued to a name", at("boot/x/mypickup"), QStringLiteral("TavraFolder")},
        {"an ordinary folder", at("boot/home/user/Pictures"), QStringLiteral("TavraFolder")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const bool withLoader : {false, true}) {
            SCOPED_TRACE(withLoader ? "with a loader" : "without a loader");
            // A new loader for each case, so that comparing pointers below tells whether this very
            // object was kept. In the first pass nullptr turns into an empty shared pointer.
            const auto loader = withLoader ? std::make_shared<TavraFolderLoader>() : nullptr;
            const TavraFolderPtr folder = TavraFolderMng::NewTavraFolder(c.item, loader);
            ASSERT_NE(folder, nullptr);
            EXPECT_EQ(folder->ClassName(), c.kind);
            if (c.kind == QStringLiteral("TavraFolder")) {
                // Only plain folders are held to the item given; the trash and computer kinds move
                // to an item of their own.
                EXPECT_EQ(folder->TrueFolderItem(), c.item);
                EXPECT_EQ(folder->GetLoader(), loader) << "a plain folder keeps the loader given, or none";
            } else if (loader) {
                // Checked only when a loader was given: in the other pass loader is null, and a
                // folder without a loader would then fail the comparison for no reason.
                EXPECT_NE(folder->GetLoader(), loader) << "the other kinds never keep the loader given";
            }
        }
    }
}

// A link is an alias: its folder is its original's, of the original's kind. A link that leads
// nowhere stays a plain folder on itself (which lists nothing).
TEST_F(TavraFolderMngTest, ALinkGivesTheFolderOfItsOriginal) {
    ScopedFakeVolumes volumes;
    const QString base = volumes->Base().AbsolutePath();
    // The inner folder gives nested exactly one entry, which the main view check at the end counts
    // and names.
    QDir().mkpath(base + QStringLiteral("/boot/x/nested/deeper"));
    QDir().mkpath(volumes->HomeTrash().Child(QStringLiteral("files")).AbsolutePath());
    const FolderItem pickup = volumes->Base().Child(QStringLiteral("kept.pickup"));
    // The file has to exist before the table is built: real() resolves it with canonicalFilePath,
    // which returns an empty string for a path that is not there.
    ASSERT_NE(TavraFolderMng::NewTavraFolder(pickup), nullptr);  // made on its file
    // The target is stored as written, so a relative one is resolved from boot/x, where the link
    // stands: nested means boot/x/nested and a single dot means boot/x itself. A failed symlink is
    // reported with EXPECT because ASSERT cannot be used in a lambda that returns a value.
    const auto link = [&](const char* name, const QString& target) {
        const QString path = base + QStringLiteral("/boot/x/") + QString::fromLatin1(name);
        EXPECT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()), 0) << name;
        return FolderItem(path);
    };
    // Expected items need the fully resolved path, since a directory above the sandbox may itself
    // be a link and the plain path would then differ.
    const auto real = [](const FolderItem& item) { return FolderItem(QFileInfo(item.AbsolutePath()).canonicalFilePath()); };
    const FolderItem nested = FolderItem(base + QStringLiteral("/boot/x/nested"));

    struct Case {
        const char* what;
        FolderItem item;
        QString kind;
        FolderItem shown;  // the folder's item
    };
    // Kept in a variable because it is opened again after the loop. The link named chain points at
    // it by name, which makes two hops: chain, dirlink, nested.
    const FolderItem dirlink = link("dirlink", QStringLiteral("nested"));
    const std::vector<Case> cases = {
        {"a link to a folder", dirlink, QStringLiteral("TavraFolder"), real(nested)},
        {"a chain of links", link("chain", QStringLiteral("dirlink")), QStringLiteral("TavraFolder"), real(nested)},
        {"a link to its own folder", link("selfloop", QStringLiteral(".")), QStringLiteral("TavraFolder"), real(nested.Parent())},
        {"a link to the trash's files", link("bin", SpecialFolder::Trash().AbsolutePath()), QStringLiteral("TavraTrashFolder"),
         SpecialFolder::Trash()},
        {"a link to the Desktop", link("desk", volumes->Desktop().AbsolutePath()), QStringLiteral("TavraDesktopFolder"),
         volumes->Desktop()},
        {"a link to a pickup", link("list.pickup", pickup.AbsolutePath()), QStringLiteral("TavraPickUpFolder"), real(pickup)},
        {"a dangling link", link("dangling", QStringLiteral("/nonexistent-tavra")), QStringLiteral("TavraFolder"), FolderItem()},
        {"a looping link", link("loop1", QStringLiteral("loop1")), QStringLiteral("TavraFolder"), FolderItem()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TavraFolderPtr folder = TavraFolderMng::NewTavraFolder(c.item);
        ASSERT_NE(folder, nullptr);
        EXPECT_EQ(folder->ClassName(), c.kind);
        // A null shown item marks the links that lead nowhere; their folder must stand on the link
        // itself.
        EXPECT_EQ(folder->TrueFolderItem(), c.shown.IsNull() ? c.item : c.shown);
    }
    // The main view follows links too. The one entry is itself a folder, so this also relies on
    // the reset loader type, whose flags leave folders in the listing. Contents are numbered from
    // 1.
    const TavraFolderPtr opened = TavraFolderMng::NewTavraFolderForMainView(dirlink);
    ASSERT_EQ(opened->Count(), 1);
    EXPECT_EQ(opened->GetContentsAtNum(1)->TrueFolderItem().Name(), QStringLiteral("deeper"));
}

TEST_F(TavraFolderMngTest, TheTrashGoesByItsOwnNameWhereverItIsNamed) {
    ScopedFakeVolumes volumes;
    const FolderItem homeTrash = volumes->HomeTrash();
    // The name does double duty: it is the expected display name, and an item counts as trash
    // exactly when that name is ゴミ箱. A folder inside the trash keeps its own name and is not the
    // trash, and no item gives an empty name.
    const struct {
        FolderItem item;
        QString name;
    } cases[] = {
        {homeTrash.Child(QStringLiteral("files")), QStringLiteral("ゴミ箱")},
        {homeTrash, QStringLiteral("ゴミ箱")},
        {volumes->Base().Child(QStringLiteral("card")).Child(QStringLiteral(".Trash")), QStringLiteral("ゴミ箱")},
        {homeTrash.Child(QStringLiteral("files")).Child(QStringLiteral("photos")), QStringLiteral("photos")},
        {volumes->Home().Child(QStringLiteral("Pictures")), QStringLiteral("Pictures")},
        {FolderItem(), QString()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TavraFolderMng::DisplayNameOf(c.item), c.name) << c.item.AbsolutePath().toStdString();
        EXPECT_EQ(TavraFolderMng::IsTrashItem(c.item), c.name == QStringLiteral("ゴミ箱"));
    }
    // The name worked out from the item alone must agree with the one the finished folder reports.
    EXPECT_EQ(TavraFolderMng::DisplayNameOf(homeTrash.Child(QStringLiteral("files"))),
              TavraFolderMng::NewTavraFolder(homeTrash.Child(QStringLiteral("files")))->DisplayName());
}

TEST_F(TavraFolderMngTest, TrashAndComputerIgnoreTheItemAndPickupsAreOnePerFile) {
    ScopedFakeVolumes volumes;
    // This trash lies on another volume than the one SpecialFolder::Trash() names, so the two
    // items can be told apart.
    const FolderItem trashName = volumes->Base().Child(QStringLiteral("card")).Child(QStringLiteral(".Trash"));
    const TavraFolderPtr trash = TavraFolderMng::NewTavraFolder(trashName);
    EXPECT_EQ(trash->TrueFolderItem(), SpecialFolder::Trash()) << "the item given plays no further part";
    const TavraFolderPtr computer = TavraFolderMng::NewTavraFolder(volumes->BootVolume().Child(QStringLiteral("Volumes")));
    EXPECT_EQ(computer->TrueFolderItem(), FolderItem::Volume(0));

    const FolderItem file = volumes->Base().Child(QStringLiteral("list.pickup"));
    // Holding this pointer keeps the object alive through the lookups below, so an equal address
    // can only mean the same pickup and not a new one at a reused place.
    const TavraFolderPtr first = TavraFolderMng::NewTavraFolder(file);
    EXPECT_TRUE(file.Exists()) << "a missing pickup file is made by the pickup";
    EXPECT_EQ(TavraFolderMng::NewTavraFolder(file), first);
    EXPECT_EQ(TavraFolderMng::NewTavraFolderForMainView(file), first);
    EXPECT_EQ(TavraPickUpFolder::LiveFor(file), first);
}

TEST_F(TavraFolderMngTest, DesktopTakesTheLoadersFlagsIntoItsOwnLoader) {
    ScopedFakeVolumes volumes;
    auto loader = std::make_shared<TavraFolderLoader>();
    // Set away from its default, so that finding it in the Desktop's loader proves the flags were
    // taken over and not just left at their start values.
    loader->IsRidFolder = true;
    const TavraFolderPtr desktop = TavraFolderMng::NewTavraFolder(volumes->Desktop(), loader);
    EXPECT_EQ(desktop->ClassName(), QStringLiteral("TavraDesktopFolder"));
    // The cast succeeds only if the Desktop has a loader of its own class; the plain loader passed
    // in would give null here.
    const auto desktopLoader = std::dynamic_pointer_cast<TavraDesktopFolderLoader>(desktop->GetLoader());
    ASSERT_NE(desktopLoader, nullptr);
    EXPECT_EQ(FlagsOf(*desktopLoader), (Flags{false, true, true, true, false}));

    const TavraFolderPtr plainDesktop = TavraFolderMng::NewTavraFolder(volumes->Desktop());
    const TavraFolderLoaderPtr plainLoader = plainDesktop->GetLoader();
    ASSERT_NE(std::dynamic_pointer_cast<TavraDesktopFolderLoader>(plainLoader), nullptr);
    EXPECT_EQ(FlagsOf(*plainLoader), kDefaults);
}

TEST_F(TavraFolderMngTest, MainViewLoaderFollowsLoaderType) {
    ScopedFakeVolumes volumes;
    const FolderItem pictures = volumes->Pictures();
    struct Case {
        const char* type;
        Flags flags;
    };
    // Types match without regard to letter case but otherwise exactly: Recursive works, while
    // recursive with a trailing blank falls back to the defaults, as do an empty or unknown word.
    const std::vector<Case> cases = {
        {"recursive", {true, true, true, true, true}},
        {"img", {true, true, true, true, false}},
        {"file", {false, true, true, true, false}},
        {"imgAndFolder", {true, false, true, true, false}},
        {"invisible", {false, false, false, false, false}},
        {"default", kDefaults},
        {"", kDefaults},
        {"Recursive", {true, true, true, true, true}},
        {"IMGANDFOLDER", {true, false, true, true, false}},
        {"recursive ", kDefaults},
        {"images", kDefaults},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        TavraFolderMng::SetLoaderType(QString::fromLatin1(c.type));
        const TavraFolderPtr folder = TavraFolderMng::NewTavraFolderForMainView(pictures);
        EXPECT_EQ(folder->ClassName(), QStringLiteral("TavraFolder"));
        // Stops the test before the next line dereferences the loader. Even the default type has
        // to supply one here, whereas NewTavraFolder leaves a plain folder without.
        ASSERT_NE(folder->GetLoader(), nullptr);
        EXPECT_EQ(FlagsOf(*folder->GetLoader()), c.flags);
        EXPECT_EQ(folder->GetUpdateOnChange(), !c.flags.recursive) << "a recursive listing is not re-listed on change";

        const TavraFolderPtr desktop = TavraFolderMng::NewTavraFolderForMainView(volumes->Desktop());
        ASSERT_NE(desktop->GetLoader(), nullptr);
        EXPECT_EQ(FlagsOf(*desktop->GetLoader()), c.flags) << "the Desktop takes the filters too";
    }

    // A change of the setting reaches only folders made afterwards.
    TavraFolderMng::SetLoaderType(QStringLiteral("file"));
    const TavraFolderPtr before = TavraFolderMng::NewTavraFolderForMainView(pictures);
    TavraFolderMng::SetLoaderType(QStringLiteral("img"));
    // These are still the flags of file, with noImg clear, although the type is img by now.
    EXPECT_EQ(FlagsOf(*before->GetLoader()), (Flags{false, true, true, true, false}));
    // A folder made after the change has a loader object of its own, so loaders are not shared
    // between main view folders.
    EXPECT_NE(TavraFolderMng::NewTavraFolderForMainView(pictures)->GetLoader(), before->GetLoader());

    // No item: a plain folder on nothing, still with the filters.
    const TavraFolderPtr none = TavraFolderMng::NewTavraFolderForMainView(FolderItem());
    EXPECT_EQ(none->ClassName(), QStringLiteral("TavraFolder"));
    EXPECT_TRUE(none->TrueFolderItem().IsNull());
    // The type is still img from the step above, which is where these flags come from.
    EXPECT_EQ(FlagsOf(*none->GetLoader()), (Flags{true, true, true, true, false}));
}

// ---- Settings.

struct Settings {
    // The fields stand in the order in which Current and Assign go through the settings, and the
    // constants below fill them by position.
    int32_t previewSize;
    bool pict, fork;
    QString loaderType;
    bool gcd;
    int32_t gcdMinSize;
    friend bool operator==(const Settings&, const Settings&) = default;
};

// The loader type is put in quotes so that an empty one can be seen in a failure message.
std::ostream& operator<<(std::ostream& os, const Settings& s) {
    return os << s.previewSize << ' ' << s.pict << ' ' << s.fork << " '" << s.loaderType.toStdString() << "' " << s.gcd
              << ' ' << s.gcdMinSize;
}

Settings Current() {
    using namespace TavraFolderMng;
    // Must list the getters in the field order of Settings; pict and fork are both bool, so
    // swapping them would compile unnoticed.
    return {PICTResourcePreviewSize(),  ShouldCreatePICTResouce(), ShouldCreateResourceForkAutomaticaly(),
            LoaderType(),               LoadPreviewWithGCD(),      LoadPreviewWithGCDMinSize()};
}

// Changes the values in memory only; they reach the AppPref dictionary with SaveTavraFolderMng.
void Assign(const Settings& s) {
    using namespace TavraFolderMng;
    SetPICTResourcePreviewSize(s.previewSize);
    SetShouldCreatePICTResouce(s.pict);
    SetShouldCreateResourceForkAutomaticaly(s.fork);
    SetLoaderType(s.loaderType);
    SetLoadPreviewWithGCD(s.gcd);
    SetLoadPreviewWithGCDMinSize(s.gcdMinSize);
}

// The values after ResetTavraFolderMng.
const Settings kStart{128, false, false, QString(), true, 3145728};
// After InitTavraFolderMng's first step, with nothing read.
const Settings kStepOne{128, true, true, QString(), true, 3145728};
// Differs from kStepOne in all six fields, so any setting that Init fails to read from the store
// shows up in a comparison.
const Settings kOther{200, false, false, QStringLiteral("recursive"), false, 1024};

TEST_F(TavraFolderMngTest, SettingsSurviveSaveAndInitInTheirOwnKeys) {
    EXPECT_EQ(Current(), kStart);
    // The store has to be open before the save below, or nothing would be stored.
    AppPref::InitAppPref();
    Assign(kOther);
    TavraFolderMng::SaveTavraFolderMng();

    const DictionaryPtr stored = AppPref::AppPref_GetDict(QStringLiteral("Class:TavraFolder"));
    ASSERT_NE(stored, nullptr);
    QStringList keys;
    for (const Variant& key : stored->Keys()) keys << key.StringValue();
    // Compares the order as well as the names: the marker, the two version entries, then the six
    // settings in the order of Settings.
    EXPECT_EQ(keys, (QStringList{"Class:TavraFolder", "Info:LeastVer", "Info:Version", "PICTResourcePreviewSize",
                                 "ShouldCreatePICTResouce", "ShouldCreateResourceForkAutomaticaly", "LoaderType",
                                 "LoadPreviewWithGCD", "LoadPreviewWithGCDMinSize"}));
    EXPECT_EQ(stored->Value("Class:TavraFolder").VarType(), Variant::TypeBoolean);
    EXPECT_EQ(stored->Value("Info:LeastVer").VarType(), Variant::TypeInt32);
    EXPECT_EQ(stored->Value("Info:LeastVer").Int32Value(), 100);
    EXPECT_EQ(stored->Value("Info:Version").Int32Value(), 100);
    EXPECT_EQ(stored->Value("LoaderType").VarType(), Variant::TypeString);

    // Through the preference file, as at the next start.
    AppPref::SaveAppPref();
    // Closing the store and resetting the settings wipes both copies in memory, so kOther can only
    // come back from the file just written.
    AppPref::ReleaseAppPref();
    TavraFolderMng::ResetTavraFolderMng();
    AppPref::InitAppPref();
    TavraFolderMng::InitTavraFolderMng();
    EXPECT_EQ(Current(), kOther);

    // Keys of another version are not carried over by the next save.
    stored->SetValue("FutureKey", 1);
    // The dictionary fetched before the restart is still held, so it goes back in whole with one
    // foreign key. The save then has to replace it, not merge into it.
    AppPref::AppPref_SetDict(QStringLiteral("Class:TavraFolder"), stored);
    TavraFolderMng::SaveTavraFolderMng();
    EXPECT_FALSE(AppPref::AppPref_GetDict(QStringLiteral("Class:TavraFolder"))->HasKey("FutureKey"));
}

TEST_F(TavraFolderMngTest, StoredDictionariesThatAreIgnoredWhole) {
    struct Case {
        const char* what;
        // An empty function stands for the case in which the whole dictionary is taken away.
        std::function<void(Dictionary&)> change;  // applied to a complete stored dictionary
    };
    // 101 is the lowest value refused; a LeastVer of 100 is read, as the save and init test and
    // the one after this show.
    const std::vector<Case> cases = {
        {"LeastVer 101", [](Dictionary& d) { d.SetValue("Info:LeastVer", 101); }},
        {"LeastVer far above", [](Dictionary& d) { d.SetValue("Info:LeastVer", 100000); }},
        {"no marker", [](Dictionary& d) { d.Remove("Class:TavraFolder"); }},
        {"no dictionary at all", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TavraFolderMng::ResetTavraFolderMng();
        // Closes and reopens the store so that each case begins with a complete dictionary saved
        // anew, not the one the previous case altered.
        AppPref::ReleaseAppPref();
        AppPref::InitAppPref();
        Assign(kOther);
        TavraFolderMng::SaveTavraFolderMng();
        if (c.change) {
            const DictionaryPtr dict = AppPref::AppPref_GetDict(QStringLiteral("Class:TavraFolder"));
            c.change(*dict);
            AppPref::AppPref_SetDict(QStringLiteral("Class:TavraFolder"), dict);
        } else {
            AppPref::AppPref_SetDict(QStringLiteral("Class:TavraFolder"), nullptr);
        }
        // Needed for the comparison with kStepOne: Init's first step sets only preview size, pict
        // and fork. Without the reset the loader type and the two GCD values would still be those
        // of kOther.
        TavraFolderMng::ResetTavraFolderMng();
        TavraFolderMng::InitTavraFolderMng();
        EXPECT_EQ(Current(), kStepOne);
    }
    EXPECT_TRUE(syslog.Lines().empty()) << "nothing is logged";

    // Without an open store: nothing read, nothing stored.
    AppPref::ReleaseAppPref();
    Assign(kOther);
    TavraFolderMng::InitTavraFolderMng();
    // Traced from kOther: 200, false, false become 128, true, true, while recursive, false and
    // 1024 stay because no reset came before.
    EXPECT_EQ(Current(), (Settings{128, true, true, QStringLiteral("recursive"), false, 1024}))
        << "the step-one values, the other three as they were";
    // Nothing is compared afterwards; the call only has to return without throwing when no store
    // is open.
    TavraFolderMng::SaveTavraFolderMng();
}

TEST_F(TavraFolderMngTest, LeastVer100IsReadAndOptionalKeysDefault) {
    AppPref::InitAppPref();
    // Holds the marker, LeastVer and the three required settings. Info:Version is absent too, and
    // Init must not mind.
    auto dict = NewDictionary();
    dict->SetValue("class:tavrafolder", true);  // keys compare without regard to letter case
    dict->SetValue("Info:LeastVer", 100);
    dict->SetValue("PICTResourcePreviewSize", 64);
    dict->SetValue("ShouldCreatePICTResouce", false);
    dict->SetValue("ShouldCreateResourceForkAutomaticaly", false);
    AppPref::AppPref_SetDict(QStringLiteral("Class:TavraFolder"), dict);
    // Fills memory with other values first. The expected empty type, true and 3145728 therefore
    // show that Init puts defaults in for missing optional keys and does not keep what was there,
    // unlike when no dictionary is read.
    Assign(kOther);
    TavraFolderMng::InitTavraFolderMng();
    EXPECT_EQ(Current(), (Settings{64, false, false, QString(), true, 3145728}));
}

TEST_F(TavraFolderMngTest, MissingRequiredKeyLeavesInitWithTheKeysReadSoFar) {
    struct Case {
        const char* missing;
        // Init reads key by key on top of the step-one values. With ShouldCreatePICTResouce
        // missing, 200 has already been read but both bools are still true; with the next key
        // missing, pict has become false as well. The last three fields keep their reset values.
        Settings after;
    };
    // The stored values are kOther's; the keys after the missing one are never reached.
    const std::vector<Case> cases = {
        {"Info:LeastVer", kStepOne},
        {"PICTResourcePreviewSize", kStepOne},
        {"ShouldCreatePICTResouce", {200, true, true, QString(), true, 3145728}},
        {"ShouldCreateResourceForkAutomaticaly", {200, false, true, QString(), true, 3145728}},
    };
    AppPref::InitAppPref();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.missing);
        Assign(kOther);
        // Writes a complete dictionary again, which replaces the one that lost a key in the
        // previous pass.
        TavraFolderMng::SaveTavraFolderMng();
        const DictionaryPtr dict = AppPref::AppPref_GetDict(QStringLiteral("Class:TavraFolder"));
        dict->Remove(c.missing);
        AppPref::AppPref_SetDict(QStringLiteral("Class:TavraFolder"), dict);
        // Clears kOther from memory, so the values compared after the throw come only from the
        // reset, the first step and the keys read before it.
        TavraFolderMng::ResetTavraFolderMng();
        EXPECT_THROW(TavraFolderMng::InitTavraFolderMng(), KeyNotFoundException);
        EXPECT_EQ(Current(), c.after);
    }
}

}  // namespace
