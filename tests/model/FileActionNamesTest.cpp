/*
 * Checks how FileAction picks, validates and changes file names, using real files in Sandbox
 * folders. FindName comes first, then the plain validity rule, then the two calls that rename an
 * item, SetFileNameWithUI and CorrectExtension. A taken name leads to the same "_2", "_3"
 * numbering in all three. The rename tests share a fixture that records the message boxes asked
 * for, and its hook can act between the choice of a name and the rename itself.
 */
#include <QFile>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include "FileActionTestSupport.h"
#include "framework/Hook.h"
#include "support/Sandbox.h"
#include "framework/FolderItem.h"
#include "model/FileAction.h"

namespace {

QString repeat(const QString& unit, int times) { return unit.repeated(times); }
// Counts UTF-8 bytes because the name limit is in bytes, while QString::size() counts UTF-16
// units: "あ" is one unit but three bytes, "😀" two units but four bytes.
int bytes(const QString& text) { return int(text.toUtf8().size()); }

// Whether the UTF-8 text decodes back to the same text (no character was split).
bool wholeCharacters(const QString& text) { return QString::fromUtf8(text.toUtf8()) == text && !text.contains(QChar::ReplacementCharacter); }

// A free name is answered as it is; a taken one gets the lowest unused number from 2 up, so a.jpg,
// a_2.jpg and a_4.jpg give a_3.jpg, not a_5.jpg. The extension may come with or without its dot,
// and a lone "." counts as none. Whole names are compared, so a.jpg does not block a plain "a".
TEST(FindNameTest, ExistingNamesGetNumbers) {
    struct Case {
        QStringList existing;
        const char* body;
        const char* extension;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {{}, "a", "jpg", "a.jpg"},
        {{"a.jpg"}, "a", "jpg", "a_2.jpg"},
        {{"a.jpg"}, "a", ".jpg", "a_2.jpg"},
        {{"a.jpg", "a_2.jpg"}, "a", "jpg", "a_3.jpg"},
        {{"a.jpg", "a_2.jpg", "a_4.jpg"}, "a", "jpg", "a_3.jpg"},
        {{"a"}, "a", "", "a_2"},
        {{"a"}, "a", ".", "a_2"},
        {{"a.jpg"}, "a", "", "a"},
        {{"A.jpg"}, "a", "JPG", "a.JPG"},  // the file system's own spelling rule decides
        {{"写真.png"}, "写真", "png", "写真_2.png"},
        {{}, "a:b", "txt", "a:b.txt"},
        {{}, "", "", "_2"},  // an empty name is no name
        {{".x"}, "", "x", "_2.x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // Each row needs its own folder: the first expects a.jpg to be free and the second creates
        // it.
        Sandbox box;
        for (const QString& name : c.existing) box.MakeFile(name);
        EXPECT_EQ(FileAction::FindName(box.Root(), QString::fromUtf8(c.body), QString::fromUtf8(c.extension)),
                  QString::fromUtf8(c.expected));
    }
}

// Refusal is an empty name, not an error code. The folder must exist and be a folder, and neither
// part may hold a "/", which would lead into another folder.
TEST(FindNameTest, NoNameForBadFolderOrParts) {
    Sandbox box;
    const FolderItem file = box.MakeFile(QStringLiteral("plain"));
    // The target is never created, so a check that follows links would wrongly report dangling.jpg
    // as free.
    box.MakeLink(QStringLiteral("dangling.jpg"), box.Path(QStringLiteral("nothing")));
    EXPECT_EQ(FileAction::FindName(FolderItem(), QStringLiteral("a"), QStringLiteral("jpg")), QString());
    EXPECT_EQ(FileAction::FindName(file, QStringLiteral("a"), QStringLiteral("jpg")), QString());
    EXPECT_EQ(FileAction::FindName(box.Item(QStringLiteral("missing")), QStringLiteral("a"), QString()), QString());
    EXPECT_EQ(FileAction::FindName(box.Root(), QStringLiteral("a/b"), QStringLiteral("jpg")), QString());
    EXPECT_EQ(FileAction::FindName(box.Root(), QStringLiteral("a"), QStringLiteral("j/g")), QString());
    EXPECT_EQ(FileAction::FindName(box.Root(), QStringLiteral("a") + QChar(0), QStringLiteral("jpg")), QString());
    // A link that points nowhere still holds its name.
    EXPECT_EQ(FileAction::FindName(box.Root(), QStringLiteral("dangling"), QStringLiteral("jpg")), QStringLiteral("dangling_2.jpg"));
    // An extension that leaves no room for a numbered name.
    box.MakeFile(QStringLiteral("a.") + repeat(QStringLiteral("e"), 253));
    // "a." plus 253 bytes is exactly 255, so the plain name exists but no numbered one fits: "_2."
    // and the extension alone take 256 bytes, even with the body cut to nothing.
    EXPECT_EQ(FileAction::FindName(box.Root(), QStringLiteral("a"), repeat(QStringLiteral("e"), 253)), QString());
}

// Two limits apply. A free name is cut only to fit 255 bytes with its extension; a numbered one
// has its body cut to 240 bytes less the digits of the number, and further when a long extension
// needs the room.
TEST(FindNameTest, LongBodiesAreCutByBytesOnWholeCharacters) {
    Sandbox box;
    const QString ascii = repeat(QStringLiteral("x"), 250);
    // Free: the whole body.
    EXPECT_EQ(FileAction::FindName(box.Root(), ascii, QStringLiteral("jpg")), ascii + QStringLiteral(".jpg"));
    box.MakeFile(ascii + QStringLiteral(".jpg"));
    // Taken: 240 bytes less one digit.
    EXPECT_EQ(FileAction::FindName(box.Root(), ascii, QStringLiteral("jpg")),
              repeat(QStringLiteral("x"), 239) + QStringLiteral("_2.jpg"));
    // With 2 to 9 taken, the next number has two digits and the body gives up one more byte: 238
    // rather than 239.
    for (int n = 2; n <= 9; ++n) box.MakeFile(repeat(QStringLiteral("x"), 239) + QStringLiteral("_%1.jpg").arg(n));
    EXPECT_EQ(FileAction::FindName(box.Root(), ascii, QStringLiteral("jpg")),
              repeat(QStringLiteral("x"), 238) + QStringLiteral("_10.jpg"));

    // Three-byte characters: 79 of them fit a 239-byte budget.
    const QString kana = repeat(QStringLiteral("あ"), 100);
    // The body is 300 bytes. ".jpg" leaves 251 of the 255, which holds 83 whole characters (249
    // bytes); an 84th would need 252.
    const QString first = FileAction::FindName(box.Root(), kana, QStringLiteral("jpg"));
    EXPECT_EQ(first, repeat(QStringLiteral("あ"), 83) + QStringLiteral(".jpg"));  // the 255-byte cap
    box.MakeFile(first);
    EXPECT_EQ(FileAction::FindName(box.Root(), kana, QStringLiteral("jpg")),
              repeat(QStringLiteral("あ"), 79) + QStringLiteral("_2.jpg"));

    // Mixed widths and combining marks: never a split character, never more than 255 bytes.
    struct Case {
        QString body;
        QString extension;
    };
    const QString voiced = QStringLiteral("か") + QChar(0x3099);  // six bytes, one character
    // The last two rows have long extensions, so the 255-byte cap bites before the 239-byte
    // budget: ten "拡" are 30 bytes, and with "_2." that leaves 222 for the body.
    const std::vector<Case> cases = {
        {repeat(QStringLiteral("aé"), 120), QStringLiteral("png")},
        {repeat(voiced, 50), QStringLiteral("tiff")},
        {repeat(QStringLiteral("😀"), 70), QStringLiteral("jpeg")},
        {repeat(QStringLiteral("あ"), 90), repeat(QStringLiteral("e"), 20)},
        {repeat(QStringLiteral("z"), 300), repeat(QStringLiteral("拡"), 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body.left(3).toStdString());
        const QString free = FileAction::FindName(box.Root(), c.body, c.extension);
        ASSERT_FALSE(free.isEmpty());
        EXPECT_LE(bytes(free), FileAction::kMaxNameBytes);
        EXPECT_TRUE(wholeCharacters(free));
        // The extensions here hold no dot, so the last dot ends the body, which must be an
        // unaltered beginning of the one passed in.
        EXPECT_TRUE(c.body.startsWith(free.left(free.lastIndexOf(QLatin1Char('.')))));
        box.MakeFile(free);
        const QString numbered = FileAction::FindName(box.Root(), c.body, c.extension);
        ASSERT_TRUE(numbered.endsWith(QStringLiteral("_2.") + c.extension)) << numbered.toStdString();
        EXPECT_LE(bytes(numbered), FileAction::kMaxNameBytes);
        EXPECT_TRUE(wholeCharacters(numbered));
        // Takes off the extension and the three characters of "_2.", counted in UTF-16 units like
        // size(). The ASSERT on the suffix above makes this cut valid.
        const QString cutBody = numbered.left(numbered.size() - c.extension.size() - 3);
        EXPECT_TRUE(c.body.startsWith(cutBody));
        // A cut between code points could still leave a bare "か" without its U+3099, which is
        // valid UTF-8 and would pass wholeCharacters, so this needs its own check.
        EXPECT_FALSE(cutBody.endsWith(QStringLiteral("か")));  // the mark stays with its letter
        EXPECT_LE(bytes(cutBody), 239);
        EXPECT_TRUE(QFile(box.Path(numbered)).open(QIODevice::WriteOnly)) << "the file system takes the name";
    }
}

// The limit is on bytes, not characters: 85 "あ" make 255 and pass, 86 make 258 and fail. A leading
// dot is valid here, although SetFileNameWithUI refuses it from the user.
TEST(FileNameValidityTest, RefusedNames) {
    struct Case {
        QString name;
        bool valid;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("a.jpg"), true},        {QStringLiteral("a:b"), true},
        {QStringLiteral(".hidden"), true},      {QStringLiteral(""), false},
        {QStringLiteral("."), false},           {QStringLiteral(".."), false},
        {QStringLiteral("a/b"), false},         {QStringLiteral("a") + QChar(0), false},
        {repeat(QStringLiteral("x"), 255), true}, {repeat(QStringLiteral("x"), 256), false},
        {repeat(QStringLiteral("あ"), 85), true}, {repeat(QStringLiteral("あ"), 86), false},
    };
    for (const Case& c : cases) EXPECT_EQ(FileAction::IsValidFileName(c.name), c.valid) << c.name.toStdString();
}

// The hooks installed by these tests capture the box and local variables by reference, so one left
// in place would be called with dangling references by a later rename.
class RenameTest : public ::testing::Test {
protected:
    // Whatever a test installs goes when it ends.
    ScopedHook<&FileAction::SetNameChosenHook> m_nameChosenHook;
    Sandbox box;
    MessageScript messages;
};

// A typed name is numbered when another file holds it, but the item's own name is no collision:
// a.jpg stays a.jpg. A trailing dot is dropped. The leading dot is checked before the slash, so
// "../b.jpg" gets the dot message and "x/../b.jpg" the slash one. An empty name answers 2 without
// a message. At 252 + 4 = 256 bytes the name is too long, at 251 + 4 it just fits.
TEST_F(RenameTest, NamesAsTypedOrRefusedWithAMessage) {
    const QString dotMessage =
        QStringLiteral(".（ドット）で始まるファイル名はシステムのみが設定できます。別な名前を使用して下さい。");
    const QString slashMessage =
        QStringLiteral("ファイル名に /（スラッシュ）を使用することはできません。別な名前を使用して下さい。");
    const QString nulMessage = QStringLiteral("ファイル名にヌル文字（NUL）を使用することはできません。別な名前を使用して下さい。");
    const QString longMessage =
        QStringLiteral("ファイル名が長すぎます。255バイト（全角文字ではおよそ85文字）以内の名前を使用して下さい。");
    struct Case {
        QStringList others;     // files besides the item "a.jpg"
        QString typed;
        int32_t code;
        QString finalName;
        QString explanation;    // the refusal shown; empty: none
    };
    const std::vector<Case> cases = {
        {{}, QStringLiteral("b.jpg"), 0, QStringLiteral("b.jpg"), {}},
        {{}, QStringLiteral("a.jpg"), 0, QStringLiteral("a.jpg"), {}},
        {{}, QStringLiteral("A.jpg"), 0, QStringLiteral("A.jpg"), {}},
        {{}, QStringLiteral("a.JPG"), 0, QStringLiteral("a.JPG"), {}},
        {{}, QStringLiteral("a.jpg."), 0, QStringLiteral("a.jpg"), {}},
        {{}, QStringLiteral("abc."), 0, QStringLiteral("abc"), {}},
        {{}, QStringLiteral("a:b.jpg"), 0, QStringLiteral("a:b.jpg"), {}},
        {{}, QStringLiteral("新しい名前.jpeg"), 0, QStringLiteral("新しい名前.jpeg"), {}},
        {{QStringLiteral("b.jpg")}, QStringLiteral("b.jpg"), 0, QStringLiteral("b_2.jpg"), {}},
        {{QStringLiteral("b.jpg"), QStringLiteral("b_2.jpg")}, QStringLiteral("b.jpg"), 0, QStringLiteral("b_3.jpg"), {}},
        {{QStringLiteral("A.jpg")}, QStringLiteral("A.jpg"), 0, QStringLiteral("A_2.jpg"), {}},
        {{}, QString(), 2, QStringLiteral("a.jpg"), {}},
        {{}, QStringLiteral(".hidden"), 2, QStringLiteral("a.jpg"), dotMessage},
        {{}, QStringLiteral("."), 2, QStringLiteral("a.jpg"), dotMessage},
        {{}, QStringLiteral(".."), 2, QStringLiteral("a.jpg"), dotMessage},
        {{}, QStringLiteral(".a/b"), 2, QStringLiteral("a.jpg"), dotMessage},
        {{}, QStringLiteral("a/b.jpg"), 2, QStringLiteral("a.jpg"), slashMessage},
        {{}, QStringLiteral("../b.jpg"), 2, QStringLiteral("a.jpg"), dotMessage},
        {{}, QStringLiteral("x/../b.jpg"), 2, QStringLiteral("a.jpg"), slashMessage},
        {{}, QStringLiteral("a") + QChar(0) + QStringLiteral("b"), 2, QStringLiteral("a.jpg"), nulMessage},
        {{}, repeat(QStringLiteral("x"), 252) + QStringLiteral(".jpg"), 2, QStringLiteral("a.jpg"), longMessage},
        {{}, repeat(QStringLiteral("x"), 251) + QStringLiteral(".jpg"), 0,
         repeat(QStringLiteral("x"), 251) + QStringLiteral(".jpg"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        Sandbox local;
        local.MakeFile(QStringLiteral("a.jpg"), "item");
        for (const QString& other : c.others) local.MakeFile(other, "other");
        FolderItem item = local.Item(QStringLiteral("a.jpg"));
        // The recorder belongs to the fixture and keeps the requests of earlier rows, so each row
        // is judged by how far the count grows.
        const size_t asked = messages.Requests().size();
        EXPECT_EQ(FileAction::SetFileNameWithUI(item, c.typed), c.code);
        EXPECT_EQ(item.Name(), c.finalName);
        // The item is where its object says, with its own contents; nothing else was replaced.
        QFile renamed(item.NativePath());
        ASSERT_TRUE(renamed.open(QIODevice::ReadOnly));
        EXPECT_EQ(renamed.readAll(), QByteArray("item"));
        for (const QString& other : c.others) {
            QFile kept(local.Path(other));
            ASSERT_TRUE(kept.open(QIODevice::ReadOnly)) << other.toStdString();
            EXPECT_EQ(kept.readAll(), QByteArray("other"));
        }
        // True for the rows that change only the case, A.jpg and a.JPG: the old spelling must be
        // gone, not left beside the new one.
        if (c.finalName != QStringLiteral("a.jpg") && c.finalName.compare(QStringLiteral("a.jpg"), Qt::CaseInsensitive) == 0) {
            EXPECT_FALSE(local.Item(QStringLiteral("a.jpg")).Exists());
        }
        if (c.explanation.isEmpty()) {
            EXPECT_EQ(messages.Requests().size(), asked);
        } else {
            // Must stop here on a wrong count, or back() would show an earlier row's request, or
            // none at all.
            ASSERT_EQ(messages.Requests().size(), asked + 1);
            const MessageRequest& shown = messages.Requests().back();
            EXPECT_EQ(shown.message, QStringLiteral("この名前は使用できません"));
            EXPECT_EQ(shown.explanation, c.explanation);
            EXPECT_EQ(shown.action, QStringLiteral("OK"));
            EXPECT_EQ(shown.cancel, QString());
            EXPECT_EQ(shown.icon, 3);
        }
    }
}

// The lock is tested before the name: ".bad" would bring up the dot message, yet a locked item
// answers 6 with no message. A missing or empty item answers 2, also silently.
TEST_F(RenameTest, LockedOrMissingItemIsRefusedSilently) {
    FolderItem locked = box.MakeFile(QStringLiteral("locked.jpg"));
    ASSERT_TRUE(locked.SetLocked(true));
    EXPECT_EQ(FileAction::SetFileNameWithUI(locked, QStringLiteral(".bad")), 6);
    EXPECT_EQ(locked.Name(), QStringLiteral("locked.jpg"));
    FolderItem missing = box.Item(QStringLiteral("missing.jpg"));
    EXPECT_EQ(FileAction::SetFileNameWithUI(missing, QStringLiteral("b.jpg")), 2);
    FolderItem none;
    EXPECT_EQ(FileAction::SetFileNameWithUI(none, QStringLiteral("b.jpg")), 2);
    EXPECT_TRUE(messages.Requests().empty());
    ASSERT_TRUE(locked.SetLocked(false));
}

TEST_F(RenameTest, TargetAppearingAfterTheCheckIsNeverReplaced) {
    FolderItem item = box.MakeFile(QStringLiteral("a.jpg"), "item");
    int raced = 0;
    FileAction::SetNameChosenHook([&](const FolderItem& folder, const QString& name) {
        // Another program takes the first two names just before the rename.
        if (raced++ < 2) {
            // NewOnly fails on an existing file, which also proves that the chosen name was still
            // free when the hook ran.
            QFile f(folder.Child(name).NativePath());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::NewOnly));
            f.write("intruder");
        }
    });
    EXPECT_EQ(FileAction::SetFileNameWithUI(item, QStringLiteral("b.jpg")), 0);
    EXPECT_EQ(item.Name(), QStringLiteral("b_3.jpg"));
    for (const char* name : {"b.jpg", "b_2.jpg"}) {
        QFile f(box.Path(QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("intruder"));
    }
    EXPECT_TRUE(messages.Requests().empty());
}

// Unlike an item missing from the start, one that vanishes after the checks is reported: one
// message box, a log row and code 2. It is not taken for a name collision, so no further name is
// tried.
TEST_F(RenameTest, FailedRenameIsShownAndAnswersTwo) {
    FolderItem item = box.MakeFile(QStringLiteral("a.jpg"));
    // The item goes away between the name check and the rename.
    FileAction::SetNameChosenHook([&](const FolderItem&, const QString&) { box.Remove(QStringLiteral("a.jpg")); });
    LogLines log;
    EXPECT_EQ(FileAction::SetFileNameWithUI(item, QStringLiteral("b.jpg")), 2);
    ASSERT_EQ(messages.Requests().size(), 1u);
    EXPECT_EQ(messages.Requests()[0].message, QStringLiteral("名前を変更できません"));
    EXPECT_TRUE(messages.Requests()[0].explanation.startsWith(QStringLiteral("a.jpg の名前を b.jpg に変更できませんでした。")));
    EXPECT_TRUE(log.Has(QStringLiteral("SetFileNameWithUI:名前を変更できません@")));
    EXPECT_FALSE(box.Item(QStringLiteral("b.jpg")).Exists());
}

// An extension that already belongs to the item's type is kept in any case. Otherwise the
// preferred one is used if it belongs to the type, else the type's first: JPEG with "tif"
// preferred turns x.png into x.jpg. Only the part after the last dot changes, so a.b.tga becomes
// a.b.psd, and a name without an extension stays as it is.
TEST(CorrectExtensionTest, ExtensionFollowsTheMacType) {
    struct Case {
        const char* type;
        const char* name;
        QStringList others;
        bool renamed;
        const char* finalName;
        const char* preferred = nullptr;  // the caller's extension of the type
    };
    const std::vector<Case> cases = {
        {"GIFf", "x.jpg", {}, true, "x.gif"},
        {"TIFF", "x.png", {}, true, "x.tiff"},
        {"TIFF", "x.png", {}, true, "x.tif", "tif"},
        {"TIFF", "x.png", {QStringLiteral("x.tif")}, true, "x_2.tif", "tif"},
        {"TIFF", "x.tiff", {}, false, "x.tiff", "tif"},   // already of the type: kept
        {"JPEG", "x.png", {}, true, "x.jpeg", "JPEG"},     // in the table's case
        {"JPEG", "x.png", {}, true, "x.jpg", "tif"},       // not the type's: the type's first
        {"JPEG", "photo.png", {}, true, "photo.jpg"},
        {"JPEG", "photo.png", {QStringLiteral("photo.jpg")}, true, "photo_2.jpg"},
        {"JPEG", "photo.JPEG", {}, false, "photo.JPEG"},
        {"JPEG", "photo.jpe", {}, false, "photo.jpe"},
        {"BMP ", "x.bmp", {}, false, "x.bmp"},
        {"BMPf", "x.bitmap", {}, false, "x.bitmap"},
        {"BMP ", "x.tif", {}, true, "x.bmp"},
        {"TIFF", "x.xyz", {}, false, "x.xyz"},       // an extension no row knows stays on TIFF
        {"PNGf", "x.xyz", {}, true, "x.png"},
        {"PNGf", "x.pe", {}, true, "x.png"},         // a part of "jpeg" is no extension of JPEG
        {"8BPS", "a.b.tga", {}, true, "a.b.psd"},
        {"PDF ", "doc.PICT", {}, true, "doc.pdf"},
        {"PNTG", "paint.png", {}, true, "paint.pntg"},
        {"WEBP", "o6.png", {}, true, "o6.webp"},
        {"WEBP", "o6.WebP", {}, false, "o6.WebP"},
        {"PNGf", "o6.webp", {}, true, "o6.png"},
        {"JFIF", "x.png", {}, false, "x.png"},       // a type without a row keeps its name
        {"TEXT", "x.png", {}, false, "x.png"},
        {"GIFf", "noext", {}, false, "noext"},
        {"GIFf", ".profile", {}, false, ".profile"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sandbox box;
        for (const QString& other : c.others) box.MakeFile(other);
        FolderItem item = box.MakeFile(QString::fromLatin1(c.name));
        // The skip leaves the whole test, not just this row: the remaining rows and the checks
        // after the loop do not run either.
        if (!item.SetMacType(QString::fromLatin1(c.type))) GTEST_SKIP() << "the file system refuses user attributes";
        EXPECT_EQ(FileAction::CorrectExtension(item, c.preferred ? QString::fromLatin1(c.preferred) : QString()),
                  c.renamed);
        EXPECT_EQ(item.Name(), QString::fromLatin1(c.finalName));
        EXPECT_TRUE(item.Exists());
    }
    Sandbox box;
    FolderItem untyped = box.MakeFile(QStringLiteral("x.jpg"));
    // Without a Mac type there is nothing to correct towards, so the name stays and the answer is
    // false, as for an empty item.
    EXPECT_FALSE(FileAction::CorrectExtension(untyped));
    FolderItem none;
    EXPECT_FALSE(FileAction::CorrectExtension(none));
}

}  // namespace
