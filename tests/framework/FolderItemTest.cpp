#include "framework/FolderItem.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// A temporary folder with files of chosen names, sizes and modification times.
class Sandbox : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    FolderItem Root() const { return FolderItem(m_dir.path()); }
    QByteArray PathOf(const QString& name) const { return QFile::encodeName(m_dir.path() + '/' + name); }
    void MakeFile(const QString& name, int size = 0) {
        QFile f(m_dir.path() + '/' + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(size, 'x'));
    }
    void SetModified(const QString& name, int64_t seconds, long nanoseconds) {
        const timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
        ASSERT_EQ(::utimensat(AT_FDCWD, PathOf(name).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
    }
    QTemporaryDir m_dir;
};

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
    EXPECT_TRUE(FolderItem(QStringLiteral("/a") + QChar(0) + QStringLiteral("b")).IsNull());
    EXPECT_TRUE(FolderItem().IsNull());
    EXPECT_FALSE(FolderItem().Exists());
}

TEST(FolderItemPath, ParentAndChildWalkTheTree) {
    const FolderItem item(QStringLiteral("/home/user/pic.jpg"));
    EXPECT_EQ(item.Parent().NativePath(), QStringLiteral("/home/user"));
    EXPECT_EQ(item.Parent().Parent().Parent().NativePath(), QStringLiteral("/"));
    EXPECT_TRUE(FolderItem(QStringLiteral("/")).Parent().IsNull()) << "the root has no parent";
    EXPECT_TRUE(FolderItem().Parent().IsNull());
    EXPECT_EQ(FolderItem(QStringLiteral("/")).Child(QStringLiteral("etc")).NativePath(), QStringLiteral("/etc"));
    EXPECT_EQ(item.Parent().Child(QStringLiteral("pic.jpg")), item);
    EXPECT_EQ(item.Parent().Child(QStringLiteral(" 名前 .txt")).Name(), QStringLiteral(" 名前 .txt"));

    const QString refused[] = {QString(), QStringLiteral("."), QStringLiteral(".."), QStringLiteral("a/b"),
                               QStringLiteral("/"), QStringLiteral("a") + QChar(0)};
    for (const QString& name : refused) {
        EXPECT_FALSE(FolderItem::IsValidName(name)) << name.toStdString();
        EXPECT_TRUE(item.Parent().Child(name).IsNull()) << name.toStdString();
    }
    EXPECT_TRUE(FolderItem::IsValidName(QStringLiteral("...")));
    EXPECT_TRUE(FolderItem().Child(QStringLiteral("a")).IsNull());
}

TEST_F(Sandbox, FilesFoldersAliasesAndVisibility) {
    MakeFile(QStringLiteral("photo.jpg"), 1234);
    MakeFile(QStringLiteral(".hidden"));
    ASSERT_EQ(::mkdir(PathOf(QStringLiteral("sub")).constData(), 0755), 0);
    ASSERT_EQ(::symlink("photo.jpg", PathOf(QStringLiteral("link")).constData()), 0);
    ASSERT_EQ(::symlink("missing", PathOf(QStringLiteral("dangling")).constData()), 0);
    ASSERT_EQ(::symlink("sub", PathOf(QStringLiteral("sublink")).constData()), 0);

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
    EXPECT_DOUBLE_EQ(item.ModificationSeconds(), 1'700'000'000.123456789);
    EXPECT_EQ(item.ModificationDate().toMSecsSinceEpoch(), 1'700'000'000'123LL);
    EXPECT_TRUE(item.CreationDate().isValid());

    // A change within the same second is still seen.
    SetModified(QStringLiteral("a.png"), 1'700'000'000, 123'456'790);
    EXPECT_GT(item.ModificationTimeNs(), 1'700'000'000'123'456'789LL);
    // Before 1970.
    SetModified(QStringLiteral("a.png"), -2, 500'000'000);
    EXPECT_EQ(item.ModificationTimeNs(), -1'500'000'000LL);
    EXPECT_EQ(item.ModificationDate().toMSecsSinceEpoch(), -1'500LL);

    const FolderItem absent = Root().Child(QStringLiteral("none"));
    EXPECT_EQ(absent.ModificationTimeNs(), 0);
    EXPECT_FALSE(absent.ModificationDate().isValid());
}

TEST_F(Sandbox, ListingIsSortedNaturallyWithoutRegardToCase) {
    for (const char* name : {"file10.jpg", "File2.jpg", "file1.jpg", "b.txt", "A.txt", "file02.jpg", "写真.jpg", "_x"})
        MakeFile(QString::fromUtf8(name));
    ASSERT_EQ(::mkdir(PathOf(QStringLiteral("Folder3")).constData(), 0755), 0);

    QStringList names;
    for (const FolderItem& child : Root().Children()) names << child.Name();
    // file02 and File2 are equal by name; their bytes order them ("F" before "f").
    const QStringList expected = {"_x",        "A.txt",     "b.txt",      "file1.jpg", "File2.jpg",
                                  "file02.jpg", "file10.jpg", "Folder3", QStringLiteral("写真.jpg")};
    EXPECT_EQ(names, expected) << names.join(", ").toStdString();

    FolderItem root = Root();
    ASSERT_EQ(root.Count(), 9);
    EXPECT_EQ(root.Item(1).Name(), QStringLiteral("_x"));
    EXPECT_EQ(root.Item(9).Name(), QStringLiteral("写真.jpg"));
    EXPECT_TRUE(root.Item(0).IsNull()) << "1-based";
    EXPECT_TRUE(root.Item(10).IsNull());
    EXPECT_EQ(root.Item(4).Parent(), root);

    EXPECT_TRUE(Root().Child(QStringLiteral("A.txt")).Children().empty()) << "a file lists nothing";
}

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
    FolderItem deep = Root().Child(QStringLiteral("no")).Child(QStringLiteral("deeper"));
    EXPECT_FALSE(deep.CreateAsFolder());
    EXPECT_EQ(deep.LastErrorCode(), ENOENT);
    FolderItem null;
    EXPECT_FALSE(null.CreateAsFolder());
}
}  // namespace
