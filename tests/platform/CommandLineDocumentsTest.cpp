// The command line: the start-up options switch and the documents, made absolute against the
// folder the launch was started in, kept as bytes.
#include <QDir>

#include <gtest/gtest.h>

#include <unistd.h>

#include "framework/Hook.h"
#include "platform/CommandLineDocuments.h"
#include "platform/PlatformLog.h"
#include "support/Sandbox.h"

namespace {

using Bytes = QList<QByteArray>;

// A program name goes in front of the row's arguments, and the expected results show that it is
// skipped and never becomes a document. Relative paths are joined to the folder as text, without
// tidying beyond a leading "./": "../d" in /home/u/pics stays /home/u/pics/../d.
TEST(CommandLineDocumentsTest, ArgumentsBecomeOptionsAndAbsoluteDocuments) {
    const QByteArray here = "/home/u/pics";
    struct Case {
        const char* name;
        Bytes arguments;  // after the program's name
        QByteArray folder;
        bool options;
        Bytes documents;
        // The number of error log calls the parse must make, so two unknown options count as 2.
        int rows;
    };
    // The edges of joining: the folder "/" gives "/g" without a doubled slash, and a null folder
    // drops "rel" with one log row while "/abs" still gets through.
    const Case cases[] = {
        {"nothing", {}, here, false, {}, 0},
        {"relative", {"a.jpg", "sub/b.png"}, here, false, {"/home/u/pics/a.jpg", "/home/u/pics/sub/b.png"}, 0},
        {"dot slash and dot dot", {"./c", "../d"}, here, false, {"/home/u/pics/c", "/home/u/pics/../d"}, 0},
        {"absolute kept", {"/abs/e", "f"}, here, false, {"/abs/e", "/home/u/pics/f"}, 0},
        {"in the root", {"g"}, "/", false, {"/g"}, 0},
        {"not UTF-8", {QByteArray("\xff\xfe-\x80.jpg")}, here, false, {QByteArray("/home/u/pics/\xff\xfe-\x80.jpg")}, 0},
        {"options", {"--startup-options", "x"}, here, true, {"/home/u/pics/x"}, 0},
        {"options after a document", {"x", "--startup-options"}, here, true, {"/home/u/pics/x"}, 0},
        {"double dash ends options", {"--", "--startup-options", "-y"}, here, false,
         {"/home/u/pics/--startup-options", "/home/u/pics/-y"}, 0},
        {"unknown options", {"--frobnicate", "-z", "h"}, here, false, {"/home/u/pics/h"}, 2},
        {"empty argument", {""}, here, false, {}, 0},
        {"file URL", {"file:///tmp/a%20b%FF.png", "file://localhost/c"}, here, false,
         {QByteArray("/tmp/a b\xff.png"), "/c"}, 0},
        {"URL of another host", {"file://elsewhere/x"}, here, false, {}, 1},
        {"no current folder", {"rel", "/abs"}, QByteArray(), false, {"/abs"}, 1},
    };
    for (const Case& c : cases) {
        int rows = 0;
        // Declared after the counter it captures by reference, so the hook goes away first at the
        // end of the turn.
        ScopedHook<&PlatformLog::SetErrorLogger> scoped([&rows](const QString&, const QString&) { ++rows; });
        const CommandLineDocuments line = CommandLineDocuments::Parse(Bytes{"tavra"} + c.arguments, c.folder);
        EXPECT_EQ(line.StartupOptions(), c.options) << c.name;
        EXPECT_EQ(line.Documents(), c.documents) << c.name;
        EXPECT_EQ(rows, c.rows) << c.name;
    }
}

TEST(CommandLineDocumentsTest, ProcessArgumentsResolveAgainstTheLaunchFolder) {
    Sandbox box;
    box.MakeFolder(QStringLiteral("launch"));
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(box.Path(QStringLiteral("launch"))));
    // Writable arrays, because argv is an array of char* and C++ string literals are const.
    char program[] = "tavra";
    char relative[] = "photo.jpg";
    char option[] = "--startup-options";
    char* argv[] = {program, option, relative, nullptr};
    const CommandLineDocuments line = CommandLineDocuments::FromProcess(3, argv);
    // Must be read while the launch folder is still current, since the next line switches back.
    const QByteArray folder = CommandLineDocuments::CurrentFolder();
    // The current folder belongs to the whole process, so it is put back for the tests that
    // follow.
    QDir::setCurrent(before);

    // The sandbox path may run through a symbolic link, so the comparison uses its canonical form.
    EXPECT_EQ(folder, QFile::encodeName(QDir(box.Path(QStringLiteral("launch"))).canonicalPath()));
    EXPECT_TRUE(line.StartupOptions());
    EXPECT_EQ(line.Documents(), Bytes{folder + "/photo.jpg"});
    EXPECT_EQ(line.DocumentTexts(), QStringList{QFile::decodeName(folder + "/photo.jpg")});
}

}  // namespace
