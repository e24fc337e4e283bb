/*
 * Checks how ImagePatt reads a pattern and paints it at a requested size, comparing small pictures
 * letter by letter. A table of PattCase rows drives ImagePattRender: it writes the numbered piece
 * pictures and their masks, then the settings document, builds the pattern from that file and
 * matches the rows of the rendered picture. The ImagePattTest cases cover what the table does not
 * express: files that are refused, parsed fields, sides that yield no picture, colour parsing and
 * piece names that lead out of the folder. Where pieces are used, they are written before the
 * pattern is built.
 */
#include "style/ImagePatt.h"

#include "framework/Exceptions.h"
#include "style/ThemeImageFixture.h"

namespace {

using Rows = ThemeImageFixture::Rows;
using Pieces = std::vector<std::pair<int, Rows>>;

// One rendering case: the files to write, the size to ask for and the pixels that must come back.
struct PattCase {
    // Also becomes the suffix of the generated test's name, so GoogleTest needs it unique and made
    // of letters, digits or underscores.
    const char* name;
    // Numbers run row by row through a 3 x 3 grid: 1, 2 and 3 are the top-left corner, top edge
    // and top-right corner, 5 is the centre and 9 the bottom-right corner. A number left out means
    // that the piece does not exist.
    Pieces pieces;
    // Keyed by the number of the piece they belong to. K keeps the piece's pixel and W lets the
    // background through: RG with mask KW on black renders as RK.
    Pieces masks;
    QStringList settings;
    int width;
    int height;
    // One string per pixel row from the top and one letter per pixel, so there are height strings
    // of width letters.
    Rows expected;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name in place of
// a dump of the struct.
void PrintTo(const PattCase& c, std::ostream* os) { *os << c.name; }

class ImagePattRender : public ThemeImageFixture, public ::testing::WithParamInterface<PattCase> {
protected:
    FolderItem WritePattern(const PattCase& c) {
        for (const auto& [n, rows] : c.pieces) WritePicture(QStringLiteral("p/%1.png").arg(n), rows);
        for (const auto& [n, rows] : c.masks) WritePicture(QStringLiteral("p/%1Mask.png").arg(n), rows);
        // The extension has to match the .png names written above, since piece names are built
        // from it.
        return WriteDocument(QStringLiteral("p/patt.ppref"), QStringLiteral("Class:ImagePatt"), 100,
                             QStringList {QStringLiteral("ImgExtension=[png]")} + c.settings);
    }
};

TEST_P(ImagePattRender, GoldenPixels) {
    const PattCase& c = GetParam();
    const ImagePatt pattern(WritePattern(c));
    ASSERT_TRUE(pattern.IsInited());
    const PicturePtr picture = pattern.CreateImg(c.width, c.height);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->Width(), c.width);
    EXPECT_EQ(picture->Height(), c.height);
    // Piece masks only steer the painting; the finished picture carries none, even in the cases
    // that supply them.
    EXPECT_FALSE(picture->HasMask());
    // Where pieces overlap, paint order decides: in EdgesOverlapTheCentreAndCornersLieOnTop the
    // left edge BB covers the top edge's R at (1, 1), and the centre shows only at (2, 2).
    EXPECT_TRUE(Matches(RowsOf(*picture), c.expected));
}

// Copies run from the left and the last one is cut: with 1-pixel corners at width 8 the span is 6,
// so RGBY gives RGBY and then RG.
const QString kRepeat = QStringLiteral("ImgResizeMethodX=[1]");
const QString kRepeatY = QStringLiteral("ImgResizeMethodY=[1]");
// One copy sits in the middle of the span between the corners, with the halved difference cut
// towards zero. Span 6 and a 3-pixel strip: (6 - 3) / 2 = 1 white pixel on the left, 2 on the
// right. Span 4 and a 7-pixel strip: (4 - 7) / 2 = -1, so one pixel is lost on the left and two on
// the right.
const QString kCentre = QStringLiteral("ImgResizeMethodX=[2]");
const QString kCentreY = QStringLiteral("ImgResizeMethodY=[2]");
// Makes places that no piece covers differ from the white of an unfilled picture.
const QString kBlack = QStringLiteral("ColorBackground=[0,0,0]");

// Corners set the border widths. With RR as piece 3 and BBBB as piece 9 the right border is 4
// wide, both corners start at x = 6 - 4 = 2, and the two pixels right of RR stay background. When
// corners leave no room, as in 4 - 3 - 3 = -2, the top edge and the centre are not painted. The
// centre repeats even with no method set, while edges then stretch, as they do for 3 and -1: RRGG
// over 8 pixels doubles, with ~ at the two pixels around the colour change.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImagePattRender,
    ::testing::Values(
        PattCase {"NineSlices",
                  {{1, {"K"}}, {2, {"R"}}, {3, {"Y"}}, {4, {"B"}}, {5, {"G"}}, {6, {"C"}}, {7, {"M"}}, {8, {"O"}}, {9, {"P"}}},
                  {},
                  {kRepeat, kRepeatY},
                  4,
                  4,
                  {"KRRY", "BGGC", "BGGC", "MOOP"}},
        PattCase {"SixPixelStripRepeatsAndCutsTheLastCopy", {{1, {"K"}}, {3, {"K"}}, {2, {"RGBY"}}}, {}, {kRepeat}, 8, 1,
                  {"KRGBYRGK"}},
        PattCase {"LeftEdgeRepeatsDownwardsAndCuts", {{1, {"K"}}, {7, {"K"}}, {4, {"R", "G"}}}, {}, {kRepeatY}, 1, 5,
                  {"K", "R", "G", "R", "K"}},
        PattCase {"CentreRepeatsWithRemaindersBothWays", {{5, {"RG", "BY"}}}, {}, {}, 5, 3, {"RGRGR", "BYBYB", "RGRGR"}},
        PattCase {"ExactMultiplesDrawNoPartialCopies", {{1, {"K"}}, {3, {"K"}}, {2, {"RG"}}, {5, {"BY"}}}, {}, {kRepeat},
                  6, 2, {"KRGRGK", "WBYBYW"}},
        PattCase {"CentredTopPutsTheOddPixelRight", {{1, {"K"}}, {3, {"K"}}, {2, {"RGB"}}}, {}, {kCentre}, 8, 1,
                  {"KWRGBWWK"}},
        PattCase {"CentredTopOverhangsBothEnds", {{1, {"K"}}, {3, {"K"}}, {2, {"RGBYCMO"}}}, {}, {kCentre}, 6, 1,
                  {"KGBYCK"}},
        PattCase {"CentredLeftPutsTheOddPixelBelow", {{1, {"K"}}, {7, {"K"}}, {4, {"R", "G", "B"}}}, {}, {kCentreY}, 1, 8,
                  {"K", "W", "R", "G", "B", "W", "W", "K"}},
        PattCase {"CentredTopIsCentredInItsSpan", {{1, {"KK"}}, {3, {"K"}}, {2, {"R"}}}, {}, {kCentre}, 8, 1,
                  {"KKWWRWWK"}},
        PattCase {"UnequalCornersLeaveTheBorderUncovered", {{3, {"RR"}}, {9, {"BBBB"}}}, {}, {kBlack}, 6, 2,
                  {"KKRRKK", "KKBBBB"}},
        PattCase {"EdgesOverlapTheCentreAndCornersLieOnTop", {{1, {"K"}}, {5, {"G"}}, {2, {"R", "R"}}, {4, {"BB"}}}, {},
                  {kRepeat, kRepeatY}, 3, 3, {"KRR", "BBR", "BBG"}},
        PattCase {"MaskLetsTheBackgroundThrough", {{5, {"RG"}}}, {{5, {"KW"}}}, {kBlack}, 4, 1, {"RKRK"}},
        PattCase {"MaskWithoutItsPictureIsIgnored", {{1, {"R"}}}, {{5, {"K"}}, {1, {"K"}}}, {kBlack}, 3, 1, {"RKK"}},
        PattCase {"NoPiecesNoBackground", {}, {}, {}, 3, 2, {"WWW", "WWW"}},
        PattCase {"DecimalWhiteIsNoFill", {}, {}, {QStringLiteral("ColorBackground=[255,255,255]")}, 2, 1, {"WW"}},
        PattCase {"HexWhiteIsNoFill", {}, {}, {QStringLiteral("ColorBackground=[&cFFFFFF]")}, 2, 1, {"WW"}},
        PattCase {"HexBackground", {}, {}, {QStringLiteral("ColorBackground=[&c00ff00]")}, 2, 2, {"GG", "GG"}},
        PattCase {"DecimalPartsAreClamped", {}, {}, {QStringLiteral("ColorBackground=[300,-4,0]")}, 2, 1, {"RR"}},
        PattCase {"TooNarrowForTheBordersDrawsNoTopEdge", {{7, {"KKK"}}, {9, {"KKK"}}, {2, {"R"}}, {5, {"G"}}}, {},
                  {kRepeat}, 4, 3, {"WWWW", "WWWW", "KKKK"}},
        PattCase {"TooNarrowForTheBordersDrawsNoCentredEdge", {{7, {"KKK"}}, {9, {"KKK"}}, {2, {"R"}}}, {}, {kCentre}, 4,
                  3, {"WWWW", "WWWW", "KKKK"}},
        PattCase {"TooNarrowForTheBordersDrawsNoStretchedEdge", {{7, {"KKK"}}, {9, {"KKK"}}, {2, {"R"}}}, {}, {}, 4, 3,
                  {"WWWW", "WWWW", "KKKK"}},
        PattCase {"TooShortForTheBordersDrawsNoCentredLeftEdge", {{3, {"K", "K", "K"}}, {9, {"K", "K", "K"}}, {4, {"R"}}},
                  {}, {kCentreY}, 2, 4, {"WK", "WK", "WK", "WK"}},
        PattCase {"StretchByDefault", {{1, {"K"}}, {3, {"K"}}, {2, {"RRGG"}}}, {}, {}, 10, 1, {"KRRR~~GGGK"}},
        PattCase {"StretchForThree", {{1, {"K"}}, {3, {"K"}}, {2, {"RRGG"}}}, {}, {QStringLiteral("ImgResizeMethodX=[3]")},
                  10, 1, {"KRRR~~GGGK"}},
        PattCase {"StretchForMinusOne", {{1, {"K"}}, {3, {"K"}}, {2, {"RRGG"}}}, {},
                  {QStringLiteral("ImgResizeMethodX=[-1]")}, 10, 1, {"KRRR~~GGGK"}},
        PattCase {"StretchDownwards", {{1, {"K"}}, {7, {"K"}}, {4, {"R", "R", "G", "G"}}}, {}, {}, 1, 10,
                  {"K", "R", "R", "R", "~", "~", "G", "G", "G", "K"}}),
    [](const ::testing::TestParamInfo<PattCase>& info) { return std::string(info.param.name); });

class ImagePattTest : public ThemeImageFixture {};

// Given a picture in place of a document, the constructor makes it the centre piece and uses
// black, not the white that a document without ColorBackground gets. Width 3 takes one whole
// 2-pixel tile and the first column of the next.
TEST_F(ImagePattTest, SinglePictureFileIsTheRepeatedCentreOnBlack) {
    const FolderItem file = WritePicture(QStringLiteral("tile.png"), Rows {"RG", "BY"});
    const ImagePatt pattern(file);
    ASSERT_TRUE(pattern.IsInited());
    EXPECT_EQ(pattern.BGColor, RGB(0, 0, 0));
    EXPECT_EQ(pattern.ImgResizeMethodX, 0);
    EXPECT_EQ(pattern.ImgResizeMethodY, 0);
    const PicturePtr picture = pattern.CreateImg(3, 3);
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(Matches(RowsOf(*picture), {"RGR", "BYB", "RGR"}));
}

TEST_F(ImagePattTest, UnreadableOrForeignFilesAreNotInited) {
    MakeFile(QStringLiteral("broken.png"), "not a picture");
    WriteDocument(QStringLiteral("other/patt.ppref"), QStringLiteral("Class:ImageTemplate"), 100, {});
    WriteDocument(QStringLiteral("newer/patt.ppref"), QStringLiteral("Class:ImagePatt"), 101, {});
    MakeFile(QStringLiteral("plain/patt.ppref"), "no document\n");
    // Each path fails for its own reason: no file, bytes that are no picture, another class name,
    // version 101 where 100 is accepted, and text without a document.
    for (const QString& path : {QStringLiteral("missing/patt.ppref"), QStringLiteral("broken.png"),
                                QStringLiteral("other/patt.ppref"), QStringLiteral("newer/patt.ppref"),
                                QStringLiteral("plain/patt.ppref")}) {
        EXPECT_FALSE(ImagePatt(Item(path)).IsInited()) << path.toStdString();
    }
    EXPECT_FALSE(ImagePatt(FolderItem()).IsInited());
}

TEST_F(ImagePattTest, ReadsTheDocumentFields) {
    // The class name matches without regard to case. 2.9 and -1.5 are cut towards zero to 2 and -1
    // (rounding down would give -2), and the colour's absent third part counts as 0.
    const FolderItem file = WriteDocument(
        QStringLiteral("p/patt.ppref"), QStringLiteral("class:imagepatt"), 100,
        {QStringLiteral("ImgResizeMethodX=[2.9]"), QStringLiteral("ImgResizeMethodY=[-1.5]"),
         QStringLiteral("ColorBackground=[10,20]"), QStringLiteral("Info_Creator=[作者]"),
         QStringLiteral("Info_Message=[msg]"), QStringLiteral("Info_URL=[https://example.com/]")});
    const ImagePatt pattern(file);
    ASSERT_TRUE(pattern.IsInited());
    EXPECT_EQ(pattern.ImgResizeMethodX, 2);
    EXPECT_EQ(pattern.ImgResizeMethodY, -1);
    EXPECT_EQ(pattern.BGColor, RGB(10, 20, 0));
    EXPECT_EQ(pattern.Info_Creator, QStringLiteral("作者"));
    EXPECT_EQ(pattern.Info_Message, QStringLiteral("msg"));
    EXPECT_EQ(pattern.Info_URL, QStringLiteral("https://example.com/"));

    const ImagePatt bare(WriteDocument(QStringLiteral("q/patt.ppref"), QStringLiteral("Class:ImagePatt"), 100,
                                       {QStringLiteral("ImgResizeMethodX=[abc]")}));
    ASSERT_TRUE(bare.IsInited());
    EXPECT_EQ(bare.ImgResizeMethodX, 0);
    EXPECT_EQ(bare.BGColor, RGB(255, 255, 255));
}

TEST_F(ImagePattTest, ZeroOrNegativeSidesGiveNothing) {
    WritePicture(QStringLiteral("p/5.png"), Rows {"R"});
    const ImagePatt pattern(
        WriteDocument(QStringLiteral("p/patt.ppref"), QStringLiteral("Class:ImagePatt"), 100, {QStringLiteral("ImgExtension=[png]")}));
    EXPECT_EQ(pattern.CreateImg(0, 5), nullptr);
    EXPECT_EQ(pattern.CreateImg(5, 0), nullptr);
    EXPECT_EQ(pattern.CreateImg(-1, 3), nullptr);
    // Shows that the nulls above come from the sides and not from a pattern that cannot render.
    EXPECT_NE(pattern.CreateImg(1, 1), nullptr);
}

TEST_F(ImagePattTest, ShortHexBackgroundFailsTheConstruction) {
    const FolderItem file = WriteDocument(QStringLiteral("p/patt.ppref"), QStringLiteral("Class:ImagePatt"), 100,
                                          {QStringLiteral("ColorBackground=[&c12]")});
    // The braces matter: as a statement, ImagePatt(file) would declare a new variable called file
    // and not pass the document in.
    EXPECT_THROW(ImagePatt {file}, OutOfBoundsException);
}

TEST_F(ImagePattTest, CreateColorTable) {
    const struct {
        const char* text;
        Color colour;
    } cases[] = {
        {"255,128,0", RGB(255, 128, 0)}, {"&cFF8000", RGB(255, 128, 0)}, {"&Cff8000", RGB(255, 128, 0)},
        {"&cFF8000AA", RGB(255, 128, 0)}, {"10,20", RGB(10, 20, 0)},     {"300,-5,12.9", RGB(255, 0, 12)},
        {"", RGB(0, 0, 0)},              {"red", RGB(0, 0, 0)},         {" 7 , x8, 9", RGB(7, 0, 9)},
        {"&cGG0102", RGB(0, 1, 2)},
    };
    // Parts are read one by one: x8 and GG give 0 without spoiling their neighbours, 300 is held
    // to 255, -5 to 0, and 12.9 is cut to 12. After &c or &C the first six digits count, so the
    // trailing AA has no effect.
    for (const auto& c : cases) EXPECT_EQ(ImagePatt::CreateColor(QString::fromUtf8(c.text)), c.colour) << c.text;
    // Six hex digits are the minimum; even five, as in FF800, throw and do not fall back to 0.
    for (const char* text : {"&c12", "&c", "&cFF80", "&cFF800"})
        EXPECT_THROW(ImagePatt::CreateColor(QString::fromUtf8(text)), OutOfBoundsException) << text;
}

// Piece names come from the document: an extension that reaches out of the pattern's folder
// must not load the file it names, even when the path would resolve.
TEST_F(ImagePattTest, ExtensionMustKeepPieceNamesInTheFolder) {
    WritePicture(QStringLiteral("p/red.png"), Rows {"R"});
    // The piece name is the number, a dot and the extension, here 5./../red.png, so a real folder
    // called "5." is needed for that path to resolve.
    MakeFolder(QStringLiteral("p/5."));
    // Without this check the white result below could just mean that the path led nowhere.
    ASSERT_TRUE(QFileInfo::exists(Path(QStringLiteral("p/5./../red.png"))));
    const ImagePatt escaping(WriteDocument(QStringLiteral("p/patt.ppref"), QStringLiteral("Class:ImagePatt"), 100,
                                           {QStringLiteral("ImgExtension=[/../red.png]")}));
    // The refused piece counts as absent while the pattern itself still loads, so the render is
    // blank white and not red.
    ASSERT_TRUE(escaping.IsInited());
    EXPECT_TRUE(Matches(RowsOf(*escaping.CreateImg(2, 1)), {"WW"}));

    // An empty extension is a name ending in "."; it stays inside the folder and loads.
    WritePicture(QStringLiteral("q/5."), Rows {"G"});
    const ImagePatt dotted(
        WriteDocument(QStringLiteral("q/patt.ppref"), QStringLiteral("Class:ImagePatt"), 100, {}));
    ASSERT_TRUE(dotted.IsInited());
    EXPECT_TRUE(Matches(RowsOf(*dotted.CreateImg(2, 1)), {"GG"}));
}

}  // namespace
