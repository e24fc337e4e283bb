/*
 * Checks path handling, name sorting and shell escaping on text alone, and everything that touches
 * the disk on real files in a temporary folder. The files, links, times and modes a test starts
 * from are made with QFile and direct system calls, so a wrong answer from FolderItem can't hide
 * behind its own writing. The test then reaches the same entries through Root().Child() and
 * compares. Calls that change something answer with a bool and leave an errno value, or 0, in
 * LastErrorCode(), which has to be read before the next call on that item. Tests that need user
 * attributes or inode flags skip themselves where the file system has none.
 */
#include "framework/FolderItem.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// A temporary folder with files of chosen names, sizes and modification times.
class Sandbox : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test works on a folder that was
    // never made.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    FolderItem Root() const { return FolderItem(m_dir.path()); }
    // The bytes for direct system calls. The name is joined on as it stands, so it may also name
    // something that doesn't exist yet.
    QByteArray PathOf(const QString& name) const { return QFile::encodeName(m_dir.path() + '/' + name); }
    // An existing file of that name is emptied first. The data is flushed when f goes out of
    // scope, so the full size is on disk once this returns. A failed ASSERT leaves only this
    // helper, and the calling test runs on.
    void MakeFile(const QString& name, int size = 0) {
        QFile f(m_dir.path() + '/' + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(size, 'x'));
    }
    // Sets access and modification time alike, and on a link changes the link itself. The
    // nanoseconds must lie in 0 to 999,999,999 even before 1970, so -1.5 s is passed as -2 s plus
    // 500,000,000 ns.
    void SetModified(const QString& name, int64_t seconds, long nanoseconds) {
        const timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
        ASSERT_EQ(::utimensat(AT_FDCWD, PathOf(name).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
    }
    // Removes its folder when destroyed. GoogleTest builds a new fixture object for each test, so
    // each one starts with an empty folder.
    QTemporaryDir m_dir;
};

// None of these paths has to exist, as cleaning works on the text. ".." at the root stays at the
// root, and "~" is no shorthand here: "~/pics" counts as relative and gives the null item.
TEST(FolderItemPath, AbsolutePathsAreCleanedAndRelativeOnesRefused) {
    const struct {
        const char* in;
        const char* path;  // empty: the null item
        const char* name;
    } cases[] = {
        {"/home/user/pic.jpg", "/home/user/pic.jpg", "pic.jpg"},
        {"/home//user/./pic.jpg/", "/home/user/pic.jpg", "pic.jpg"},
        {"/home/user/../other", "/home/other", "other"},
        {"/..", "/", "/"},
        {"/", "/", "/"},
        {"/写真/夏.png", "/写真/夏.png", "夏.png"},
        {"relative/path", "", ""},
        {"./here", "", ""},
        {"", "", ""},
        {"~/pics", "", ""},
    };
    for (const auto& c : cases) {
        const FolderItem item(QString::fromUtf8(c.in));
        EXPECT_EQ(item.NativePath(), QString::fromUtf8(c.path)) << c.in;
        EXPECT_EQ(item.AbsolutePath(), item.NativePath());
        EXPECT_EQ(item.Name(), QString::fromUtf8(c.name)) << c.in;
        EXPECT_EQ(item.IsNull(), *c.path == '\0') << c.in;
    }
    // A C path ends at its first NUL, so "/a\0b" would reach the system as "/a", which is another
    // file. Such a path gives the null item instead.
    EXPECT_TRUE(FolderItem(QStringLiteral("/a") + QChar(0) + QStringLiteral("b")).IsNull());
    EXPECT_TRUE(FolderItem().IsNull());
    EXPECT_FALSE(FolderItem().Exists());
}

TEST(FolderItemPath, ParentAndChildWalkTheTree) {
    const FolderItem item(QStringLiteral("/home/user/pic.jpg"));
    EXPECT_EQ(item.Parent().NativePath(), QStringLiteral("/home/user"));
    // Three steps up from "/home/user/pic.jpg": "/home/user", "/home", "/".
    EXPECT_EQ(item.Parent().Parent().Parent().NativePath(), QStringLiteral("/"));
    EXPECT_TRUE(FolderItem(QStringLiteral("/")).Parent().IsNull()) << "the root has no parent";
    EXPECT_TRUE(FolderItem().Parent().IsNull());
    // The root already ends in a slash, so joining must not give "//etc".
    EXPECT_EQ(FolderItem(QStringLiteral("/")).Child(QStringLiteral("etc")).NativePath(), QStringLiteral("/etc"));
    EXPECT_EQ(item.Parent().Child(QStringLiteral("pic.jpg")), item);
    // Spaces at either end belong to the name and are not trimmed.
    EXPECT_EQ(item.Parent().Child(QStringLiteral(" 名前 .txt")).Name(), QStringLiteral(" 名前 .txt"));

    // None of these can name a direct child: the empty name and "." would mean the folder itself,
    // ".." its parent, a slash another level, and a NUL would cut the name short.
    const QString refused[] = {QString(), QStringLiteral("."), QStringLiteral(".."), QStringLiteral("a/b"),
                               QStringLiteral("/"), QStringLiteral("a") + QChar(0)};
    for (const QString& name : refused) {
        EXPECT_FALSE(FolderItem::IsValidName(name)) << name.toStdString();
        EXPECT_TRUE(item.Parent().Child(name).IsNull()) << name.toStdString();
    }
    EXPECT_TRUE(FolderItem::IsValidName(QStringLiteral("...")));
    EXPECT_TRUE(FolderItem().Child(QStringLiteral("a")).IsNull());
}

// A link stands for the end of its chain; a chain that ends nowhere (dangling, looping) has no
// original, and says why.
TEST_F(Sandbox, OriginalFollowsTheLinkChainAndIsNullWhereItEndsNowhere) {
    MakeFile(QStringLiteral("photo.jpg"));
    ASSERT_EQ(::mkdir(PathOf(QStringLiteral("sub")).constData(), 0755), 0);
    // A relative target is resolved from the folder the link lies in, so these links hold wherever
    // the temporary folder is made.
    ASSERT_EQ(::symlink("photo.jpg", PathOf(QStringLiteral("link")).constData()), 0);
    ASSERT_EQ(::symlink("link", PathOf(QStringLiteral("chain")).constData()), 0);
    ASSERT_EQ(::symlink("sub", PathOf(QStringLiteral("dirlink")).constData()), 0);
    ASSERT_EQ(::symlink(".", PathOf(QStringLiteral("selfloop")).constData()), 0);
    ASSERT_EQ(::symlink("/nonexistent-tavra", PathOf(QStringLiteral("dangling")).constData()), 0);
    ASSERT_EQ(::symlink("loop2", PathOf(QStringLiteral("loop1")).constData()), 0);
    ASSERT_EQ(::symlink("loop1", PathOf(QStringLiteral("loop2")).constData()), 0);
    // Original() answers with the real path, and the temporary folder may itself be reached
    // through a link. Expected paths are therefore built on the canonical folder, not on
    // m_dir.path().
    const QString real = QFileInfo(m_dir.path()).canonicalFilePath();

    const struct {
        const char* name;
        const char* original;  // relative to the real folder; nullptr: none; "-": the item itself
        int error;
    } cases[] = {
        {"photo.jpg", "-", 0},  {"sub", "-", 0},           {"absent", "-", 0},
        {"link", "photo.jpg", 0}, {"chain", "photo.jpg", 0}, {"dirlink", "sub", 0},
        {"selfloop", "", 0},      {"dangling", nullptr, ENOENT}, {"loop1", nullptr, ELOOP},
    };
    for (const auto& c : cases) {
        const FolderItem item = Root().Child(QString::fromUtf8(c.name));
        // Starts at a value no case expects, so a call that forgets to report success as 0 is
        // noticed.
        int error = -1;
        const FolderItem original = item.Original(&error);
        EXPECT_EQ(error, c.error) << c.name;
        // The null pointer has to be ruled out first, since the last branch dereferences
        // c.original. An item that is no link, even an absent one, comes back under its own path;
        // "selfloop" points to "." and so gives the folder itself, without a trailing slash.
        if (!c.original)
            EXPECT_TRUE(original.IsNull()) << c.name;
        else if (QByteArray(c.original) == "-")
            EXPECT_EQ(original, item) << c.name;
        else
            EXPECT_EQ(original.NativePath(), *c.original ? real + '/' + QString::fromUtf8(c.original) : real) << c.name;
    }
    EXPECT_TRUE(FolderItem().Original().IsNull());
}

TEST_F(Sandbox, FilesFoldersAliasesAndVisibility) {
    MakeFile(QStringLiteral("photo.jpg"), 1234);
    MakeFile(QStringLiteral(".hidden"));
    ASSERT_EQ(::mkdir(PathOf(QStringLiteral("sub")).constData(), 0755), 0);
    ASSERT_EQ(::symlink("photo.jpg", PathOf(QStringLiteral("link")).constData()), 0);
    ASSERT_EQ(::symlink("missing", PathOf(QStringLiteral("dangling")).constData()), 0);
    ASSERT_EQ(::symlink("sub", PathOf(QStringLiteral("sublink")).constData()), 0);

    // A link's length is that of its target text: 9 for "photo.jpg", 7 for "missing", 3 for "sub";
    // sizeof counts the closing NUL, hence the -1. A folder counts as 0, whatever size the file
    // system gives it. Visibility follows the name, so even the absent item is visible.
    const struct {
        const char* name;
        bool exists, directory, alias, visible;
        int64_t length;
    } cases[] = {
        {"photo.jpg", true, false, false, true, 1234},
        {".hidden", true, false, false, false, 0},
        {"sub", true, true, false, true, 0},
        {"link", true, false, true, true, int64_t(sizeof("photo.jpg") - 1)},
        {"dangling", true, false, true, true, int64_t(sizeof("missing") - 1)},
        {"sublink", true, false, true, true, 3},
        {"absent", false, false, false, true, 0},
    };
    for (const auto& c : cases) {
        const FolderItem item = Root().Child(QString::fromUtf8(c.name));
        EXPECT_EQ(item.Exists(), c.exists) << c.name;
        EXPECT_EQ(item.Directory(), c.directory) << c.name;
        EXPECT_EQ(item.IsAlias(), c.alias) << c.name << ": links are not followed";
        EXPECT_EQ(item.Visible(), c.visible) << c.name;
        EXPECT_EQ(item.Length(), c.length) << c.name;
        EXPECT_EQ(item.Info().has_value(), c.exists) << c.name;
    }
    const auto info = Root().Child(QStringLiteral("photo.jpg")).Info();
    // Has to be fatal: the lines below dereference the optional.
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->regular);
    EXPECT_NE(info->inode, 0u);
    EXPECT_TRUE(Root().Child(QStringLiteral("photo.jpg")).IsWriteable());
    EXPECT_TRUE(Root().Child(QStringLiteral("photo.jpg")).IsReadable());
    EXPECT_FALSE(Root().Child(QStringLiteral("absent")).IsReadable());
}

TEST_F(Sandbox, ModificationTimeKeepsNanoseconds) {
    MakeFile(QStringLiteral("a.png"));
    SetModified(QStringLiteral("a.png"), 1'700'000'000, 123'456'789);
    const FolderItem item = Root().Child(QStringLiteral("a.png"));
    EXPECT_EQ(item.ModificationTimeNs(), 1'700'000'000'123'456'789LL);
    // Near 1.7 billion a double moves in steps of about 0.24 microseconds, so seconds as a double
    // cannot keep single nanoseconds. Only ModificationTimeNs() can tell the two times set in this
    // test apart.
    EXPECT_DOUBLE_EQ(item.ModificationSeconds(), 1'700'000'000.123456789);
    // The 123.456789 ms are cut to 123, not carried further.
    EXPECT_EQ(item.ModificationDate().toMSecsSinceEpoch(), 1'700'000'000'123LL);
    EXPECT_TRUE(item.CreationDate().isValid());

    // A change within the same second is still seen.
    SetModified(QStringLiteral("a.png"), 1'700'000'000, 123'456'790);
    // The item was made before the file changed, so this also shows that the time is read afresh
    // and not kept from the first call.
    EXPECT_GT(item.ModificationTimeNs(), 1'700'000'000'123'456'789LL);
    // Before 1970.
    SetModified(QStringLiteral("a.png"), -2, 500'000'000);
    // -2 s plus 0.5 s is -1.5 s: the nanoseconds count forward from the second before, so they are
    // added, not subtracted.
    EXPECT_EQ(item.ModificationTimeNs(), -1'500'000'000LL);
    EXPECT_EQ(item.ModificationDate().toMSecsSinceEpoch(), -1'500LL);

    const FolderItem absent = Root().Child(QStringLiteral("none"));
    // 0 is also the time of a file stamped exactly at the start of 1970. The invalid date below is
    // what tells an absent item from that one.
    EXPECT_EQ(absent.ModificationTimeNs(), 0);
    EXPECT_FALSE(absent.ModificationDate().isValid());
}

TEST_F(Sandbox, ListingIsSortedNaturallyWithoutRegardToCase) {
    for (const char* name : {"file10.jpg", "File2.jpg", "file1.jpg", "b.txt", "A.txt", "file02.jpg", "写真.jpg", "_x"})
        MakeFile(QString::fromUtf8(name));
    ASSERT_EQ(::mkdir(PathOf(QStringLiteral("Folder3")).constData(), 0755), 0);

    QStringList names;
    // Folders are not grouped: Folder3 stands among the files, after file10 because "fi" sorts
    // before "fo". file10 follows file02 because 10 is more than 2.
    for (const FolderItem& child : Root().Children()) names << child.Name();
    // file02 and File2 are equal by name; their bytes order them ("F" before "f").
    const QStringList expected = {"_x",        "A.txt",     "b.txt",      "file1.jpg", "File2.jpg",
                                  "file02.jpg", "file10.jpg", "Folder3", QStringLiteral("写真.jpg")};
    EXPECT_EQ(names, expected) << names.join(", ").toStdString();

    FolderItem root = Root();
    // Eight files and one folder, so the valid positions are 1 to 9 and both neighbours, 0 and 10,
    // give the null item.
    ASSERT_EQ(root.Count(), 9);
    EXPECT_EQ(root.Item(1).Name(), QStringLiteral("_x"));
    EXPECT_EQ(root.Item(9).Name(), QStringLiteral("写真.jpg"));
    EXPECT_TRUE(root.Item(0).IsNull()) << "1-based";
    EXPECT_TRUE(root.Item(10).IsNull());
    EXPECT_EQ(root.Item(4).Parent(), root);

    EXPECT_TRUE(Root().Child(QStringLiteral("A.txt")).Children().empty()) << "a file lists nothing";
}

// Nothing exists under /x, so sorting has only the names to go by. IMG3 and img003 are equal in
// value and letters, and their bytes decide ("I" before "i"); img3b has a letter more and follows
// both.
TEST(FolderItemSort, NumbersInNamesCompareByValue) {
    std::vector<FolderItem> items;
    for (const char* name : {"img100", "img20", "IMG3", "img3b", "img003", "img"})
        items.push_back(FolderItem(QStringLiteral("/x/") + QString::fromLatin1(name)));
    FolderItem::SortByName(items);
    QStringList names;
    for (const FolderItem& i : items) names << i.Name();
    EXPECT_EQ(names, QStringList({"img", "IMG3", "img003", "img3b", "img20", "img100"}))
        << names.join(", ").toStdString();
}

TEST_F(Sandbox, CreateAsFolderMakesOneLevelAndReportsErrors) {
    FolderItem made = Root().Child(QStringLiteral("新しいフォルダ"));
    EXPECT_TRUE(made.CreateAsFolder());
    EXPECT_EQ(made.LastErrorCode(), 0);
    EXPECT_TRUE(made.Directory());
    EXPECT_FALSE(made.CreateAsFolder()) << "it exists already";
    EXPECT_EQ(made.LastErrorCode(), EEXIST);
    // The parent "no" is missing too. It is not made along the way, so the call fails with ENOENT.
    FolderItem deep = Root().Child(QStringLiteral("no")).Child(QStringLiteral("deeper"));
    EXPECT_FALSE(deep.CreateAsFolder());
    EXPECT_EQ(deep.LastErrorCode(), ENOENT);
    FolderItem null;
    EXPECT_FALSE(null.CreateAsFolder());
}

// The cut is at the last dot, unless that dot is the first or the last character. In "a..b" it is
// the second dot, which leaves "a."; in ".hidden.txt" the dot before "txt" goes and the leading
// one stays.
TEST(FolderItemNames, DisplayNameDropsTheLastExtensionOnlyWhileHidden) {
    const struct {
        const char* name;
        bool hidden;
        const char* shown;
    } cases[] = {
        {"photo.jpg", true, "photo"},
        {"photo.jpg", false, "photo.jpg"},
        {"archive.tar.gz", true, "archive.tar"},
        {".profile", true, ".profile"},
        {".hidden.txt", true, ".hidden"},
        {"noext", true, "noext"},
        {"trailing.", true, "trailing."},
        {"a..b", true, "a."},
        {"写真.JPG", true, "写真"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FolderItem::DisplayNameOf(QString::fromUtf8(c.name), c.hidden), QString::fromUtf8(c.shown))
            << c.name << (c.hidden ? " hidden" : " shown");
}

TEST(FolderItemNames, ShellPathEscapesWhatTheShellWouldRead) {
    const struct {
        const char* path;
        const char* escaped;
    } cases[] = {
        {"/home/u/pic.jpg", "/home/u/pic.jpg"},
        {"/a b/c", "/a\\ b/c"},
        {"/x/it's \"q\"", "/x/it\\'s\\ \\\"q\\\""},
        {"/$HOME/`x`", "/\\$HOME/\\`x\\`"},
        {"/a&b;c|d", "/a\\&b\\;c\\|d"},
        {"/*?[]{}", "/\\*\\?\\[\\]\\{\\}"},
        {"/(x)<y>!#~=", "/\\(x\\)\\<y\\>\\!\\#\\~\\="},
        {"/back\\slash\ttab", "/back\\\\slash\\\ttab"},
        {"/a\nb", "/a'\n'b"},
        {"/写真/夏 1.png", "/写真/夏\\ 1.png"},
    };
    for (const auto& c : cases) {
        const FolderItem item(QString::fromUtf8(c.path));
        EXPECT_EQ(item.ShellPath(), QString::fromUtf8(c.escaped)) << c.path;
    }
    EXPECT_EQ(FolderItem().ShellPath(), QString());

    // The shell itself reads every escaped path back as it was.
    for (const auto& c : cases) {
        QProcess sh;
        // With '%s' printf writes its argument as it is, without reading backslashes or percent
        // signs in it, and adds no newline. The output can so be compared with the path exactly. A
        // missing escape would split the path, expand it or end the command.
        sh.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("printf '%s' ") + QString::fromUtf8(c.escaped)});
        ASSERT_TRUE(sh.waitForFinished()) << c.path;
        EXPECT_EQ(QString::fromUtf8(sh.readAllStandardOutput()), QString::fromUtf8(c.path)) << c.path;
    }
}

// Skips the test when the sandbox's file system keeps no user attributes.
#define REQUIRE_USER_ATTRIBUTES(item)                                                                    \
    do {                                                                                                 \
        FolderItem probe_ = (item);                                                                      \
        if (!probe_.SetAttribute("user.tavra.probe", "1"))                                               \
            GTEST_SKIP() << "the file system under " << probe_.NativePath().toStdString()                \
                         << " keeps no user attributes (errno " << probe_.LastErrorCode() << ")";        \
        probe_.RemoveAttribute("user.tavra.probe");                                                      \
    } while (false)

TEST_F(Sandbox, TypeCreatorAndHiddenExtensionRoundTrip) {
    MakeFile(QStringLiteral("photo.jpg"));
    FolderItem item = Root().Child(QStringLiteral("photo.jpg"));
    // This is a macro because GTEST_SKIP returns from the function it stands in; within a helper
    // function it would leave only the helper, and the test would run on.
    REQUIRE_USER_ATTRIBUTES(item);

    EXPECT_EQ(item.MacType(), QString());
    EXPECT_EQ(item.MacCreator(), QString());
    // The rows build on each other, as they all write to the same file: the refused "TOOLONG" must
    // still read "GIF " from the row before. Length counts in characters, not bytes, so the two
    // characters of "写真" get two spaces although they take six bytes in UTF-8.
    const struct {
        const char* code;
        bool ok;
        const char* stored;  // what MacType answers afterwards
    } cases[] = {
        {"JPEG", true, "JPEG"},
        {"GIF", true, "GIF "},       // padded to four
        {"TOOLONG", false, "GIF "},  // refused, the old code stays
        {"写真", true, "写真  "},
        {"", true, ""},  // removes it
        {"8BIM", true, "8BIM"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(item.SetMacType(QString::fromUtf8(c.code)), c.ok) << c.code;
        // The row after the refused one expects 0 again, so a success has to clear the earlier
        // EINVAL.
        EXPECT_EQ(item.LastErrorCode(), c.ok ? 0 : EINVAL) << c.code;
        EXPECT_EQ(item.MacType(), QString::fromUtf8(c.stored)) << c.code;
    }
    EXPECT_TRUE(item.SetMacCreator(QStringLiteral("prvw")));
    EXPECT_EQ(item.MacCreator(), QStringLiteral("prvw"));
    EXPECT_EQ(item.MacType(), QStringLiteral("8BIM")) << "type and creator are kept apart";
    // Writes the attribute behind MacType() directly, past the length check in SetMacType(), as
    // another program could.
    ASSERT_TRUE(item.SetAttribute("user.tavra.type", "TOO LONG"));
    EXPECT_EQ(item.MacType(), QString()) << "a malformed code reads as none";

    // Without the attribute the extension is shown; only the stored "1" hides it.
    EXPECT_TRUE(item.ExtensionVisible());
    EXPECT_EQ(item.DisplayName(), QStringLiteral("photo.jpg"));
    ASSERT_TRUE(item.SetExtensionVisible(false));
    EXPECT_EQ(item.Attribute("user.tavra.hideext"), std::optional<QByteArray>("1"));
    EXPECT_FALSE(item.ExtensionVisible());
    EXPECT_EQ(item.DisplayName(), QStringLiteral("photo"));
    ASSERT_TRUE(item.SetExtensionVisible(true));
    EXPECT_FALSE(item.Attribute("user.tavra.hideext").has_value()) << "showing removes the attribute";
    EXPECT_EQ(item.DisplayName(), QStringLiteral("photo.jpg"));
}

TEST_F(Sandbox, AttributesKeepBytesAndLeaveLinksAlone) {
    MakeFile(QStringLiteral("a.png"));
    ASSERT_EQ(::symlink("a.png", PathOf(QStringLiteral("link")).constData()), 0);
    FolderItem file = Root().Child(QStringLiteral("a.png"));
    REQUIRE_USER_ATTRIBUTES(file);

    // An absent attribute is an empty optional, so it can be told from one that is present with an
    // empty value.
    EXPECT_FALSE(file.Attribute("user.none").has_value());
    EXPECT_EQ(file.LastErrorCode(), ENODATA);
    // The length 4 is given because the literal would otherwise end at its NUL. With the 2000
    // bytes after it the value has 2004, and all of them must come back.
    const QByteArray binary = QByteArray("a\0b\xff", 4) + QByteArray(2000, 'z');
    ASSERT_TRUE(file.SetAttribute("user.xdg.comment", binary));
    EXPECT_EQ(file.Attribute("user.xdg.comment"), std::optional<QByteArray>(binary));
    EXPECT_TRUE(file.RemoveAttribute("user.xdg.comment"));
    EXPECT_TRUE(file.RemoveAttribute("user.xdg.comment")) << "removing what is not there succeeds";
    EXPECT_FALSE(file.Attribute("user.xdg.comment").has_value());

    // The target gets a code first, so reading through the link by mistake would show "PNGf"
    // instead of nothing.
    ASSERT_TRUE(file.SetMacType(QStringLiteral("PNGf")));
    FolderItem link = Root().Child(QStringLiteral("link"));
    EXPECT_EQ(link.MacType(), QString()) << "the link's own attributes, not its target's";
    EXPECT_FALSE(link.SetMacType(QStringLiteral("JPEG"))) << "Linux keeps no user attributes on links";
    EXPECT_NE(link.LastErrorCode(), 0);
    // Still the old code, so the refused write on the link did not reach its target either.
    EXPECT_EQ(file.MacType(), QStringLiteral("PNGf"));

    FolderItem null;
    EXPECT_FALSE(null.Attribute("user.x").has_value());
    EXPECT_FALSE(null.SetAttribute("user.x", "1"));
    EXPECT_EQ(null.LastErrorCode(), EINVAL);
}

// The file exists but can't store the attributes, so writing fails with an error while reading
// falls back to the defaults: no type, extension shown.
TEST(FolderItemAttributes, FileSystemsWithoutUserAttributesFailSoftly) {
    FolderItem item(QStringLiteral("/proc/self/comm"));
    if (!item.Exists()) GTEST_SKIP() << "no /proc here";
    EXPECT_FALSE(item.SetMacType(QStringLiteral("TEXT")));
    EXPECT_NE(item.LastErrorCode(), 0);
    EXPECT_EQ(item.MacType(), QString());
    EXPECT_TRUE(item.ExtensionVisible());
    EXPECT_FALSE(item.SetExtensionVisible(false));
    EXPECT_EQ(item.DisplayName(), QStringLiteral("comm"));
}

// Looks at a link itself, not its target, and keeps the permission bits with setuid, setgid and
// sticky. A failed lstat gives 0, which can't be told from a mode of 0.
mode_t modeOf(const QByteArray& path) {
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// The mask can only be read by setting another, so it is put back at once. It belongs to the whole
// process: a file made by another thread between the two calls would get its mode unmasked.
mode_t currentUmask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

TEST_F(Sandbox, LockingTogglesTheWriteBits) {
    MakeFile(QStringLiteral("a.jpg"));
    ASSERT_EQ(::mkdir(PathOf(QStringLiteral("folder")).constData(), 0755), 0);
    ASSERT_EQ(::symlink("a.jpg", PathOf(QStringLiteral("link")).constData()), 0);
    // The write bits a new file may get: with umask 022 that is 0200, with 002 it is 0220.
    const mode_t allowedWrite = ~currentUmask() & 0222;

    for (const char* name : {"a.jpg", "folder"}) {
        const QByteArray path = PathOf(QString::fromLatin1(name));
        ASSERT_EQ(::chmod(path.constData(), 0664), 0);
        FolderItem item = Root().Child(QString::fromLatin1(name));
        EXPECT_FALSE(item.Locked()) << name;
        ASSERT_TRUE(item.SetLocked(true)) << name;
        EXPECT_EQ(modeOf(path), mode_t(0444)) << name << ": every write bit goes";
        EXPECT_TRUE(item.Locked()) << name;
        ASSERT_TRUE(item.SetLocked(false)) << name;
        // The mode from before locking is not brought back. With umask 022 the 0664 comes back as
        // 0644, with 002 as 0664. The owner's bit is set even if the umask forbids it, or the item
        // would stay locked.
        EXPECT_EQ(modeOf(path), mode_t(0444 | S_IWUSR | allowedWrite)) << name;
        EXPECT_FALSE(item.Locked()) << name;
        // Only the owner's bit counts.
        ASSERT_EQ(::chmod(path.constData(), 0577), 0);
        // In 0577 group and others may write but the owner may not, and that alone makes it
        // locked.
        EXPECT_TRUE(item.Locked()) << name;
    }

    FolderItem link = Root().Child(QStringLiteral("link"));
    // a.jpg was left at 0577 and so is locked here; the link to it still says no, as it isn't
    // followed.
    EXPECT_FALSE(link.Locked());
    EXPECT_FALSE(link.SetLocked(true));
    EXPECT_EQ(link.LastErrorCode(), EOPNOTSUPP);
    FolderItem absent = Root().Child(QStringLiteral("absent"));
    EXPECT_FALSE(absent.Locked());
    EXPECT_FALSE(absent.SetLocked(true));
    EXPECT_EQ(absent.LastErrorCode(), ENOENT);
}

TEST_F(Sandbox, ImmutableFilesAreLocked) {
    MakeFile(QStringLiteral("stone.jpg"));
    const QByteArray path = PathOf(QStringLiteral("stone.jpg"));
    const int fd = ::open(path.constData(), O_RDONLY);
    ASSERT_GE(fd, 0);
    int flags = 0;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) {
        ::close(fd);
        GTEST_SKIP() << "the file system keeps no inode flags";
    }
    // Added to the flags already there, so that setting the old value again later restores them
    // all.
    int immutable = flags | FS_IMMUTABLE_FL;
    if (::ioctl(fd, FS_IOC_SETFLAGS, &immutable) != 0) {
        ::close(fd);
        GTEST_SKIP() << "setting the immutable flag needs CAP_LINUX_IMMUTABLE";
    }
    const FolderItem item = Root().Child(QStringLiteral("stone.jpg"));
    // The answer is kept and checked only after the flag is cleared. An immutable file can't be
    // deleted, so leaving the test before that would leave the temporary folder behind.
    const bool locked = item.Locked();
    ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
    ::close(fd);
    EXPECT_TRUE(locked) << "immutable although its mode lets the owner write";
    // The same item answers differently once the flag is gone, so the flag is looked up on each
    // call.
    EXPECT_FALSE(item.Locked());
}
}  // namespace
