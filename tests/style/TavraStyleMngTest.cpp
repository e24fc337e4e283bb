// Style lookup: the type table, the package fallback, the built-in defaults, names that must
// stay inside the theme folder, and the failure rows.
#include <QFile>

#include <gtest/gtest.h>

#include "framework/Picture.h"
#include "style/ImagePatt.h"
#include "style/ImageTemplate.h"
#include "style/TavraStyleMng.h"
#include "support/SyslogLines.h"
#include "ThemeSandbox.h"

namespace {

// Looks up typed properties in a theme written for the purpose, and checks how text from the style
// file becomes numbers, colours, flags, pictures, patterns and templates. SetUp writes theme A
// with values at the edges of the parsing rules and loads it; theme B beside it is never loaded.
// Lookups go through static calls on TavraStyleMng, so the loaded style is shared by the whole
// process and has to be in place before a lookup. Later tests cover images prepared in advance,
// loads that fail and the choice between overlay and shipped folders.
class StyleLookupTest : public ::testing::Test {
protected:
    void SetUp() override {
        box.MakeTheme(QStringLiteral("shipped"), QStringLiteral("A"),
                      {QStringLiteral("app.*textSize=[12px]"), QStringLiteral("app.*zero=[0]"),
                       QStringLiteral("app.*zeroDouble=[0.0]"), QStringLiteral("app.*minusZero=[-0]"),
                       QStringLiteral("app.*word=[abc]"), QStringLiteral("app.*half=[2.75]"),
                       QStringLiteral("app.*hex=[&h1F]"), QStringLiteral("app.*color=[&C102030]"),
                       QStringLiteral("app.*longColor=[&c102030 trailing]"), QStringLiteral("app.*badPair=[&cG1Z2AZ]"),
                       QStringLiteral("app.folderView.*shortColor=[&c1020]"), QStringLiteral("app.*shortColor=[&c0A0B0C]"),
                       QStringLiteral("app.*flagUpper=[TRUE]"), QStringLiteral("app.*flagFalse=[false]"),
                       QStringLiteral("app.*flagYes=[yes]"), QStringLiteral("app.*flagOne=[1]"),
                       QStringLiteral("app.*lineWidth=[abc]"), QStringLiteral("app.*text=[Noto Sans CJK JP]"),
                       QStringLiteral("app.*empty=[]"), QStringLiteral("app.*pic=[pic.png]"),
                       QStringLiteral("app.*picFolder=[patt]"), QStringLiteral("app.*pattFile=[pic.png]"),
                       QStringLiteral("app.*patt=[patt]"), QStringLiteral("app.*frame=[frame]"),
                       QStringLiteral("app.*escape=[../B/pic.png]"), QStringLiteral("app.*nested=[sub/pic.png]"),
                       QStringLiteral("app.*missing=[nothing.png]"),
                       QStringLiteral("app.folderView.tab.*fillColor=[&c010203]"),
                       QStringLiteral("app.folderView.tab.active.*textColor=[&c040506]"),
                       QStringLiteral("app.folderView.*textColor=[&c070809]")});
        const QString theme = ThemeSandbox::ThemePath(QStringLiteral("shipped"), QStringLiteral("A"));
        box.MakePng(theme + QStringLiteral("/pic.png"), 5, 3, qRgb(10, 20, 30));
        // This picture really exists, so refusing the name sub/pic.png must come from the
        // separator in the name, not from a missing file.
        box.MakePng(theme + QStringLiteral("/sub/pic.png"), 5, 3, qRgb(10, 20, 30));
        // A pattern is a folder holding patt.ppref; the style names the folder, not the document
        // in it.
        box.MakeFile(theme + QStringLiteral("/patt/patt.ppref"),
                     ThemeSandbox::Document(QStringLiteral("Class:ImagePatt"), 100,
                                            {QStringLiteral("ImgExtension=[png]"), QStringLiteral("ColorBackground=[&c112233]")}));
        box.MakeFile(theme + QStringLiteral("/frame/template.ppref"),
                     ThemeSandbox::Document(QStringLiteral("Class:ImageTemplate"), 101,
                                            {QStringLiteral("ImgFrameRGB=[f.png]"), QStringLiteral("ImgFrameMask=[m.png]"),
                                             QStringLiteral("ImgPictureMask=[p.png]")}));
        // The three names match those in template.ppref above, so the template can find each
        // picture it refers to.
        for (const char* name : {"f.png", "m.png", "p.png"})
            box.MakePng(theme + QStringLiteral("/frame/") + QLatin1String(name), 8, 8, qRgb(0, 0, 0));
        // A theme beside it, for names that try to leave their folder.
        box.MakeTheme(QStringLiteral("shipped"), QStringLiteral("B"), {});
        // The target of ../B/pic.png exists for the same reason as the nested one: a lookup that
        // followed the path would succeed and the test would notice.
        box.MakePng(ThemeSandbox::ThemePath(QStringLiteral("shipped"), QStringLiteral("B")) + QStringLiteral("/pic.png"),
                    5, 3, qRgb(1, 2, 3));
        ASSERT_TRUE(box.Load(QStringLiteral("shipped"), QStringLiteral("A")));
    }

    ThemeSandbox box;
};

// One row of the lookup table: what is asked and what must come back. A default-made Variant in
// expected stands for nil, so the comparison has to look at nil before it looks at a value.
struct LookupCase {
    const char* package;
    const char* property;
    int32_t code;
    Variant expected;  // nil: no answer
};

TEST_F(StyleLookupTest, TypeTableAndFallback) {
    // The built-in fillColor, expected both for the colour type and for a type code the table does
    // not know.
    const Color grey = RGB(0xEE, 0xEE, 0xEE);
    // The rows pair up to show limits. Texts 0 and 0.0 are real answers while -0 is nil; 2.75 as
    // an integer is cut to 2; &h1F reads as 31. In &cG1Z2AZ the pairs G1 and Z2 start with no
    // hexadecimal digit and give 0, and AZ gives 10. The text abc for lineWidth is refused as a
    // number, so the default 1 answers, and it stays an integer even when a double was asked for.
    // selectColor has no default and ends as nil.
    const std::vector<LookupCase> cases = {
        {"app.x", "textSize", TavraStyleMng::TypeInteger, Variant(int32_t(12))},
        {"app.x", "zero", TavraStyleMng::TypeInteger, Variant(int32_t(0))},
        {"app.x", "zeroDouble", TavraStyleMng::TypeDouble, Variant(0.0)},
        {"app.x", "minusZero", TavraStyleMng::TypeInteger, Variant()},
        {"app.x", "minusZero", TavraStyleMng::TypeDouble, Variant()},
        {"app.x", "word", TavraStyleMng::TypeInteger, Variant()},
        {"app.x", "half", TavraStyleMng::TypeInteger, Variant(int32_t(2))},
        {"app.x", "half", TavraStyleMng::TypeDouble, Variant(2.75)},
        {"app.x", "hex", TavraStyleMng::TypeInteger, Variant(int32_t(31))},
        {"app.x", "word", TavraStyleMng::TypeString, Variant(QStringLiteral("abc"))},
        {"app.x", "text", TavraStyleMng::TypeString, Variant(QStringLiteral("Noto Sans CJK JP"))},
        {"app.x", "empty", TavraStyleMng::TypeString, Variant()},
        {"app.x", "color", TavraStyleMng::TypeColor, Variant(RGB(16, 32, 48))},
        {"app.x", "longColor", TavraStyleMng::TypeColor, Variant(RGB(16, 32, 48))},
        // A pair that is no hexadecimal number gives its leading digit's value.
        {"app.x", "badPair", TavraStyleMng::TypeColor, Variant(RGB(0, 0, 0xA))},
        {"app.x", "word", TavraStyleMng::TypeColor, Variant()},
        {"app.x", "flagUpper", TavraStyleMng::TypeBoolean, Variant(true)},
        {"app.x", "flagFalse", TavraStyleMng::TypeBoolean, Variant(false)},
        {"app.x", "flagYes", TavraStyleMng::TypeBoolean, Variant()},
        {"app.x", "flagOne", TavraStyleMng::TypeBoolean, Variant()},
        // Refused values fall to the built-in defaults by name, whatever the type code.
        {"app.x", "lineWidth", TavraStyleMng::TypeInteger, Variant(int32_t(1))},
        {"app.x", "lineWidth", TavraStyleMng::TypeDouble, Variant(int32_t(1))},
        {"app.x", "fillColor", 4711, Variant(grey)},
        {"app.x", "textSize", 4711, Variant()},
        {"app.x", "fillColor", TavraStyleMng::TypeColor, Variant(grey)},
        {"app.x", "lineColor", TavraStyleMng::TypeColor, Variant(RGB(0x80, 0x80, 0x80))},
        {"app.x", "textColor", TavraStyleMng::TypeColor, Variant(RGB(0, 0, 0))},
        {"app.x", "selectColor", TavraStyleMng::TypeColor, Variant()},
        // The longest package that sets the property wins; the lookup never tries a bare key.
        {"app.folderView.tab.active", "fillColor", TavraStyleMng::TypeColor, Variant(RGB(1, 2, 3))},
        {"app.folderView.tab.active", "textColor", TavraStyleMng::TypeColor, Variant(RGB(4, 5, 6))},
        {"app.folderView.tab.inactive", "textColor", TavraStyleMng::TypeColor, Variant(RGB(7, 8, 9))},
        {"other", "textSize", TavraStyleMng::TypeInteger, Variant()},
        {"App.FolderView.Tab.Active", "FILLCOLOR", TavraStyleMng::TypeColor, Variant(RGB(1, 2, 3))},
    };
    for (const LookupCase& c : cases) {
        // Names the row in any failure below it, since the checks share the same source lines.
        SCOPED_TRACE(std::string(c.package) + " " + c.property + " " + std::to_string(c.code));
        const Variant answer = TavraStyleMng::GetProp(QLatin1String(c.package), QLatin1String(c.property), c.code);
        // Fatal on purpose: past this point both sides are nil or both hold a value, so the
        // comparisons below never read a nil against a value. A mismatch ends the whole table, not
        // just its row.
        ASSERT_EQ(answer.IsNull(), c.expected.IsNull());
        if (c.expected.IsNull()) continue;
        // The type is checked apart from the value, because a row such as lineWidth asked as a
        // double must return an integer 1, and equality alone might not tell the two apart.
        EXPECT_EQ(answer.VarType(), c.expected.VarType());
        EXPECT_TRUE(answer.Equals(c.expected)) << answer.StringValue().toStdString();
    }
}

TEST_F(StyleLookupTest, ShortColourIsLoggedAndTheShorterPackageAnswers) {
    // Stands before the lookup so that the row it logs falls inside the recording.
    SyslogLines log;
    const Variant answer =
        TavraStyleMng::GetProp(QStringLiteral("app.folderView.panel"), QStringLiteral("shortColor"), TavraStyleMng::TypeColor);
    // The lookup passes three packages: app.folderView.panel sets nothing, app.folderView has four
    // digits where a colour needs six, and app answers with 0A0B0C, which is 10, 11, 12.
    EXPECT_TRUE(answer.Equals(Variant(RGB(10, 11, 12))));
    const QStringList lines = log.Lines().filter(QStringLiteral("Exception at GetProp"));
    // One row exactly: neither the absent key of the panel package nor the good value of app may
    // log anything.
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains(QStringLiteral("sender=TavraStyleMng")));
    // The row carries the key as the style file spells it, with the package that failed, not the
    // longer package that was asked for. 16 is the code of TypeColor.
    EXPECT_TRUE(lines[0].contains(QStringLiteral("Exception at GetProp, key=app.folderView.*shortColor,type=16")))
        << lines[0].toStdString();
}

TEST_F(StyleLookupTest, PicturesPatternsAndTemplatesFromTheThemeFolder) {
    const Variant picture = TavraStyleMng::GetProp(QStringLiteral("app"), QStringLiteral("pic"), TavraStyleMng::TypePicture);
    // Fatal, because the next line dereferences the result; ObjectAs gives null when the answer
    // holds no object of that kind.
    ASSERT_TRUE(picture.ObjectAs<Picture>());
    EXPECT_EQ(picture.ObjectAs<Picture>()->Width(), 5);
    const Variant pattern = TavraStyleMng::GetProp(QStringLiteral("app"), QStringLiteral("patt"), TavraStyleMng::TypePattern);
    ASSERT_TRUE(pattern.ObjectAs<ImagePatt>());
    // The colour comes from patt.ppref inside the folder, so this proves the document was read and
    // not merely that the folder was found.
    EXPECT_EQ(pattern.ObjectAs<ImagePatt>()->BGColor, RGB(0x11, 0x22, 0x33));
    EXPECT_TRUE(TavraStyleMng::GetProp(QStringLiteral("app"), QStringLiteral("frame"), TavraStyleMng::TypeTemplate)
                    .ObjectAs<ImageTemplate>());
    // Each lookup reads the file again: two answers, two objects.
    EXPECT_NE(picture.ObjectValue(),
              TavraStyleMng::GetProp(QStringLiteral("app"), QStringLiteral("pic"), TavraStyleMng::TypePicture).ObjectValue());

    struct Refused {
        const char* property;
        int32_t code;
    };
    // A folder is no picture, a file no pattern; names stay one component inside the theme folder.
    for (const Refused& r : {Refused{"picFolder", TavraStyleMng::TypePicture}, Refused{"pattFile", TavraStyleMng::TypePattern},
                             Refused{"pic", TavraStyleMng::TypeTemplate}, Refused{"escape", TavraStyleMng::TypePicture},
                             Refused{"nested", TavraStyleMng::TypePicture}, Refused{"missing", TavraStyleMng::TypePicture}}) {
        SCOPED_TRACE(r.property);
        // A refused name looks just like a property that was never set: these names have no
        // built-in default, so nil comes back and a caller cannot tell the reason.
        EXPECT_TRUE(TavraStyleMng::GetProp(QStringLiteral("app"), QLatin1String(r.property), r.code).IsNull());
    }
    // The same rule holds one level lower, where no type is involved: a path with separators and
    // an empty name give a null file, and a plain name gives the file in the theme folder.
    EXPECT_TRUE(TavraStyleMng::GetFileForName(QStringLiteral("../B/pic.png")).IsNull());
    EXPECT_TRUE(TavraStyleMng::GetFileForName(QString()).IsNull());
    EXPECT_EQ(TavraStyleMng::GetFileForName(QStringLiteral("pic.png")).Name(), QStringLiteral("pic.png"));
}

// The pictures, patterns and templates the style names are decoded ahead on a thread of their
// own: the first lookup of each takes that object (here: still there after its file went), every
// later one decodes its own. Names of no picture, or asked as another kind, answer as before.
TEST_F(StyleLookupTest, PreparedImagesGoToTheirFirstLookupAndLaterOnesDecodeAgain) {
    TavraStyleMng::PrepareImagesInBackground();
    // Must come before the files are removed. Without the wait the thread could still be about to
    // open them, and the first lookups below would fail or pass by chance.
    TavraStyleMng::WaitForPreparedImages();
    const QString theme = box.Path(ThemeSandbox::ThemePath(QStringLiteral("shipped"), QStringLiteral("A")));
    // With the files gone, a lookup that still answers can only have been given the object decoded
    // earlier.
    ASSERT_TRUE(QFile::remove(theme + QStringLiteral("/pic.png")));
    ASSERT_TRUE(QFile::remove(theme + QStringLiteral("/patt/patt.ppref")));
    const auto prop = [](const char* property, int32_t code) {
        return TavraStyleMng::GetProp(QStringLiteral("app"), QLatin1String(property), code);
    };
    // Takes the prepared picture. Asking once more further down is then a fresh decode, which has
    // no file to read and gives nil.
    const Variant picture = prop("pic", TavraStyleMng::TypePicture);
    ASSERT_TRUE(picture.ObjectAs<Picture>());
    EXPECT_EQ(picture.ObjectAs<Picture>()->Width(), 5);
    const Variant pattern = prop("patt", TavraStyleMng::TypePattern);
    ASSERT_TRUE(pattern.ObjectAs<ImagePatt>());
    // Checks the content too, since the prepared pattern must be complete without its document:
    // the file has already been deleted.
    EXPECT_EQ(pattern.ObjectAs<ImagePatt>()->BGColor, RGB(0x11, 0x22, 0x33));
    EXPECT_TRUE(prop("pic", TavraStyleMng::TypePicture).IsNull()) << "decoded again: the file is gone";
    EXPECT_TRUE(prop("patt", TavraStyleMng::TypePattern).IsNull());
    // Two values naming one template: one object prepared, taken once.
    EXPECT_TRUE(prop("frame", TavraStyleMng::TypeTemplate).ObjectAs<ImageTemplate>());
    // The template's files were not removed, so the second lookup can decode them again; compare
    // the picture and the pattern, whose second lookup is nil.
    EXPECT_TRUE(prop("frame", TavraStyleMng::TypeTemplate).ObjectAs<ImageTemplate>()) << "its files are still there";
    for (const auto& [property, code] : {std::pair{"picFolder", TavraStyleMng::TypePicture},
                                         std::pair{"pattFile", TavraStyleMng::TypePattern},
                                         std::pair{"text", TavraStyleMng::TypeString}}) {
        SCOPED_TRACE(property);
        // One check for both outcomes: the two mismatched kinds must be nil and the plain string
        // must not be, so preparing images neither invents answers nor hides ordinary values.
        EXPECT_EQ(prop(property, code).IsNull(), code != TavraStyleMng::TypeString);
    }
}

TEST(StyleLoadTest, BeforeAnyStyleAndFailedLoadsChangeNothing) {
    ThemeSandbox box;
    // Needs a process with no style loaded, although earlier tests in the same run may have loaded
    // one, so the sandbox has to come first.
    EXPECT_EQ(TavraStyleMng::GetStyleName(), QString());
    // GetValueForKey returns the text of the style file and knows no defaults. The same property
    // asked through GetProp on the next line gives the built-in grey.
    EXPECT_EQ(TavraStyleMng::GetValueForKey(QStringLiteral("app.*fillColor")), QString());
    EXPECT_TRUE(TavraStyleMng::GetProp(QStringLiteral("app"), QStringLiteral("fillColor"), 16).Equals(Variant(RGB(0xEE, 0xEE, 0xEE))));
    // A property with no built-in default stays nil when no style is loaded.
    EXPECT_TRUE(TavraStyleMng::GetProp(QStringLiteral("app"), QStringLiteral("textSize"), 2).IsNull());

    box.MakeTheme(QStringLiteral("shipped"), QStringLiteral("A"), {QStringLiteral("app.*textSize=[9]")});
    // Its textSize differs from that of A, so a document of the wrong class that was taken anyway
    // would show up as 30 instead of 9.
    box.MakeTheme(QStringLiteral("shipped"), QStringLiteral("Other"), {QStringLiteral("app.*textSize=[30]")},
                  QStringLiteral("Class:ImagePatt"));
    ASSERT_TRUE(box.Load(QStringLiteral("shipped"), QStringLiteral("A")));
    EXPECT_EQ(TavraStyleMng::GetStyleName(), QStringLiteral("A"));
    // The text comes back unconverted, and the key is matched whatever its letter case.
    EXPECT_EQ(TavraStyleMng::GetValueForKey(QStringLiteral("APP.*TEXTSIZE")), QStringLiteral("9"));
    // Another document kind, a missing file, a file that is no document: false, nothing changed.
    EXPECT_FALSE(box.Load(QStringLiteral("shipped"), QStringLiteral("Other")));
    EXPECT_FALSE(box.Load(QStringLiteral("shipped"), QStringLiteral("Missing")));
    EXPECT_FALSE(TavraStyleMng::LoadStyle(box.MakeFile(QStringLiteral("junk.ppref"), QByteArray("\x89PNG\r\n"))));
    // Both the name and a value are checked, so a failed load that cleared or half replaced the
    // style would be caught.
    EXPECT_EQ(TavraStyleMng::GetStyleName(), QStringLiteral("A"));
    EXPECT_EQ(TavraStyleMng::GetProp(QStringLiteral("app"), QStringLiteral("textSize"), 2).Int32Value(), 9);
}

TEST(StyleLoadTest, NamesResolveInTheThemeFolderTheListingWouldPick) {
    ThemeSandbox box;
    // The overlay's theme of the same name wins; a shipped theme without an overlay copy is found
    // in the shipped library.
    box.MakeTheme(QStringLiteral("shipped"), QStringLiteral("A"), {QStringLiteral("app.*pic=[pic.png]")});
    // The shipped picture is 4 wide and the overlay's is 6, so a width alone tells which folder
    // answered.
    box.MakePng(ThemeSandbox::ThemePath(QStringLiteral("shipped"), QStringLiteral("A")) + QStringLiteral("/pic.png"), 4, 4, qRgb(0, 0, 0));
    ASSERT_TRUE(box.Load(QStringLiteral("shipped"), QStringLiteral("A")));
    // Comparing the parent folder shows where the name was resolved, not just that a file of that
    // name was found.
    EXPECT_EQ(TavraStyleMng::GetFileForName(QStringLiteral("pic.png")).Parent(),
              box.Item(ThemeSandbox::ThemePath(QStringLiteral("shipped"), QStringLiteral("A"))));

    box.MakeTheme(QStringLiteral("overlay"), QStringLiteral("A"), {QStringLiteral("app.*pic=[pic.png]")});
    box.MakePng(ThemeSandbox::ThemePath(QStringLiteral("overlay"), QStringLiteral("A")) + QStringLiteral("/pic.png"), 6, 6, qRgb(0, 0, 0));
    // A style loaded from anywhere resolves its names by its folder's name.
    ASSERT_TRUE(box.Load(QStringLiteral("shipped"), QStringLiteral("A")));
    EXPECT_EQ(TavraStyleMng::GetFileForName(QStringLiteral("pic.png")).Parent(),
              box.Item(ThemeSandbox::ThemePath(QStringLiteral("overlay"), QStringLiteral("A"))));
    // Shows that a picture property takes the same route as GetFileForName: 6 is the overlay's
    // width.
    EXPECT_EQ(TavraStyleMng::GetProp(QStringLiteral("app"), QStringLiteral("pic"), 1000).ObjectAs<Picture>()->Width(), 6);
}

}  // namespace
