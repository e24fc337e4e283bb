// Style objects: one per package, the cache and when it starts afresh, the typed getters.
#include <gtest/gtest.h>

#include "style/ImagePatt.h"
#include "style/ImageTemplate.h"
#include "style/TavraStyle.h"
#include "support/SyslogLines.h"
#include "ThemeSandbox.h"

namespace {

// Each test uses packages of its own: style objects live for the whole run.
TEST(TavraStyleTest, OneObjectPerPackageWhateverTheLetterCase) {
    // Compares the objects themselves, not their content. Two spellings of a package have to share
    // one object, or each would keep a cache of its own.
    EXPECT_EQ(TavraStyle::StyleForPackage(QStringLiteral("test.case.pkg")),
              TavraStyle::StyleForPackage(QStringLiteral("TEST.Case.Pkg")));
    // A shorter package is a separate object, even though property lookups fall back from the
    // longer name to the shorter.
    EXPECT_NE(TavraStyle::StyleForPackage(QStringLiteral("test.case.pkg")),
              TavraStyle::StyleForPackage(QStringLiteral("test.case")));
}

TEST(TavraStyleTest, AnswersWhenTheThemeSetsNothing) {
    ThemeSandbox box;
    box.MakeTheme(QStringLiteral("shipped"), QStringLiteral("Empty"), {});
    // Loading an empty theme keeps values of a theme from an earlier test from answering here.
    ASSERT_TRUE(box.Load(QStringLiteral("shipped"), QStringLiteral("Empty")));
    const auto style = TavraStyle::StyleForPackage(QStringLiteral("test.nothing"));
    // Two of the answers below come from built-in defaults, this grey and the line width 1. The
    // rest are nil underneath, and the getters turn nil into the empty value of their type: black,
    // an empty string, 0, false or a null pointer. A caller therefore cannot tell black from
    // unset.
    EXPECT_EQ(style->PropColor(QStringLiteral("fillColor")), RGB(0xEE, 0xEE, 0xEE));
    EXPECT_EQ(style->PropColor(QStringLiteral("selectColor")), RGB(0, 0, 0));
    EXPECT_EQ(style->PropString(QStringLiteral("textFont")), QString());
    EXPECT_EQ(style->PropInteger(QStringLiteral("textSize")), 0);
    EXPECT_EQ(style->PropInteger(QStringLiteral("lineWidth")), 1);
    EXPECT_FALSE(style->PropBoolean(QStringLiteral("flag")));
    EXPECT_EQ(style->PropDouble(QStringLiteral("ratio")), 0.0);
    EXPECT_EQ(style->PropImg(QStringLiteral("closeboxImg")), nullptr);
    EXPECT_EQ(style->PropImgPatt(QStringLiteral("fillPatt")), nullptr);
    EXPECT_EQ(style->PropImgTemplate(QStringLiteral("iconTemplate")), nullptr);
}

TEST(TavraStyleTest, CacheKeepsValuesPerStyleNameAndNilsPerLoad) {
    ThemeSandbox box;
    box.MakeTheme(QStringLiteral("shipped"), QStringLiteral("A"),
                  {QStringLiteral("test.cache.*fillColor=[&c010101]"), QStringLiteral("test.cache.*size=[7]")});
    box.MakeTheme(QStringLiteral("shipped"), QStringLiteral("B"), {QStringLiteral("test.cache.*fillColor=[&c020202]")});
    ASSERT_TRUE(box.Load(QStringLiteral("shipped"), QStringLiteral("A")));
    const auto style = TavraStyle::StyleForPackage(QStringLiteral("test.cache"));
    // Asked in capitals here and in mixed case further down, where the kept colour is still found,
    // so the cache ignores letter case as well.
    EXPECT_EQ(style->PropColor(QStringLiteral("FILLCOLOR")), RGB(1, 1, 1));
    // An integer asked again as a double is the cached number, converted.
    EXPECT_EQ(style->PropInteger(QStringLiteral("size")), 7);
    EXPECT_EQ(style->PropDouble(QStringLiteral("size")), 7.0);
    // The nil behind this empty string is kept too, until the next load.
    EXPECT_EQ(style->PropString(QStringLiteral("later")), QString());

    // The same theme loaded again after an edit: kept values stay, a nil is asked again.
    box.MakeTheme(QStringLiteral("shipped"), QStringLiteral("A"),
                  {QStringLiteral("test.cache.*fillColor=[&c090909]"), QStringLiteral("test.cache.*size=[8]"),
                   QStringLiteral("test.cache.*later=[now]")});
    EXPECT_EQ(style->PropString(QStringLiteral("later")), QString());  // not loaded yet
    ASSERT_TRUE(box.Load(QStringLiteral("shipped"), QStringLiteral("A")));
    // The style name is still A, so the first colour survives although the file now says 090909.
    // An edited theme therefore shows its changes after a detour through another theme, not after
    // a plain reload.
    EXPECT_EQ(style->PropColor(QStringLiteral("fillColor")), RGB(1, 1, 1));
    EXPECT_EQ(style->PropInteger(QStringLiteral("size")), 7);
    EXPECT_EQ(style->PropString(QStringLiteral("later")), QStringLiteral("now"));

    // Another theme: the cache starts afresh; back again, the document is read anew.
    ASSERT_TRUE(box.Load(QStringLiteral("shipped"), QStringLiteral("B")));
    // B does not set size, so after the switch the colour is what proves that values of A are no
    // longer used.
    EXPECT_EQ(style->GetStyleName(), QStringLiteral("B"));
    EXPECT_EQ(style->PropColor(QStringLiteral("fillColor")), RGB(2, 2, 2));
    ASSERT_TRUE(box.Load(QStringLiteral("shipped"), QStringLiteral("A")));
    // Coming back to A does not revive its old cache: 010101 and 7 are gone, and the edited values
    // 090909 and 8 are read.
    EXPECT_EQ(style->PropColor(QStringLiteral("fillColor")), RGB(9, 9, 9));
    EXPECT_EQ(style->PropInteger(QStringLiteral("size")), 8);
}

TEST(TavraStyleTest, ObjectsAreReadOncePerStyleAndAnotherKindAnswersNullWithARow) {
    ThemeSandbox box;
    const QString theme = ThemeSandbox::ThemePath(QStringLiteral("shipped"), QStringLiteral("A"));
    box.MakeTheme(QStringLiteral("shipped"), QStringLiteral("A"),
                  {QStringLiteral("test.kinds.*img=[pic.png]"), QStringLiteral("test.kinds.*patt=[patt]")});
    box.MakePng(theme + QStringLiteral("/pic.png"), 3, 3, qRgb(0, 0, 0));
    // A pattern document without any values is enough here, as the test asks for the kind of
    // object and not for its content.
    box.MakeFile(theme + QStringLiteral("/patt/patt.ppref"), ThemeSandbox::Document(QStringLiteral("Class:ImagePatt"), 100, {}));
    ASSERT_TRUE(box.Load(QStringLiteral("shipped"), QStringLiteral("A")));
    const auto style = TavraStyle::StyleForPackage(QStringLiteral("test.kinds"));
    const PicturePtr picture = style->PropImg(QStringLiteral("img"));
    // Fatal, since two null pointers would also be equal and the next check would pass for
    // nothing.
    ASSERT_TRUE(picture);
    // The same object twice, unlike TavraStyleMng, which decodes a new one per lookup; the style
    // object is what keeps it.
    EXPECT_EQ(style->PropImg(QStringLiteral("img")), picture);
    ASSERT_TRUE(style->PropImgPatt(QStringLiteral("patt")));

    // Created after the good reads, so the rows counted below belong to the two mismatches.
    SyslogLines log;
    // The cached value is a picture, and asking for it as a pattern gives null instead of a cast
    // to the wrong type.
    EXPECT_EQ(style->PropImgPatt(QStringLiteral("img")), nullptr);
    EXPECT_EQ(style->PropImgTemplate(QStringLiteral("patt")), nullptr);
    // The comma in the filter matters: without it, rows sent by TavraStyleMng would match as well.
    EXPECT_EQ(log.Lines().filter(QStringLiteral("sender=TavraStyle,")).size(), 2);
}

}  // namespace
