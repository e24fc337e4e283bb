/*
 * Pins down the text format of PlanePrefs: a required format line first, then tags starting with
 * !, comments starting with %, and key=[value] lines. Reading tests hand bytes to ReadDocument
 * with no file involved, while saving tests compare the bytes on disk or read them back through a
 * second object. Save answers true on success here. Complaints are checked through the captured
 * log, by comparing it before and after a step.
 */
#include <QFileInfo>

#include <gtest/gtest.h>

#include "PrefsTestSupport.h"
#include "settings/PlanePrefs.h"

using namespace PrefsTest;

namespace {

class PlanePrefsTest : public SandboxTest {
protected:
    QStringList LoggedErrors() const {
        QStringList found;
        // The prefix is 28 characters long, so mid(28) leaves just the message text. Lines of
        // other levels or senders are passed over.
        for (const auto& [level, text] : syslog.Lines())
            if (text.startsWith(QStringLiteral("[err] sender=PlanePrefs,msg="))) found << text.mid(28);
        return found;
    }
};

// Flattens a document into one comparable string: a=[1] and b=[2] become "a→1|b→2". Values are
// fetched through their keys, so both the index order and the lookup are tested. An empty document
// gives an empty string, which Qt treats as equal to a null QString.
QString Entries(const PlanePrefs& doc) {
    QStringList entries;
    for (int32_t i = 0; i < doc.Count(); ++i) entries << doc.GetKeyAtIndex(i) + QStringLiteral("→") + doc.GetPrefForKey(doc.GetKeyAtIndex(i));
    return entries.join(QLatin1Char('|'));
}

const QByteArray Header = "!Format=[PlanePrefs]\n";

// Broken lines are still read, by fixed rules. Without ] the last character is dropped in its
// place, so key=[value gives "valu"; without [ the value starts at the beginning of the line, so
// key=value] gives "key=value"; without = the key is empty. Blanks vanish everywhere in a key, but
// inside the brackets they are kept.
TEST_F(PlanePrefsTest, LinesAreReadByTheDocumentRules) {
    struct Case {
        const char* name;
        QByteArray text;
        QString entries;
        QString docName = {};
        int32_t version = 0;
        int32_t compVersion = 0;
        QStringList errors = {};
    };
    // CompVersion takes the value of Version when it is absent or 0, so 3 and 0 read as 3 and 3,
    // while a 2 stays 2 beside version 5. Numbers beyond the int32 range stop at 2147483647 and
    // text reads as 0. A Format tag counts only on the first line; a later one is logged as
    // unknown and reading goes on. With a wrong or missing format line no entries are read.
    const std::vector<Case> cases = {
        {"blanks around the parts", Header + "  key  =  [ value ]  \n", QStringLiteral("key→ value ")},
        {"blank inside a key", Header + "my key=[v]\n", QStringLiteral("mykey→v")},
        {"tabs become blanks", Header + "\tkey=[a\tb]\n", QStringLiteral("key→a b")},
        {"missing ]", Header + "key=[value\n", QStringLiteral("key→valu")},
        {"missing ] after a wide character", Header + "key=[値\n", QStringLiteral("key→")},
        {"missing [", Header + "key=value]\n", QStringLiteral("key→key=value")},
        {"missing =", Header + "novalue[x]\n", QStringLiteral("→x")},
        {"empty value", Header + "key=[]\n", QStringLiteral("key→")},
        {"comments and empty lines", Header + "% note\n\n   \n  % indented note\nk=[v]\n", QStringLiteral("k→v")},
        {"later line replaces, case folded", Header + "Script=[1]\nscript=[2]\n", QStringLiteral("Script→2")},
        {"CR LF and CR line ends", "!Format=[PlanePrefs]\r\na=[1]\r\nb=[2]\rc=[3]", QStringLiteral("a→1|b→2|c→3")},
        {"format line with blanks and other case", " ! format = [ planeprefs ] \nk=[v]\n", QStringLiteral("k→v")},
        {"byte-order mark", "\xEF\xBB\xBF!Format=[PlanePrefs]\nk=[v]\n", QStringLiteral("k→v")},
        {"format line of a dictionary file", "!Format=[Dic]\nk=[v]\n", QString()},
        {"empty file", "", QString()},
        {"tags", Header + "!DocumentName=[Class:GraphicsPlugin]\n!DocumentVersion=[12]\nk=[v]\n", QStringLiteral("k→v"),
         QStringLiteral("Class:GraphicsPlugin"), 12, 12},
        {"tags in other case", Header + " !documentversion = [ 7 ]\n", QString(), QString(), 7, 7},
        {"comp version zero reads as version", Header + "!DocumentVersion=[3]\n!CompVersion=[0]\n", QString(), QString(), 3, 3},
        {"comp version taken as it reads", Header + "!CompVersion=[2]\n!DocumentVersion=[5]\n", QString(), QString(), 5, 2},
        {"version not a number", Header + "!DocumentVersion=[abc]\n", QString(), QString(), 0, 0},
        {"version too large", Header + "!DocumentVersion=[99999999999]\n", QString(), QString(), 2147483647, 2147483647},
        {"unknown tag", Header + "! Other Tag =[x y]\n!Format=[PlanePrefs]\nk=[v]\n", QStringLiteral("k→v"), QString(), 0, 0,
         {QStringLiteral("不明なタグ !OtherTag=x y です"), QStringLiteral("不明なタグ !Format=PlanePrefs です")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The log keeps growing through the loop, so the number of earlier errors is noted and
        // only those after it are compared with this case.
        const int errorsBefore = int(LoggedErrors().size());
        PlanePrefs doc;
        doc.ReadDocument(c.text);
        EXPECT_EQ(Entries(doc), c.entries);
        EXPECT_EQ(doc.Name, c.docName);
        EXPECT_EQ(doc.Version, c.version);
        EXPECT_EQ(doc.CompVersion, c.compVersion);
        EXPECT_EQ(LoggedErrors().mid(errorsBefore), c.errors);
        EXPECT_FALSE(doc.HasKey(QStringLiteral("!DocumentName"))) << "tags never enter the key table";
    }
}

TEST_F(PlanePrefsTest, SavedDocumentReadsBackAndDeleteAllLeavesTheHeader) {
    const QString path = Path("style.ppref");
    {
        PlanePrefs doc{FolderItem(path)};
        EXPECT_EQ(doc.Count(), 0);
        EXPECT_EQ(doc.PrefFile.AbsolutePath(), path) << "kept for a missing file";
        doc.Name = QStringLiteral("Class:Style");
        // A negative version must survive. CompVersion is not set and no line for it is written,
        // so it comes back as -3 by following Version.
        doc.Version = -3;
        doc.SetPrefWithKey(QStringLiteral("#FFEEDD"), QStringLiteral("BackColor"));
        doc.SetPrefWithKey(QStringLiteral("日本語の 値"), QStringLiteral("Title"));
        // Brackets and = inside a value need no escaping: the key ends at the first =, and the
        // value runs from the first [ to the closing ] at the end of the line.
        doc.SetPrefWithKey(QStringLiteral("a[b]=c"), QStringLiteral("Odd"));
        EXPECT_TRUE(doc.Save());
    }
    EXPECT_EQ(ReadBytes(path), QByteArray("!Format=[PlanePrefs]\n!DocumentName=[Class:Style]\n!DocumentVersion=[-3]\n"
                                          "% Tavra3 PlanePrefs document\n"
                                          "% この書類は必要に応じて編集することができます\n"
                                          "% 編集した書類は必ず「標準テキスト」として保存して下さい\n"
                                          "BackColor=[#FFEEDD]\nTitle=[日本語の 値]\nOdd=[a[b]=c]\n"));
    PlanePrefs back{FolderItem(path)};
    EXPECT_EQ(back.Name, QStringLiteral("Class:Style"));
    EXPECT_EQ(back.Version, -3);
    EXPECT_EQ(back.CompVersion, -3);
    EXPECT_EQ(Entries(back), QStringLiteral("BackColor→#FFEEDD|Title→日本語の 値|Odd→a[b]=c"));
    EXPECT_EQ(back.GetPrefForKey(QStringLiteral("absent")), QString());
    // Count() is one past the last index. That index and -1 both give an empty string, just as an
    // absent key does.
    EXPECT_EQ(back.GetKeyAtIndex(back.Count()), QString());
    EXPECT_EQ(back.GetKeyAtIndex(-1), QString());

    // DeleteAll clears the keys but not the name or version. The saved file therefore has six line
    // ends: the format line, two tags and the three comment lines.
    back.DeleteAll();
    EXPECT_EQ(back.Count(), 0);
    EXPECT_EQ(back.Name, QStringLiteral("Class:Style"));
    EXPECT_TRUE(back.Save());
    EXPECT_EQ(ReadBytes(path).count('\n'), 6);
    EXPECT_TRUE(ReadBytes(path).endsWith("保存して下さい\n"));
}

TEST_F(PlanePrefsTest, SaveRefusesLineEndsAndKeepsTheFile) {
    const QString path = Path("plugin.ppref");
    PlanePrefs doc{FolderItem(path)};
    doc.SetPrefWithKey(QStringLiteral("1"), QStringLiteral("Safe"));
    ASSERT_TRUE(doc.Save());
    const QByteArray before = ReadBytes(path);

    struct Case {
        const char* name;
        QString key, value, docName;
    };
    // A line end would split one setting into two lines. The first value would be written as k=[x]
    // followed by !DocumentVersion=[99], which reads back as a different version. The same holds
    // for keys and for the document name, so Save checks all three.
    const std::vector<Case> cases = {
        {"LF in value", QStringLiteral("k"), QStringLiteral("x]\n!DocumentVersion=[99"), QString()},
        {"CR in value", QStringLiteral("k"), QStringLiteral("x\ry=[z"), QString()},
        {"LF in key", QStringLiteral("a\nb"), QStringLiteral("v"), QString()},
        {"CR LF in name", QStringLiteral("k"), QStringLiteral("v"), QStringLiteral("n\r\nInjected=[1")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlanePrefs bad{FolderItem(path)};
        // SetPrefWithKey takes the value first and the key second.
        bad.SetPrefWithKey(c.value, c.key);
        bad.Name = c.docName;
        const int errorsBefore = int(LoggedErrors().size());
        EXPECT_FALSE(bad.Save());
        // A refused save must leave the good file from above untouched, and it logs exactly one
        // error.
        EXPECT_EQ(ReadBytes(path), before);
        EXPECT_EQ(LoggedErrors().size(), errorsBefore + 1);
    }

    // Without a file there is nowhere to write, so Save answers false even though the content is
    // valid.
    PlanePrefs noFile;
    noFile.SetPrefWithKey(QStringLiteral("v"), QStringLiteral("k"));
    EXPECT_FALSE(noFile.Save());
    PlanePrefs intoFolder{FolderItem(dir.path())};
    EXPECT_FALSE(intoFolder.Save()) << "a folder is not replaced";
    EXPECT_TRUE(QFileInfo(dir.path()).isDir());
}

}  // namespace

// A key or value that begins with U+FEFF (a byte-order mark inside a line) keeps it, so the text
// written back reads as the same settings.
TEST_F(PlanePrefsTest, LeadingByteOrderMarksInKeysAndValuesSurviveTheRoundTrip) {
    // A mark at the very start of a document is dropped, as the table of reading cases shows. Here
    // the text starts with !, so both marks lie inside a line and belong to the key and the value.
    const QByteArray bom("\xEF\xBB\xBF");
    PlanePrefs doc;
    doc.ReadDocument("!Format=[PlanePrefs]\n" + bom + "key=[" + bom + "value]\n");
    ASSERT_EQ(doc.Count(), 1);
    EXPECT_EQ(doc.GetKeyAtIndex(0), QChar(0xFEFF) + QStringLiteral("key"));
    EXPECT_EQ(doc.GetPrefForKey(doc.GetKeyAtIndex(0)), QChar(0xFEFF) + QStringLiteral("value"));

    PlanePrefs back;
    // DocumentText gives the text without needing a file. Reading it into a second object would
    // reveal a mark lost in either writing or reading.
    back.ReadDocument(doc.DocumentText());
    ASSERT_EQ(back.Count(), 1);
    EXPECT_EQ(back.GetKeyAtIndex(0), doc.GetKeyAtIndex(0));
    EXPECT_EQ(back.GetPrefForKey(doc.GetKeyAtIndex(0)), doc.GetPrefForKey(doc.GetKeyAtIndex(0)));
}
