// The size rule: its sizes for each method and unit, the pictures it makes (placement, margins,
// cut edges), its refusals with their log texts, its archive, and the scaling itself against a
// double-precision computation of the same filter.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "framework/Hook.h"
#include "framework/Picture.h"
#include "picedit/PicEditResample.h"
#include "picedit/PictureResizer.h"
#include "platform/OSLib.h"
#include "settings/DictionaryServices.h"
#include "support/SyslogLines.h"

using Coodinates::sSize;

namespace {

// The fixed front of a refusal's log line. The refusal table compares the whole line with this
// plus its message, the archive table only how the line starts, so a change of sender name or
// level shows up in both.
const QString kRefused = QStringLiteral("[err] sender=PictureResizer,msg=");

PicturePtr SolidPicture(int w, int h, QRgb colour) {
    PicturePtr p = Picture::New(w, h);
    p->Image().fill(colour);
    return p;
}

// Opaque noise with smooth parts and sharp edges, so every filter tap matters.
PicturePtr NoisePicture(int w, int h, unsigned seed) {
    // The standard fixes this generator's sequence for a given seed, and the tests compare results
    // made from one and the same picture, so no expected value depends on the noise itself.
    std::mt19937 random(seed);
    PicturePtr p = Picture::New(w, h);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(p->Image().scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int smooth = (x * 255 / w + y * 255 / h) / 2;
            // The picture is cut into cells of 7 x 5 pixels, and the diagonals of cells whose
            // column and row numbers add up to a multiple of 3 are noise. The others run smoothly
            // in red and green while blue jumps by 37 per column. A 5 x 3 source lies wholly
            // inside cell (0, 0), so it is noise throughout.
            row[x] = (x / 7 + y / 5) % 3 == 0 ? qRgb(int(random() % 256), int(random() % 256), int(random() % 256))
                                              : qRgb(smooth, 255 - smooth, (x * 37) & 255);
        }
    }
    return p;
}

struct Sizes {
    // The canvas size first, then the size of the scaled image laid on it. The two differ when a
    // fit leaves margins or a fill is cut.
    sSize c, i;
};

Sizes SizesOf(PictureResizer& rule, int w, int h) {
    Sizes s;
    // GetSizeFor needs only the picture's dimensions for these cases, so the pixels are left as
    // Picture::New gives them.
    rule.GetSizeFor(Picture::New(w, h), s.c, s.i);
    return s;
}

// ---- The sizes ----

struct SizeCase {
    // Printed when a check fails. The test itself is named by its index, because GoogleTest takes
    // only letters, digits and underscores in a parameter name and these texts have spaces.
    const char* name;
    int pictureW, pictureH;
    double width, height;
    // Plain integers rather than enumerators, so a row can ask for a method or unit that does not
    // exist, such as method 3 or unit 2.
    int32_t method, unit, clip;
    int cw, ch, iw, ih;
};

class PictureResizerSizeTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(PictureResizerSizeTest, CanvasAndImageSizes) {
    const SizeCase& c = GetParam();
    PictureResizer rule(c.width, c.height, c.method, c.unit, c.clip);
    const Sizes s = SizesOf(rule, c.pictureW, c.pictureH);
    // The parentheses round sSize{...} are needed: the preprocessor would otherwise split the
    // macro's argument at the comma inside the braces.
    EXPECT_EQ(s.c, (sSize{c.cw, c.ch})) << c.name;
    EXPECT_EQ(s.i, (sSize{c.iw, c.ih})) << c.name;
}

using R = PictureResizer;
// Fit takes the smaller of the two factors, fill the larger. For 400 x 300 in 200 x 200 they are
// 0.5 and 0.667: fit gives 200 x 150, fill gives 266.7, rounded to 267, by 200. The canvas is the
// asked box unless Trim (for fit) or Extend (for fill) makes it the image's size. Halves round up,
// so 2.5 becomes 3, while 24 percent of 10 is 2.4 and becomes 2. An unknown method or unit gives
// zero for both sizes, not a number gives 0, and numbers beyond Int32 stop at its ends.
INSTANTIATE_TEST_SUITE_P(
    Table, PictureResizerSizeTest,
    ::testing::Values(
        SizeCase{"100 percent keeps 640 x 480", 640, 480, 100, 100, R::Stretch, R::Percent, R::None, 640, 480, 640, 480},
        SizeCase{"25 percent of 10 is 2.5, up to 3", 10, 10, 25, 24, R::Stretch, R::Percent, R::None, 3, 2, 3, 2},
        SizeCase{"fit trimmed", 400, 300, 200, 200, R::Fit, R::Pixels, R::Trim, 200, 150, 200, 150},
        SizeCase{"fit with margins", 400, 300, 200, 200, R::Fit, R::Pixels, R::None, 200, 200, 200, 150},
        SizeCase{"fill extended", 400, 300, 200, 200, R::Fill, R::Pixels, R::Extend, 267, 200, 267, 200},
        SizeCase{"fill cut", 400, 300, 200, 200, R::Fill, R::Pixels, R::None, 200, 200, 267, 200},
        SizeCase{"trim means nothing to fill", 400, 300, 200, 200, R::Fill, R::Pixels, R::Trim, 200, 200, 267, 200},
        SizeCase{"extend means nothing to fit", 400, 300, 200, 200, R::Fit, R::Pixels, R::Extend, 200, 200, 200, 150},
        SizeCase{"the clip means nothing to stretch", 400, 300, 200, 100, R::Stretch, R::Pixels, R::Trim, 200, 100, 200, 100},
        SizeCase{"50 percent stretch", 400, 300, 50, 50, R::Stretch, R::Percent, R::None, 200, 150, 200, 150},
        SizeCase{"method 3", 400, 300, 200, 200, 3, R::Pixels, R::None, 0, 0, 0, 0},
        SizeCase{"unit 2", 400, 300, 200, 200, R::Fit, 2, R::None, 0, 0, 0, 0},
        SizeCase{"a width of 0.4 pixels", 400, 300, 0.4, 10, R::Stretch, R::Pixels, R::None, 0, 10, 0, 10},
        SizeCase{"not a number", 400, 300, std::nan(""), 10, R::Stretch, R::Pixels, R::None, 0, 10, 0, 10},
        SizeCase{"beyond Int32 saturates", 400, 300, 1e300, -1e300, R::Stretch, R::Pixels, R::None, 2147483647,
                 -2147483647 - 1, 2147483647, -2147483647 - 1}),
    [](const ::testing::TestParamInfo<SizeCase>& info) { return std::to_string(info.index); });

TEST(PictureResizerTest, ANullPictureLeavesTheSizesAsTheyWere) {
    PictureResizer rule(50, 50, R::Stretch, R::Percent, R::None);
    // Four different numbers, so that a write to either size, or a swap of the two, would be seen.
    sSize c{7, 8}, i{9, 10};
    rule.GetSizeFor(nullptr, c, i);
    EXPECT_EQ(c, (sSize{7, 8}));
    EXPECT_EQ(i, (sSize{9, 10}));
    SyslogLines log;
    EXPECT_EQ(rule.Resize(nullptr), nullptr);
    // A null picture is answered with null and no log line, unlike the refusals further down,
    // which log their reason.
    EXPECT_TRUE(log.Empty());
}

TEST(PictureResizerTest, MaxPixelRulesFitUpAndDownExactly) {
    // 100 x 50 has the factors 2 and 3.8, and the smaller gives 200 x 100. 1000 x 1000 has 0.2 and
    // 0.19, which gives 190 x 190. Because the rule trims, the canvas is the image's own size and
    // not 200 x 190.
    const PictureResizerPtr rule = PictureResizer::CreateMaxPixelResizer(200, 190, true);
    EXPECT_EQ(rule->ResizeMethod, R::Fit);
    EXPECT_EQ(rule->Unit, R::Pixels);
    EXPECT_EQ(rule->ClipMethod, R::Trim);
    EXPECT_FALSE(rule->OnlyCondense);
    const PicturePtr up = rule->Resize(NoisePicture(100, 50, 1));
    ASSERT_TRUE(up);
    EXPECT_EQ(up->Image().size(), QSize(200, 100));
    const PicturePtr down = rule->Resize(NoisePicture(1000, 1000, 2));
    ASSERT_TRUE(down);
    EXPECT_EQ(down->Image().size(), QSize(190, 190));
}

// ---- The pictures ----

TEST(PictureResizerTest, TheUnchangedSizeGivesTheSamePixelsInANewPicture) {
    const PicturePtr source = NoisePicture(640, 480, 3);
    PictureResizer rule(100, 100, R::Stretch, R::Percent, R::None);
    const PicturePtr made = rule.Resize(source);
    ASSERT_TRUE(made);
    // This compares the pointers: even when nothing is scaled, the caller gets a picture object of
    // its own and not the source again.
    EXPECT_NE(made, source);
    EXPECT_EQ(made->Image(), source->Image());
    // An opaque source must not gain a mask on the way.
    EXPECT_FALSE(made->HasMask());
}

TEST(PictureResizerTest, FitWithMarginsDrawsAt0_25OnWhite) {
    const QRgb teal = qRgb(20, 140, 160);
    const PicturePtr source = SolidPicture(400, 300, teal);
    PictureResizer rule(200, 200, R::Fit, R::Pixels, R::None);
    const PicturePtr made = rule.Resize(source);
    ASSERT_TRUE(made);
    ASSERT_EQ(made->Image().size(), QSize(200, 200));
    // The image is 200 x 150, so 25 rows stay free above it and 25 below: rows 0 to 24 and 175 to
    // 199 are white. The rows tested are the outermost ones and those that touch the image.
    for (int y : {0, 24, 175, 199}) EXPECT_EQ(made->Image().pixel(100, y), qRgb(255, 255, 255)) << y;
    for (int y : {25, 100, 174}) {
        // The first and last columns of the first, a middle and the last image row are exactly
        // teal, so the image spans the whole width and its edge is not blended with the white
        // margin.
        EXPECT_EQ(made->Image().pixel(0, y), teal) << y;
        EXPECT_EQ(made->Image().pixel(199, y), teal) << y;
    }
    PictureResizer trimmed(200, 200, R::Fit, R::Pixels, R::Trim);
    const PicturePtr cut = trimmed.Resize(source);
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->Image().size(), QSize(200, 150));
    EXPECT_EQ(cut->Image().pixel(0, 0), teal);
    EXPECT_EQ(cut->Image().pixel(199, 149), teal);
}

TEST(PictureResizerTest, FillCutsTheEdgesOffUnlessExtended) {
    // Red and blue bands of 30 pixels at the sides: scaled by 2/3 to 20 pixels, and the canvas
    // starts 33 pixels into the image, so both bands fall off a cut canvas.
    PicturePtr source = SolidPicture(400, 300, qRgb(0, 200, 0));
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 30; ++x) {
            source->Image().setPixel(x, y, qRgb(255, 0, 0));
            // The blue band mirrors the red one and covers columns 370 to 399.
            source->Image().setPixel(399 - x, y, qRgb(0, 0, 255));
        }
    PictureResizer cutRule(200, 200, R::Fill, R::Pixels, R::None);
    const PicturePtr cut = cutRule.Resize(source);
    ASSERT_TRUE(cut);
    ASSERT_EQ(cut->Image().size(), QSize(200, 200));
    // Canvas column 0 is about image column 33, whose centre lies near source column 50. At this
    // reduction the filter reaches about 4.5 source pixels to either side, well clear of the red
    // band that ends at column 29. The two levels allowed are for rounding only.
    for (int x : {0, 1, 100, 198, 199}) {
        const QColor c(cut->Image().pixel(x, 100));
        EXPECT_LE(c.red(), 2) << x;
        EXPECT_LE(c.blue(), 2) << x;
        EXPECT_GE(c.green(), 198) << x;
    }
    PictureResizer extendRule(200, 200, R::Fill, R::Pixels, R::Extend);
    const PicturePtr whole = extendRule.Resize(source);
    ASSERT_TRUE(whole);
    ASSERT_EQ(whole->Image().size(), QSize(267, 200));
    // Column 2 of the extended image has its centre near source column 3 and draws on columns 0 to
    // 7, which are red throughout. Column 264 draws on the last eight in the same way and is blue.
    EXPECT_GE(QColor(whole->Image().pixel(2, 100)).red(), 250);
    EXPECT_GE(QColor(whole->Image().pixel(264, 100)).blue(), 250);
}

TEST(PictureResizerTest, TheSourceIsNeverChanged) {
    const PicturePtr source = NoisePicture(90, 70, 4);
    // QImage shares its pixels between plain copies. copy() takes separate ones, so a write into
    // the source's own memory would show in the comparison.
    const QImage before = source->Image().copy();
    // 90 x 70 becomes 135 x 42, so the same call enlarges one side and reduces the other.
    PictureResizer rule(150, 60, R::Stretch, R::Percent, R::None);
    ASSERT_TRUE(rule.Resize(source));
    EXPECT_EQ(source->Image(), before);
}

// ---- Refusals ----

struct RefusalCase {
    const char* name;
    int pictureW, pictureH;
    double width, height;
    int32_t method, unit, clip;
    // The text after the common prefix, compared to the last character, with the canvas and image
    // sizes as they were computed before the refusal.
    const char* message;
};

class PictureResizerRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(PictureResizerRefusalTest, NoPictureAndTheLogSaysWhy) {
    const RefusalCase& c = GetParam();
    // The budget outlives this test, so the earlier value is kept and put back on the last line.
    // The checks between are EXPECT and not ASSERT, because a failing ASSERT would return before
    // the value is restored.
    const int64_t budget = OSLib::PixelBudget();
    // One row of the table depends on this number: 20,000 x 20,000 is 400 million pixels and
    // exceeds 100 million, though both sides are below the limit of 32767.
    OSLib::SetPixelBudget(100LL * 1000 * 1000);
    SyslogLines log;
    PictureResizer rule(c.width, c.height, c.method, c.unit, c.clip);
    EXPECT_EQ(rule.Resize(SolidPicture(c.pictureW, c.pictureH, qRgb(1, 2, 3))), nullptr) << c.name;
    // Comparing with a list of one entry also proves that a refusal logs exactly one line.
    EXPECT_EQ(log.Lines(), QStringList{kRefused + QString::fromUtf8(c.message)}) << c.name;
    OSLib::SetPixelBudget(budget);
}

// A size is refused when a side is 0, when a side is above 32767, or when the canvas exceeds the
// pixel budget. 32768 x 1 has few pixels, so the side limit alone refuses it. In the extended fill
// the factors are 5000 and 0.5. The larger gives 5000 x 50,000,000, and because Extend makes the
// canvas as large as the image, it is refused. The sizes still appear in the message unclipped.
INSTANTIATE_TEST_SUITE_P(
    Table, PictureResizerRefusalTest,
    ::testing::Values(
        RefusalCase{"method 3", 40, 30, 20, 20, 3, R::Pixels, R::None, "Invalid Size : CSize=[[w=0,h=0]],ISize=[[w=0,h=0]]"},
        RefusalCase{"unit 2", 40, 30, 20, 20, R::Stretch, 2, R::None, "Invalid Size : CSize=[[w=0,h=0]],ISize=[[w=0,h=0]]"},
        RefusalCase{"0.4 pixels wide", 40, 30, 0.4, 20, R::Stretch, R::Pixels, R::None,
                    "Invalid Size : CSize=[[w=0,h=20]],ISize=[[w=0,h=20]]"},
        RefusalCase{"a side above 32767", 40, 30, 32768, 1, R::Stretch, R::Pixels, R::None,
                    "Invalid Size : CSize=[[w=32768,h=1]],ISize=[[w=32768,h=1]]"},
        // 5000 x 50,000,000 asked of a 1 x 10,000 picture.
        RefusalCase{"fill extended beyond every limit", 1, 10000, 5000, 5000, R::Fill, R::Pixels, R::Extend,
                    "Invalid Size : CSize=[[w=5000,h=50000000]],ISize=[[w=5000,h=50000000]]"},
        RefusalCase{"beyond the picture budget", 40, 30, 20000, 20000, R::Stretch, R::Pixels, R::None,
                    "Invalid Size : CSize=[[w=20000,h=20000]],ISize=[[w=20000,h=20000]]"}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::to_string(info.index); });

// The image of a cut fill may be far larger than anything that could be held: only the canvas is
// made (a 1 x 10,000 picture filled over 2000 x 100 is an image of 2000 x 20,000,000).
TEST(PictureResizerTest, ACutFillMakesOnlyItsCanvas) {
    PicturePtr source = Picture::New(1, 10000);
    // The green band covers source rows 4990 to 5009. The canvas starts at image row (20,000,000 -
    // 100) / 2 = 9,999,950, which is source row 4999.5 or so, and an enlargement reaches 3 source
    // rows to either side. Rows 4997 to 5002 are therefore used, and red and blue stay out.
    for (int y = 0; y < 10000; ++y)
        source->Image().setPixel(0, y, y < 4990 ? qRgb(250, 0, 0) : y < 5010 ? qRgb(0, 250, 0) : qRgb(0, 0, 250));
    PictureResizer rule(2000, 100, R::Fill, R::Pixels, R::None);
    Sizes s = SizesOf(rule, 1, 10000);
    // The image size is reported in full, although its height is far above the side limit. For a
    // cut fill the limits apply to the canvas, so the picture is still made.
    EXPECT_EQ(s.i, (sSize{2000, 20000000}));
    const PicturePtr made = rule.Resize(source);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->Image().size(), QSize(2000, 100));
    // The canvas shows the middle twentieth of a source row: the green band, nothing else.
    for (int y : {0, 50, 99})
        for (int x : {0, 1000, 1999}) EXPECT_EQ(made->Image().pixel(x, y), qRgb(0, 250, 0)) << x << "," << y;
}

// ---- The archive ----

TEST(PictureResizerTest, TheArchiveCarriesAllSixFieldsInItsOrder) {
    // 321.5 and 12.25 are exact in binary, so the doubles can be compared for equality after the
    // round trip.
    PictureResizer rule(321.5, 12.25, R::Fill, R::Pixels, R::Extend);
    rule.OnlyCondense = true;
    const DictionaryPtr dict = rule.ArchiveAsDict();
    std::vector<QString> keys;
    for (const Variant& k : dict->Keys()) keys.push_back(k.StringValue());
    // The signature key comes first and the fields follow. The order is checked as well as the
    // names, so inserting or moving a key in the archive fails here.
    EXPECT_EQ(keys, (std::vector<QString>{"class:PictureResizer", "ClipMethod", "ResizeMethod", "Unit", "Width", "Height",
                                          "OnlyCondense"}));
    // The types are part of the format: Unit is stored as a 32-bit integer and Width as a double.
    EXPECT_EQ(dict->Value(QStringLiteral("Unit")).VarType(), Variant::TypeInt32);
    EXPECT_EQ(dict->Value(QStringLiteral("Width")).VarType(), Variant::TypeDouble);

    PictureResizer back;
    // The way back goes through the byte form and starts from a default rule, so a field the
    // reader skipped would keep its default.
    back.InitWithArchive(rule.Archive());
    EXPECT_EQ(back.Width, 321.5);
    EXPECT_EQ(back.Height, 12.25);
    EXPECT_EQ(back.ResizeMethod, R::Fill);
    EXPECT_EQ(back.Unit, R::Pixels);
    EXPECT_EQ(back.ClipMethod, R::Extend);
    EXPECT_TRUE(back.OnlyCondense);
}

struct ArchiveFault {
    const char* name;
    // A function and not a dictionary, so that it is built while the test runs and not while the
    // table is being set up at program start.
    std::function<DictionaryPtr()> make;
    const char* message;  // the logged message; it starts with this
    // The fields afterwards: clip, method, unit, width, height.
    int32_t clip, method, unit;
    double width, height;
};

class PictureResizerArchiveFaultTest : public ::testing::TestWithParam<ArchiveFault> {};

TEST_P(PictureResizerArchiveFaultTest, IsLoggedAndLeavesWhatWasNotRead) {
    const ArchiveFault& c = GetParam();
    // The starting values differ from those held by the faulty dictionaries, so the fields show
    // afterwards which ones were read.
    PictureResizer rule(10, 20, R::Fit, R::Percent, R::Trim);
    SyslogLines log;
    rule.InitWithArchiveDict(c.make());
    // An ASSERT, because the next line indexes the list and an empty one must not get that far.
    ASSERT_EQ(log.Lines().size(), 1) << c.name;
    EXPECT_TRUE(log.Lines()[0].startsWith(kRefused + QString::fromUtf8(c.message))) << log.Lines()[0].toStdString();
    EXPECT_EQ(rule.ClipMethod, c.clip) << c.name;
    EXPECT_EQ(rule.ResizeMethod, c.method) << c.name;
    EXPECT_EQ(rule.Unit, c.unit) << c.name;
    EXPECT_EQ(rule.Width, c.width) << c.name;
    EXPECT_EQ(rule.Height, c.height) << c.name;
    // This stays false even for the archive that holds true, because reading stops at the missing
    // Height before OnlyCondense is reached.
    EXPECT_FALSE(rule.OnlyCondense) << c.name;
}

DictionaryPtr SignedWithoutHeight() {
    PictureResizer other(77, 88, R::Stretch, R::Pixels, R::None);
    DictionaryPtr d = other.ArchiveAsDict();
    d->Remove(QStringLiteral("Height"));
    // Set to true so that a reader that carried on past the missing Height would give itself away.
    d->SetValue(QStringLiteral("OnlyCondense"), true);
    return d;
}

// A wrong signature is refused before any field is read, so the Width of 5 in that dictionary has
// no effect. Without Height, the fields that come earlier in the archive order are already taken
// over: None, Stretch, Pixels and 77. Height stays 20, so the rule ends as a mixture of old and
// new. With no dictionary nothing changes. The last two messages go on after the colon with a
// detail that is not compared.
INSTANTIATE_TEST_SUITE_P(
    Table, PictureResizerArchiveFaultTest,
    ::testing::Values(
        ArchiveFault{"another class's signature",
                     [] {
                         DictionaryPtr d = DictionaryServices::CreateSignedDict(QStringLiteral("x"));
                         d->SetValue(QStringLiteral("class:TPicEditResizer"), true);
                         d->SetValue(QStringLiteral("Width"), 5.0);
                         return d;
                     },
                     "Invalid archived string.", R::Trim, R::Fit, R::Percent, 10, 20},
        ArchiveFault{"no Height", SignedWithoutHeight, "Invalid archived string : ", R::None, R::Stretch, R::Pixels, 77, 20},
        ArchiveFault{"no dictionary", [] { return DictionaryPtr(); }, "Invalid archived string : ", R::Trim, R::Fit,
                     R::Percent, 10, 20}),
    [](const ::testing::TestParamInfo<ArchiveFault>& info) { return std::to_string(info.index); });

TEST(PictureResizerTest, ArchivedNumbersOutOfRangeSaturate) {
    DictionaryPtr d = PictureResizer().ArchiveAsDict();
    // A number of another type is converted and not refused: 1e30 is a double and 2 to the power
    // 40 a 64-bit integer, and both stop at 2147483647. Not a number becomes 0.
    d->SetValue(QStringLiteral("ResizeMethod"), 1e30);
    d->SetValue(QStringLiteral("Unit"), std::nan(""));
    d->SetValue(QStringLiteral("ClipMethod"), int64_t(1) << 40);
    PictureResizer rule;
    rule.InitWithArchiveDict(d);
    EXPECT_EQ(rule.ResizeMethod, 2147483647);
    EXPECT_EQ(rule.Unit, 0);
    EXPECT_EQ(rule.ClipMethod, 2147483647);
    // The smallest Int32 is written as a subtraction because 2147483648 does not fit an int
    // literal, so the minus sign would be applied to a wider type.
    EXPECT_EQ(PictureResizer::Int32Of(-1e20), -2147483647 - 1);
    // Int32Of cuts towards zero. The rounding of sizes, where 2.5 becomes 3, is thus a separate
    // step from this conversion.
    EXPECT_EQ(PictureResizer::Int32Of(-2.7), -2);
}

TEST(PictureResizerTest, AnEmptyTextIsRefusedAndADamagedOneRaises) {
    PictureResizer rule(10, 20, R::Fit, R::Pixels, R::Trim);
    SyslogLines log;
    rule.InitWithArchive(QByteArray());
    EXPECT_EQ(log.Lines(), QStringList{kRefused + QStringLiteral("Invalid archived string.")});
    // The length is given because the text starts with zero bytes, and without it QByteArray would
    // stop at the first one. Unlike the empty text, damaged bytes end in an exception that the
    // caller has to catch.
    EXPECT_ANY_THROW(rule.InitWithArchive(QByteArray("\x00\x00\x00\x09\x03\x84xyz", 9)));
    // Neither failure touched the rule.
    EXPECT_EQ(rule.Width, 10);
}

// ---- The filter ----

// The same filter in double precision, with no rounding between the passes.
QImage ReferenceScaled(const QImage& source, int w, int h) {
    // Gives, for every destination pixel, the source indices it draws on and their weights. The
    // same function serves both directions, since the filter is applied first across and then
    // down.
    auto weightsFor = [](int sourceLength, int destLength) {
        std::vector<std::vector<std::pair<int, double>>> all(static_cast<size_t>(destLength));
        const double scale = double(destLength) / sourceLength;
        // In a reduction the filter is widened by the inverse of the scale, so that no source
        // pixel is passed over. In an enlargement it keeps its reach of 3 source pixels. From 240
        // to 120 this is 0.5 and the reach becomes 6.
        const double fs = std::min(1.0, scale);
        const double support = 3.0 / fs;
        for (int d = 0; d < destLength; ++d) {
            // Pixel centres are matched, not left edges. From 240 to 120, destination pixel 0 has
            // its centre at 0.5 / 0.5 - 0.5 = 0.5, midway between source pixels 0 and 1.
            const double center = (d + 0.5) / scale - 0.5;
            // Taps beyond the picture are dropped, not filled with repeated pixels. In the same
            // example the range -5 to 6 becomes 0 to 6.
            const int lo = std::max(0, int(std::ceil(center - support)));
            const int hi = std::min(sourceLength - 1, int(std::floor(center + support)));
            // The sum has to be complete before any weight is stored. Dividing by it makes the
            // remaining weights add up to one, so a plain colour stays the same at the edges,
            // where taps were dropped.
            double sum = 0;
            for (int j = lo; j <= hi; ++j) sum += PicEditResample::Lanczos3((j - center) * fs);
            for (int j = lo; j <= hi; ++j) all[size_t(d)].push_back({j, PicEditResample::Lanczos3((j - center) * fs) / sum});
        }
        return all;
    };
    const auto wx = weightsFor(source.width(), w);
    const auto wy = weightsFor(source.height(), h);
    // Three doubles per pixel, as wide as the destination but still as high as the source. The
    // size_t casts come before the multiplication, so the product is not formed in int.
    std::vector<double> across(size_t(w) * size_t(source.height()) * 3);
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < w; ++x)
            for (const auto& [j, wt] : wx[size_t(x)]) {
                // Only the three colours are read. The alpha is ignored, so this reference holds
                // for opaque sources only.
                const QRgb p = source.pixel(j, y);
                double* a = &across[(size_t(y) * size_t(w) + size_t(x)) * 3];
                a[0] += qRed(p) * wt;
                a[1] += qGreen(p) * wt;
                a[2] += qBlue(p) * wt;
            }
    QImage out(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double c[3] = {0, 0, 0};
            for (const auto& [j, wt] : wy[size_t(y)])
                for (int k = 0; k < 3; ++k) c[k] += across[(size_t(j) * size_t(w) + size_t(x)) * 3 + size_t(k)] * wt;
            // The filter has negative lobes, so beside a sharp edge a sum can fall below 0 or rise
            // above 255. It is rounded once, here, and then clamped. The bounds are long because
            // lround returns long and clamp needs one type.
            auto to8 = [](double v) { return int(std::clamp(std::lround(v), 0L, 255L)); };
            out.setPixel(x, y, qRgb(to8(c[0]), to8(c[1]), to8(c[2])));
        }
    return out;
}

int LargestDifference(const QImage& a, const QImage& b) {
    // The walk follows the first image's size, so the second must be at least as large. Alpha is
    // left out of the comparison.
    int most = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            most = std::max({most, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
        }
    return most;
}

struct ScaleCase {
    // The source size, then the destination size.
    int sw, sh, dw, dh;
};

class PictureResizerFilterTest : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(PictureResizerFilterTest, WithinOneLevelOfTheDoublePrecisionFilterOnEveryPath) {
    const ScaleCase& c = GetParam();
    // The seed comes from the destination size, which gives the rows of the table different noise.
    const PicturePtr source = NoisePicture(c.sw, c.sh, unsigned(c.dw * 131 + c.dh));
    PictureResizer rule(c.dw, c.dh, R::Stretch, R::Pixels, R::None);
    // This must be drawn before the hook below switches the vector passes off, or both pictures
    // would come from the portable ones and their comparison would prove nothing.
    const PicturePtr vector = rule.Resize(source);
    ScopedHook<&PicEditResample::SetVectorPassesForTesting> scoped(false);
    const PicturePtr portable = rule.Resize(source);
    ASSERT_TRUE(vector);
    ASSERT_TRUE(portable);
    // The size is settled first, because the difference is measured over this picture's own area.
    ASSERT_EQ(vector->Image().size(), QSize(c.dw, c.dh));
    // Between the two paths not a single bit may differ. One level of tolerance is granted only
    // against the double-precision result, which does not round between its passes.
    EXPECT_EQ(vector->Image(), portable->Image());
    EXPECT_LE(LargestDifference(vector->Image(), ReferenceScaled(source->Image(), c.dw, c.dh)), 1);
    for (int y = 0; y < c.dh; ++y)
        for (int x = 0; x < c.dw; ++x) ASSERT_EQ(qAlpha(vector->Image().pixel(x, y)), 255);
}

// The rows cover even reductions, an enlargement, one side reduced while the other grows (203 x
// 117 to 77 x 301), sources smaller than the filter's reach and a change of a single pixel. From
// 3000 to 7 the reach is 3 x 3000 / 7, about 1286 source pixels, so the middle pixel sums 2572
// taps.
INSTANTIATE_TEST_SUITE_P(Table, PictureResizerFilterTest,
                         ::testing::Values(ScaleCase{240, 160, 120, 80}, ScaleCase{240, 160, 60, 40},
                                           ScaleCase{240, 160, 360, 240}, ScaleCase{203, 117, 77, 301},
                                           ScaleCase{5, 3, 17, 2}, ScaleCase{2, 2, 1, 1}, ScaleCase{3000, 4, 7, 9},
                                           ScaleCase{97, 61, 96, 62}),
                         [](const ::testing::TestParamInfo<ScaleCase>& info) { return std::to_string(info.index); });

// The rule's result of a masked source on the vector passes and on the portable ones: both
// masked, the same colours and levels.
void ExpectTheSameMaskedBytesOnEveryPath(PictureResizer& rule, const PicturePtr& source) {
    const PicturePtr vector = rule.Resize(source);
    ScopedHook<&PicEditResample::SetVectorPassesForTesting> scoped(false);
    const PicturePtr portable = rule.Resize(source);
    // A failing ASSERT leaves only this helper, so the caller's loop goes on to its next size. The
    // masks are asserted before they are dereferenced below.
    ASSERT_TRUE(vector && portable);
    ASSERT_TRUE(vector->HasMask() && portable->HasMask());
    EXPECT_EQ(vector->Image(), portable->Image());
    EXPECT_EQ(vector->Mask(false)->Image(), portable->Mask(false)->Image());
}

// A masked picture's colours and mask come out the same from the SSE2 premultiplying and the
// table unpremultiplying as from their plain arithmetic: every opacity from 0 to 255 (the noise
// mask), widths that leave 1 to 3 pixels after the groups of four, reductions and enlargements.
TEST(PictureResizerTest, MaskedPicturesGiveTheSameBytesOnEveryPath) {
    // Divided by four, the source widths 97 and 5 leave one pixel, 258 leaves two and 203 leaves
    // three, while 240 leaves none.
    const ScaleCase cases[] = {{240, 160, 120, 80}, {240, 160, 360, 240}, {203, 117, 77, 301},
                               {97, 61, 96, 62},    {5, 3, 17, 2},        {258, 7, 31, 9}};
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1x%2 to %3x%4").arg(c.sw).arg(c.sh).arg(c.dw).arg(c.dh).toStdString());
        const PicturePtr source = NoisePicture(c.sw, c.sh, unsigned(c.sw + c.dh));
        // Mask(true) gives an opaque picture a mask to write to. It holds one byte per pixel and
        // counts transparency: 0 is opaque and 255 wholly transparent, so the opacity is 255 minus
        // the level.
        QImage& levels = source->Mask(true)->Image();
        std::mt19937 random(unsigned(c.dw));
        for (int y = 0; y < c.sh; ++y)
            for (int x = 0; x < c.sw; ++x) levels.scanLine(y)[x] = (x + y) % 5 == 0 ? uchar(random() % 256) : uchar((x * 9 + y) & 255);
        // Fit with None keeps the proportions, so some cases also have margins: 203 x 117 becomes
        // an image of 77 x 44 on a canvas of 77 x 301.
        PictureResizer rule(c.dw, c.dh, PictureResizer::Fit, PictureResizer::Pixels, PictureResizer::None);
        ExpectTheSameMaskedBytesOnEveryPath(rule, source);
    }
}

// Masks with rows of one level (wholly transparent, wholly opaque, one opacity between) beside
// rows of mixed levels, and rows made of runs of one level: the vector road, which takes such
// rows and runs apart and premultiplies a row in pieces of 256 pixels, gives the plain road's
// colours and levels on reductions and enlargements, odd widths (several pieces, the last one
// short) and the first and last rows.
TEST(PictureResizerTest, RowsAndRunsOfOneLevelGiveThePlainRoadsBytes) {
    // 613 is 2 x 256 + 101, so a row takes two full pieces and a short one.
    constexpr int kWidth = 613, kHeight = 61;
    const PicturePtr source = NoisePicture(kWidth, kHeight, 77u);
    QImage& levels = source->Mask(true)->Image();
    std::mt19937 random(5u);
    for (int y = 0; y < kHeight; ++y) {
        uchar* row = levels.scanLine(y);
        // Rows 0, 1 and 2 of every seven are wholly transparent, wholly opaque and of one level
        // between. Those middle levels run from 74 (row 2) in steps of 3 to 98 (row 58), so they
        // never meet 0 or 255.
        const int kind = y % 7;
        const uchar one = kind == 0 ? 255 : kind == 1 ? 0 : uchar((y * 37) & 255);
        // The loop has no step of its own: both branches advance x, and the run is cut off at the
        // end of the row.
        for (int x = 0; x < kWidth;) {
            if (kind <= 2) {
                row[x++] = one;
                continue;
            }
            // Runs of 1 to 24 pixels, of 0, 255 or another level; the last kind is plain noise.
            const int run = kind == 6 ? 1 : 1 + int(random() % 24);
            // A quarter of the runs is aimed at 0 and a quarter at 255, since single-level runs at
            // these two ends would otherwise be rare.
            const uint32_t pick = random() % 4;
            const uchar level = pick == 0 ? 0 : pick == 1 ? 255 : uchar(random() % 256);
            for (int i = 0; i < run && x < kWidth; ++i) row[x++] = level;
        }
    }
    // The first and the last rows wholly transparent, so a band's edge starts on a skipped row.
    std::memset(levels.scanLine(0), 255, size_t(kWidth));
    // Row 60 would otherwise be a row of runs, as 60 leaves 4 when divided by 7.
    std::memset(levels.scanLine(kHeight - 1), 255, size_t(kWidth));
    // Reductions down to about a twentieth, an enlargement to 1301 x 130, the source's own size,
    // and one size where only the height changes.
    const struct {
        int w, h;
    } sizes[] = {{77, 23}, {31, 9}, {301, 30}, {1301, 130}, {613, 61}, {409, 59}, {613, 17}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(size.w).arg(size.h).toStdString());
        PictureResizer rule(size.w, size.h, R::Stretch, R::Pixels, R::None);
        ExpectTheSameMaskedBytesOnEveryPath(rule, source);
    }
}

// Drawn at its own size the filter's weights are one and nought, so each pixel comes back as
// its premultiplied colour unpremultiplied: every opacity (0, 1, 254 and 255 among them) with
// every channel level, on odd widths (the vector loops' leftovers) and shifted by a margin,
// gives the plain arithmetic's bytes on the vector paths (AVX2 where the processor has it) and
// on the portable ones. The opacities come in rows of one (eight pixels of one opacity) and
// changing from pixel to pixel (eight different ones, never those of the eight before).
TEST(PictureResizerTest, EveryOpacityAndLevelComesBackAsThePlainArithmeticGivesIt) {
    // 256 columns hold every level once, and the 3 extra ones are left over after groups of four
    // or eight. The 256 rows give one row for each mask level.
    constexpr int kWidth = 259, kHeight = 256;
    const auto plain = [](int c, int a) {
        // Both divisions round to the nearest. A colour of 200 at opacity 3 becomes (600 + 127) /
        // 255 = 2, and that comes back as (510 + 1) / 3 = 170, so the loss at low opacities is
        // expected. The opacity must not be 0 here, and the caller handles that case itself.
        const int premultiplied = (c * a + 127) / 255;
        return (std::min(premultiplied, a) * 255 + a / 2) / a;
    };
    for (const bool varied : {false, true}) {
        SCOPED_TRACE(varied ? "varying from pixel to pixel" : "rows of one opacity");
        // Varied, the pixels of each level hold every red (the row) and blue (the column) level.
        const auto levelAt = [varied](int x, int y) { return uchar(varied ? (x + y) & 255 : y); };
        PicturePtr source = Picture::New(kWidth, kHeight);
        QImage& levels = source->Mask(true)->Image();
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                // With one opacity per row, red runs through 0 to 255 along it, so every pair of
                // red level and opacity occurs. When varied, red is fixed to the row and the
                // opacity changes along it, which again gives every pair.
                const QRgb colour = varied ? qRgb(y, (x * 7 + y * 3) & 255, x & 255)
                                           : qRgb(x & 255, 255 - (x & 255), (x * 7 + y * 3) & 255);
                source->Image().setPixel(x, y, colour);
                levels.scanLine(y)[x] = levelAt(x, y);
            }
        for (const int margin : {0, 3}) {
            SCOPED_TRACE(margin);
            // The placement is filled in by hand because a rule would not give a margin at the
            // sides of an unscaled image. With image and source of equal size the filter's centres
            // fall on whole pixels.
            PicEditResample::Placement place;
            place.canvasWidth = kWidth + 2 * margin;
            place.canvasHeight = kHeight;
            place.x = margin;
            place.imageWidth = kWidth;
            place.imageHeight = kHeight;
            const PicturePtr vector = PicEditResample::DrawScaled(*source, place);
            // Made inside the loop and after the first drawing, so that the next margin starts
            // again with the vector passes.
            ScopedHook<&PicEditResample::SetVectorPassesForTesting> scoped(false);
            const PicturePtr portable = PicEditResample::DrawScaled(*source, place);
            for (const PicturePtr& made : {vector, portable}) {
                ASSERT_TRUE(made && made->HasMask());
                const QImage& mask = made->Mask(false)->Image();
                for (int y = 0; y < kHeight; ++y)
                    for (int x = 0; x < kWidth; ++x) {
                        const int a = 255 - levelAt(x, y);
                        const QRgb p = source->Image().pixel(x, y);
                        // A wholly transparent pixel comes out white, whatever colour the source
                        // hid there.
                        const QRgb expected =
                            a == 0 ? 0xFFFFFFFFu : qRgb(plain(qRed(p), a), plain(qGreen(p), a), plain(qBlue(p), a));
                        // ASSERT ends the test at the first wrong pixel, where EXPECT could report
                        // up to 66,304 of them for one picture. Comparing the pointers tells which
                        // path it came from.
                        ASSERT_EQ(made->Image().pixel(x + margin, y), expected)
                            << x << "," << y << (made == vector ? " vector" : " portable");
                        ASSERT_EQ(mask.constScanLine(y)[x + margin], levelAt(x, y)) << x << "," << y;
                    }
                for (int y = 0; y < kHeight; ++y)
                    for (int x = 0; x < margin; ++x) {
                        // Margin columns are wholly transparent on both sides. With a margin of 3
                        // the canvas is 265 wide and the right-hand ones are 264, 263 and 262.
                        EXPECT_EQ(mask.constScanLine(y)[x], 255);
                        EXPECT_EQ(mask.constScanLine(y)[place.canvasWidth - 1 - x], 255);
                    }
            }
            EXPECT_EQ(vector->Image(), portable->Image());
        }
    }
}

// Opaque red beside transparent pixels whose hidden colour is black: colours are filtered with
// their opacity, so the edge fades out in red, never through dark red, and the mask follows.
TEST(PictureResizerTest, NoDarkHaloAtAMaskEdge) {
    // This format stores colours not multiplied by their alpha, so a transparent pixel can carry a
    // colour of its own.
    QImage withAlpha(60, 40, QImage::Format_ARGB32);
    withAlpha.fill(qRgba(0, 0, 0, 0));
    for (int y = 10; y < 30; ++y)
        for (int x = 15; x < 45; ++x) withAlpha.setPixel(x, y, qRgba(255, 0, 0, 255));
    const PicturePtr source = Picture::FromQImage(withAlpha);
    ASSERT_TRUE(source->HasMask());
    for (double percent : {50.0, 173.0, 31.0}) {
        PictureResizer rule(percent, percent, R::Stretch, R::Percent, R::None);
        const PicturePtr made = rule.Resize(source);
        ASSERT_TRUE(made) << percent;
        ASSERT_TRUE(made->HasMask()) << percent;
        const QImage& image = made->Image();
        const QImage& mask = made->Mask(false)->Image();
        int edgePixels = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const int opacity = 255 - mask.constScanLine(y)[x];
                const QColor c(image.pixel(x, y));
                if (opacity == 0) {
                    // The black hidden in the source must not come through even where nothing is
                    // visible.
                    EXPECT_EQ(c, QColor(Qt::white));
                    continue;
                }
                // At opacity 10 one level of the premultiplied colour is worth about 25 levels of
                // red, so the limits below would fail through rounding alone.
                if (opacity < 255) ++edgePixels;
                // A faint pixel has few levels to carry its colour; the rest are plain red.
                if (opacity < 24) continue;
                // Filtering the colours without their opacity would mix red with the hidden black,
                // and a half-covered edge pixel would have a red of about 128.
                EXPECT_GE(c.red(), 245) << percent << " at " << x << "," << y << " opacity " << opacity;
                EXPECT_LE(c.green() + c.blue(), 12) << percent << " at " << x << "," << y;
            }
        // Without a partly transparent pixel the loop above would have tested no edge at all.
        EXPECT_GT(edgePixels, 0) << percent;
        // The middle stays opaque (a strong reduction reaches the far edges with its lobes).
        EXPECT_LE(mask.constScanLine(image.height() / 2)[image.width() / 2], 3);
    }
}

}  // namespace
