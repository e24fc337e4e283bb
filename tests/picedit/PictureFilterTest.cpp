// The convolution filter: its kernel sizes, its text form (written byte for byte, read strictly),
// its files, and the pixels it makes, checked by hand on small fixtures and against a plain
// reference on noise (banded, vectorised, separable and 64-bit passes, one thread or every core).
#include <gtest/gtest.h>

#include <QFile>

#include <random>
#include <vector>

#include "PictureFilterSupport.h"
#include "framework/Hook.h"
#include "picedit/PictureFilter.h"
#include "support/Sandbox.h"

namespace {

using namespace FilterTestSupport;

// Filters a clone, so the caller can still compare against the source. The filter is taken by
// value because a run needs a non-const object and a copy starts with its stop flag and progress
// cleared, which lets one const filter serve several runs.
QImage Applied(const PicturePtr& source, PictureFilter filter) {
    PicturePtr copy = source->Clone();
    EXPECT_TRUE(filter.AcceptFilterToPicture(*copy));
    return copy->Image();
}

// The filter on a copy of a masked picture (its mask `mask`) gives the masked reference's bytes and
// leaves the mask, on one thread and on every core.
void ExpectTheMaskedReference(const PicturePtr& picture, const QImage& mask, const PictureFilter& f) {
    const QImage expected = MaskedReference(picture->Image(), mask, f);
    for (const int32_t threads : {0, 1}) {
        ScopedHook<&PictureFilter::SetThreadLimitForTesting> scoped(threads);
        PicturePtr copy = picture->Clone();
        PictureFilter filter = f;
        ASSERT_TRUE(filter.AcceptFilterToPicture(*copy));
        EXPECT_EQ(copy->Image(), expected) << threads << " threads";
        ASSERT_TRUE(copy->HasMask());
        EXPECT_EQ(copy->Mask(false)->Image(), mask);
    }
}

// An even size falls to the odd one below it (4 to 3, 2 to 1), so that the kernel has a centre
// tap, and a negative size ends as 0, which means no kernel.
TEST(PictureFilterTest, TheConstructorMakesTheOddIdentityAtOrBelowTheSize) {
    const struct {
        int32_t asked;
        int32_t size;
    } cases[] = {{4, 3}, {3, 3}, {1, 1}, {2, 1}, {5, 5}, {0, 0}, {-3, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        const PictureFilter filter(c.asked);
        ASSERT_EQ(filter.FilterSize(), c.size);
        // For an odd size, size / 2 is the centre index, such as 1 for 3. With size 0 the loops do
        // not run.
        for (int32_t row = 0; row < c.size; ++row)
            for (int32_t column = 0; column < c.size; ++column)
                EXPECT_EQ(filter.Tap(column, row), column == c.size / 2 && row == c.size / 2 ? 1 : 0);
        EXPECT_EQ(filter.Weight, 0.0);
        EXPECT_EQ(filter.PaintMode, 0);
        EXPECT_EQ(filter.Alpher, 0.0);
    }
    EXPECT_EQ(PictureFilter().FilterSize(), 0);

    // No kernel: no change.
    const PicturePtr picture = Noise(9, 7, 1);
    // A deep copy, so the comparison below does not depend on pixel data shared with the picture
    // under test.
    const QImage before = picture->Image().copy();
    PictureFilter none;
    // False tells the caller that the picture was not changed.
    EXPECT_FALSE(none.AcceptFilterToPicture(*picture));
    EXPECT_EQ(picture->Image(), before);
}

TEST(PictureFilterTest, AnIdentityKernelLeavesEveryPixel) {
    const PicturePtr picture = Noise(37, 23, 2);
    for (int32_t size : {1, 3, 5, 7}) {
        SCOPED_TRACE(size);
        PictureFilter identity(size);
        // The constructor leaves the weight at 0, so the weight of 1 has to be set before the two
        // divisors can be compared.
        identity.Weight = 1;
        EXPECT_EQ(Applied(picture, identity), picture->Image());
        identity.Weight = 0;  // divides by 1
        EXPECT_EQ(Applied(picture, identity), picture->Image());
    }
}

// The order is size, weight, taps, mode, amount, with a comma after each field including the last.
// The weight takes its shortest exact form and the amount three decimals.
TEST(PictureFilterTest, TheTextFormIsWrittenFieldByField) {
    EXPECT_EQ(Filter(3, {1, 1, 1, 1, 1, 1, 1, 1, 1}, 9).Archive(), QStringLiteral("3,9,1,1,1,1,1,1,1,1,1,0,0.000,"));
    EXPECT_EQ(Filter(3, {0, -1, 0, -1, 5, -1, 0, -1, 0}, 0.5, 4, 0.25).Archive(),
              QStringLiteral("3,0.5,0,-1,0,-1,5,-1,0,-1,0,4,0.250,"));
    // The amount 0.9996 is rounded to 1.000 in the text, while one third keeps the sixteen digits
    // it needs to read back as the same double.
    EXPECT_EQ(Filter(1, {7}, 1.0 / 3.0, 2, 0.9996).Archive(), QStringLiteral("1,0.3333333333333333,7,2,1.000,"));

    // Rows from the top, each from the left: the weights in the order of the table.
    std::vector<int32_t> taps;
    // The 25 values run from -12 to 12 without a repeat, so a swapped row and column or a shifted
    // field shows up. Index 7, for example, is column 2 of row 1, holds -5 and is written as field
    // 9.
    for (int32_t i = 0; i < 25; ++i) taps.push_back(i - 12);
    PictureFilter five(5);
    for (int32_t i = 0; i < 25; ++i) five.SetTap(i % 5, i / 5, taps[size_t(i)]);
    five.Weight = 16;
    const QStringList fields = five.Archive().split(QLatin1Char(','));
    // One size, one weight, 25 taps, the mode and the amount make the 29 fields.
    ASSERT_EQ(fields.size(), 30) << "29 fields, each followed by a comma, and the empty rest";
    EXPECT_TRUE(fields.last().isEmpty());
    EXPECT_EQ(fields[0], QStringLiteral("5"));
    EXPECT_EQ(fields[1], QStringLiteral("16"));
    for (int32_t i = 0; i < 25; ++i) EXPECT_EQ(fields[2 + i].toInt(), taps[size_t(i)]);
    EXPECT_EQ(fields[27], QStringLiteral("0"));
    EXPECT_EQ(fields[28], QStringLiteral("0.000"));
}

TEST(PictureFilterTest, TheTextReadsBackEveryFieldAndTheWeightExactly) {
    // The weights cover values with no exact binary form, a very small one, a negative one, zero,
    // and 65535 × 225, the tap sum of a full 15 × 15 kernel at the largest tap.
    const double weights[] = {9, 0.1, 1.0 / 3.0, 1e-7, 123456789.125, -2.5, 0, 65535 * 225.0};
    int32_t round = 0;
    for (double weight : weights) {
        SCOPED_TRACE(weight);
        // The round number also varies the mode and the amount. The amounts are multiples of
        // 0.125, which three decimals hold exactly, so SameSettings can demand equality. Only ten
        // taps are listed, and the other fifteen are 0.
        PictureFilter filter = Filter(5, {1, -2, 3, -4, 5, 65535, -65535, 0, 0, 1}, weight, round % 5, 0.125 * (round % 9));
        ++round;
        // Starts with a 3 × 3 kernel, so the reader has to replace the size as well as the values.
        PictureFilter back(3);
        ASSERT_TRUE(back.InitWithArchive(filter.Archive()));
        EXPECT_TRUE(back.SameSettings(filter));
        EXPECT_EQ(back.Weight, weight) << "the shortest form reads back the same double";
        EXPECT_EQ(back.Archive(), filter.Archive());
    }
    // The amount comes back to three decimals.
    PictureFilter amount = Filter(3, {0, 0, 0, 0, 1, 0, 0, 0, 0}, 1, 0, 0.12345);
    // The text carries 0.123 for the amount 0.12345, so what comes back equals the literal 0.123
    // and not the amount that was set.
    PictureFilter back;
    ASSERT_TRUE(back.InitWithArchive(amount.Archive()));
    EXPECT_EQ(back.Alpher, 0.123);
}

// Each refused text departs from the form in its size, weight, taps, mode, amount or separators.
// Reading is all or nothing: a fault in a late field also discards the fields before it.
TEST(PictureFilterTest, TheReaderTakesOnlyWholeFilters) {
    const struct {
        const char* text;
        bool taken;
    } cases[] = {
        {"3,9,1,1,1,1,1,1,1,1,1,0,0.000,", true},
        {"3,9,1,1,1,1,1,1,1,1,1,0,0.000", true},            // the last field without its comma
        {"3,9,1,1,1,1,1,1,1,1,1,0,0.000,anything, else", true},  // text after the amount
        {"1,1,1,4,1,", true},
        {"15,1," "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,"
         "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,"
         "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,"
         "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,"
         "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,1,0,0.000,", true},
        {"", false},
        {"0,9,0,0.000,", false},                              // no kernel
        {"4,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,0,0.000,", false},  // even
        {"-3,9,1,1,1,1,1,1,1,1,1,0,0.000,", false},
        {"17,1,", false},
        {"3,9,1,1,1,1,1,1,1,1,0,0.000,", false},              // a weight short
        {"3,9,1,1,1,1,1,1,1,1,1,0,", false},                  // no amount
        {"3,9,1,1,1,1,1,1,1,1,1,5,0.000,", false},            // mode 5
        {"3,9,1,1,1,1,1,1,1,1,1,-1,0.000,", false},
        {"3,9,1,1,1,1,1,1,1,1,1,0,1.5,", false},              // amount above 1
        {"3,9,1,1,1,1,1,1,1,1,1,0,-0.1,", false},
        {"3,inf,1,1,1,1,1,1,1,1,1,0,0.000,", false},
        {"3,nan,1,1,1,1,1,1,1,1,1,0,0.000,", false},
        {"3,1e999,1,1,1,1,1,1,1,1,1,0,0.000,", false},
        {"3,9,1,1,1,1,65536,1,1,1,1,0,0.000,", false},        // beyond ±65,535
        {"3,9,1,1,1,1,1.5,1,1,1,1,0,0.000,", false},          // not whole
        {"3,9,1,1,1,1,x,1,1,1,1,0,0.000,", false},
        {"3,9,1,1,1,1, 1,1,1,1,1,0,0.000,", false},
        {"3,,1,1,1,1,1,1,1,1,1,0,0.000,", false},
        {"3;9;1;1;1;1;1;1;1;1;1;0;0.000;", false},
        {"&h3,9,1,1,1,1,1,1,1,1,1,0,0.000,", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Starts with a 5 × 5 kernel on purpose: a refused text must leave size 0, not the kernel
        // held before. A caller can therefore test FilterSize instead of keeping the returned
        // flag.
        PictureFilter filter(5);
        EXPECT_EQ(filter.InitWithArchive(QString::fromLatin1(c.text)), c.taken);
        EXPECT_EQ(filter.FilterSize() > 0, c.taken) << "no filter, no kernel";
    }
}

TEST(PictureFilterTest, FilesGiveTheFilterOfTheirFirstLine) {
    Sandbox box;
    // Every setting differs from a fresh filter's, with weight 16, mode 3 and amount 0.5, so a
    // field that was not read cannot pass as equal.
    const QByteArray text = "3,16,1,2,1,2,4,2,1,2,1,3,0.500,";
    PictureFilter expected;
    ASSERT_TRUE(expected.InitWithArchive(QString::fromLatin1(text)));
    const struct {
        const char* name;
        QByteArray contents;
        bool taken;
    } cases[] = {
        {"plain.txt", text, true},
        {"lines.txt", text + "\n5,1,garbage\n", true},
        {"crlf.txt", text + "\r\n", true},
        {"long.txt", text + QByteArray(100 * 1024, 'x'), true},  // the first 64 KiB hold the filter
        {"late.txt", QByteArray(70 * 1024, ' ') + text, false},
        {"empty.txt", QByteArray(), false},
        {"second.txt", "\n" + text, false},
        {"zero.txt", "0,1,1,0,0.000,", false},
    };
    // The late.txt case puts 70 KiB of spaces before the filter, past the 64 KiB that are read,
    // and second.txt starts with a line break, so its first line is empty.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PictureFilter filter;
        EXPECT_EQ(filter.InitWithFolderItem(box.MakeFile(QString::fromLatin1(c.name), c.contents)), c.taken);
        EXPECT_EQ(filter.FilterSize() > 0, c.taken);
        if (c.taken) {
            EXPECT_TRUE(filter.SameSettings(expected));
        }
    }
    // A file that cannot be read leaves the filter as it was.
    PictureFilter kept(3);
    // A missing file, a folder and an empty FolderItem all fail before any text is parsed, so the
    // 3 × 3 kernel survives. This differs from refused text, which drops the kernel.
    EXPECT_FALSE(kept.InitWithFolderItem(FolderItem(box.Path(QStringLiteral("missing.txt")))));
    EXPECT_FALSE(kept.InitWithFolderItem(box.MakeFolder(QStringLiteral("folder.txt"))));
    EXPECT_FALSE(kept.InitWithFolderItem(FolderItem()));
    EXPECT_EQ(kept.FilterSize(), 3);
}

// A 3 × 3 picture, worked out by hand at its centre (10, 200, 30): the kernel doubles the centre
// (n = (20, 400, 60)) or takes the right neighbour (0, 30, 0), whose luma equals the centre's
// (59, 0, 0): 30 × 59 = 59 × 30.
TEST(PictureFilterTest, TheFiveModesComposeAsWorkedOutByHand) {
    // Filters a 3 × 3 picture whose centre and right neighbour are given and whose other seven
    // pixels are (100, 50, 20), then returns the new centre. Only the centre is looked at, because
    // its taps all fall inside the picture and no edge clamping enters the sum. Alpha is masked
    // off, so expected colours need the same mask.
    const auto centreOf = [](QRgb centre, QRgb right, const PictureFilter& filter) {
        PicturePtr picture = Picture::New(3, 3);
        picture->Image().fill(qRgb(100, 50, 20));
        picture->Image().setPixel(1, 1, centre);
        picture->Image().setPixel(2, 1, right);
        PictureFilter f = filter;
        EXPECT_TRUE(f.AcceptFilterToPicture(*picture));
        return picture->Image().pixel(1, 1) & 0xFFFFFFu;
    };
    const QRgb s = qRgb(10, 200, 30);
    const struct {
        int32_t mode;
        QRgb doubled;
    } doubled[] = {
        {0, qRgb(20, 255, 60)},   // 400 held to 255
        {1, qRgb(0, 255, 7)},     // 10 × 20 / 255, 200 × 400 / 255, 30 × 60 / 255
        {2, qRgb(20, 255, 60)},   // brighter: the filtered colour
        {3, qRgb(10, 200, 30)},   // not darker: the source
        {4, qRgb(10, 200, 30)},   // |10 − 20|, |200 − 400|, |30 − 60|
    };
    for (const auto& c : doubled) {
        SCOPED_TRACE(c.mode);
        // The source luma is 300 + 11800 + 330 = 12430 and the doubled one 24860, so mode 2 takes
        // the filtered colour and mode 3 keeps the source. The luma is taken before 400 is held to
        // 255. The right neighbour has tap 0 and plays no part.
        EXPECT_EQ(centreOf(s, qRgb(1, 2, 3), Filter(3, {0, 0, 0, 0, 2, 0, 0, 0, 0}, 1, c.mode)), c.doubled & 0xFFFFFFu);
    }
    // Ties of luma keep the source in both comparing modes.
    const QRgb red = qRgb(59, 0, 0), green = qRgb(0, 30, 0);
    // The sixth tap is column 2 of row 1, the right neighbour, so the filtered centre becomes
    // green. Both lumas are 1770, and neither comparison is strict in the filter's favour.
    const PictureFilter right = Filter(3, {0, 0, 0, 0, 0, 1, 0, 0, 0}, 1, 2);
    EXPECT_EQ(centreOf(red, green, right), red & 0xFFFFFFu);
    PictureFilter darker = right;
    darker.PaintMode = 3;
    EXPECT_EQ(centreOf(red, green, darker), red & 0xFFFFFFu);
    // Plain overwriting yields green, which shows that the kernel does read the neighbour and that
    // the two red results above come from the tie rule.
    PictureFilter overwrite = right;
    overwrite.PaintMode = 0;
    EXPECT_EQ(centreOf(red, green, overwrite), green & 0xFFFFFFu);
    // Negative sums are held to 0; a box blur divides by its weight, truncating.
    EXPECT_EQ(centreOf(s, qRgb(1, 2, 3), Filter(3, {0, 0, 0, 0, -1, 0, 0, 0, 0}, 1)), 0u);
    // The centre and its right neighbour are black, so seven of the nine pixels count: 700 / 9,
    // 350 / 9 and 140 / 9 truncate to (77, 38, 15).
    EXPECT_EQ(centreOf(qRgb(0, 0, 0), qRgb(0, 0, 0), Filter(3, {1, 1, 1, 1, 1, 1, 1, 1, 1}, 9)),
              qRgb(700 / 9, 350 / 9, 140 / 9) & 0xFFFFFFu);
}

// The amount is the share of the source that is kept, so 1 hides the filter entirely and 0 hides
// the source.
TEST(PictureFilterTest, TheAmountBlendsTheUnfilteredPictureBack) {
    const PicturePtr picture = Noise(41, 19, 3);
    const PictureFilter blur = Filter(3, {1, 2, 1, 2, 4, 2, 1, 2, 1}, 16);
    PictureFilter none = blur;
    none.Alpher = 1;
    EXPECT_EQ(Applied(picture, none), picture->Image()) << "an amount of 1 leaves the picture";
    EXPECT_EQ(Applied(picture, blur), Reference(picture->Image(), blur)) << "0 shows the filtered layer alone";
    // In 255ths the kept shares are 63, 127 and 254. At 0.999 the filtered layer still counts for
    // 1/255, so that amount must not be treated as 1.
    for (double amount : {0.25, 0.5, 0.999}) {
        PictureFilter part = blur;
        part.Alpher = amount;
        EXPECT_EQ(Applied(picture, part), Reference(picture->Image(), part)) << amount;
    }
}

TEST(PictureFilterTest, AStopLeavesThePictureAndClearsItself) {
    const PicturePtr picture = Noise(300, 200, 4);
    const QImage before = picture->Image().copy();
    PictureFilter blur = Filter(5, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 25);
    for (int32_t threads : {1, 0}) {
        SCOPED_TRACE(threads);
        ScopedHook<&PictureFilter::SetThreadLimitForTesting> scoped(threads);
        blur.ShouldStop.store(true);
        EXPECT_FALSE(blur.AcceptFilterToPicture(*picture));
        EXPECT_EQ(picture->Image(), before);
        EXPECT_FALSE(blur.ShouldStop.load()) << "the run that obeyed it cleared it";
        EXPECT_TRUE(blur.AcceptFilterToPicture(*picture)) << "and the next run goes whole";
        EXPECT_NE(picture->Image(), before);
        picture->Image() = before.copy();
    }
}

TEST(PictureFilterTest, AWeightOfZeroDividesByOne) {
    const PicturePtr picture = Noise(17, 13, 5);
    // These taps add up to 0, the usual case for a weight of 0, where dividing by the tap sum
    // would be impossible.
    const PictureFilter edge = Filter(3, {-1, -1, -1, -1, 8, -1, -1, -1, -1}, 0);
    PictureFilter one = edge;
    one.Weight = 1;
    EXPECT_EQ(Applied(picture, edge), Applied(picture, one));
    // The reference gets the filter with weight 1, so its own handling of 0 plays no part in the
    // check.
    EXPECT_EQ(Applied(picture, edge), Reference(picture->Image(), one));
}

// Every road through the run against the plain reference: direct and separable kernels, sums
// beyond what floats hold exactly, every mode, pictures narrower than the kernel.
TEST(PictureFilterTest, EveryKernelMatchesThePlainReference) {
    // The gauss taps are the products of (1, 4, 6, 4, 1) with itself, and the sobel taps those of
    // (1, 2, 1) and (-1, 0, 1). The huge kernels can sum to 9 × 65535 × 255 = 150,402,825, above
    // the 16,777,216 up to which a float holds every integer. On the 2 × 3 and 1 × 1 pictures the
    // kernel reaches past both sides of every pixel. The weight of -1 in mode 4 gives |s + s|, so
    // 100 becomes 200 and 200 is held to 255.
    const struct {
        const char* what;
        PictureFilter filter;
        int width, height;
    } cases[] = {
        {"box", Filter(3, {1, 1, 1, 1, 1, 1, 1, 1, 1}, 9), 64, 48},
        {"gauss separable", Filter(5, {1, 4, 6, 4, 1, 4, 16, 24, 16, 4, 6, 24, 36, 24, 6, 4, 16, 24, 16, 4, 1, 4, 6, 4, 1}, 256), 70, 33},
        {"sobel separable", Filter(3, {-1, 0, 1, -2, 0, 2, -1, 0, 1}, 1, 4), 33, 70},
        {"emboss multiply", Filter(3, {-2, -1, 0, -1, 1, 1, 0, 1, 2}, 1, 1, 0.3), 40, 40},
        {"lighter", Filter(5, {0, 0, 1, 0, 0, 0, 1, 2, 1, 0, 1, 2, -4, 2, 1, 0, 1, 2, 1, 0, 0, 0, 1, 0, 0}, 3, 2), 31, 29},
        {"darker", Filter(3, {1, 0, 0, 0, 1, 0, 0, 0, 1}, 3, 3), 29, 31},
        {"huge sums", Filter(3, {65535, -65535, 65535, 1000, 65535, -3, 2, 65535, 65535}, 700000.5), 23, 17},
        {"huge separable", Filter(3, {65535, 65535, 65535, 65535, 65535, 65535, 65535, 65535, 65535}, 589815), 23, 17},
        {"narrow", Filter(5, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}, 169), 2, 3},
        {"one pixel", Filter(3, {1, 2, 3, 4, 5, 6, 7, 8, 9}, 45), 1, 1},
        {"fractional weight", Filter(3, {0, 1, 0, 1, 1, 1, 0, 1, 0}, 4.75), 20, 20},
        {"negative weight", Filter(3, {0, 0, 0, 0, 1, 0, 0, 0, 0}, -1, 4), 20, 20},
    };
    // Each case gets its own noise, seeds 10 to 21 in table order. Inserting a case shifts the
    // pictures of those after it.
    uint32_t seed = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const PicturePtr picture = Noise(c.width, c.height, seed++);
        EXPECT_EQ(Applied(picture, c.filter), Reference(picture->Image(), c.filter));
    }
}

// A picture with a mask: its colours mixed by their opacity (premultiplied, quotient by the covered
// opacity) on every road of the run, to the byte, and the mask left as it was; on one thread and
// every core alike.
TEST(PictureFilterTest, AMaskedPictureMatchesThePremultipliedReference) {
    const struct {
        const char* what;
        PictureFilter filter;
    } cases[] = {
        {"box", Filter(3, {1, 1, 1, 1, 1, 1, 1, 1, 1}, 9)},
        {"gauss separable", Filter(5, {1, 4, 6, 4, 1, 4, 16, 24, 16, 4, 6, 24, 36, 24, 6, 4, 16, 24, 16, 4, 1, 4, 6, 4, 1}, 256)},
        {"sobel separable, difference", Filter(3, {-1, 0, 1, -2, 0, 2, -1, 0, 1}, 1, 4)},
        {"emboss multiply, amount", Filter(3, {-2, -1, 0, -1, 1, 1, 0, 1, 2}, 1, 1, 0.3)},
        {"sharpen lighter", Filter(5, {0, 0, -1, 0, 0, 0, -1, -2, -1, 0, -1, -2, 21, -2, -1, 0, -1, -2, -1, 0, 0, 0, -1, 0, 0}, 1, 2)},
        {"darker", Filter(3, {1, 0, 0, 0, 1, 0, 0, 0, 1}, 3, 3)},
        {"huge sums", Filter(3, {65535, -65535, 65535, 1000, 65535, -3, 2, 65535, 65535}, 700000.5)},
    };
    uint32_t seed = 40;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const PicturePtr picture = Noise(61, 47, seed++);
        // Levels of every kind: opaque and clear runs (an edge of a clear area), and noise.
        QImage& levels = picture->Mask(true)->Image();
        std::mt19937 random(seed);
        for (int y = 0; y < levels.height(); ++y)
            for (int x = 0; x < levels.width(); ++x)
                levels.scanLine(y)[x] = x < 10 ? 255 : x < 20 ? 0 : x < 25 ? 128 : uchar(random() & 0xFF);
        ExpectTheMaskedReference(picture, levels.copy(), c.filter);
    }
}

// Masks whose levels stay the same over wide runs and change at single pixels, clear or opaque
// across whole rows, and near-opaque and near-clear levels (0, 1, 254, 255): the covered opacity
// taken as the level where it is one across a kernel's reach and filtered where it varies, on
// widths around the eight-pixel steps and the runs of columns, must match the reference there.
TEST(PictureFilterTest, AMaskedPictureMatchesTheReferenceWhereTheMaskIsEvenAndWhereItChanges) {
    const PictureFilter filters[] = {
        Filter(3, {1, 1, 1, 1, 1, 1, 1, 1, 1}, 9),
        Filter(5, {1, 4, 6, 4, 1, 4, 16, 24, 16, 4, 6, 24, 36, 24, 6, 4, 16, 24, 16, 4, 1, 4, 6, 4, 1}, 256, 3),
        Filter(5, {0, 0, -1, 0, 0, 0, -1, -2, -1, 0, -1, -2, 21, -2, -1, 0, -1, -2, -1, 0, 0, 0, -1, 0, 0}, 1, 2),
        Filter(3, {-2, -1, 0, -1, 1, 1, 0, 1, 2}, 1, 1, 0.3),
        Filter(3, {0, 1, 0, 1, 1, 1, 0, 1, 0}, 4.75, 4),
        Filter(3, {-1, 0, 1, -2, 0, 2, -1, 0, 1}, -3, 0),
        Filter(3, {0, 0, 0, 0, 0, 0, 0, 0, 0}, 1),
    };
    // Each mask as a level per pixel.
    using Levels = uchar (*)(int x, int y, int width, int height);
    const struct {
        const char* what;
        Levels level;
    } masks[] = {
        {"stripes of 0, 1, 254 and 255, a lone pixel in each",
         [](int x, int y, int, int) -> uchar {
             static const uchar stripe[] = {0, 1, 254, 255, 128};
             const int run = x / 70;
             if (x % 70 == 33 && y == 4) return uchar(255 - stripe[run % 5]);
             return stripe[run % 5];
         }},
        {"an even level with its first and last rows apart",
         [](int, int y, int, int height) -> uchar { return y == 0 ? 255 : y == height - 1 ? 0 : 127; }},
        {"an even level with its first and last columns apart",
         [](int x, int, int width, int) -> uchar { return x == 0 ? 1 : x == width - 1 ? 254 : 200; }},
        {"clear everywhere", [](int, int, int, int) -> uchar { return 255; }},
        {"opaque everywhere", [](int, int, int, int) -> uchar { return 0; }},
        {"nearly clear everywhere", [](int, int, int, int) -> uchar { return 254; }},
    };
    uint32_t seed = 70;
    for (const int width : {1, 7, 8, 9, 63, 64, 65, 131, 357}) {
        const PicturePtr picture = Noise(width, 11, seed++);
        for (const auto& m : masks) {
            QImage& levels = picture->Mask(true)->Image();
            for (int y = 0; y < levels.height(); ++y)
                for (int x = 0; x < width; ++x) levels.scanLine(y)[x] = m.level(x, y, width, levels.height());
            const QImage mask = levels.copy();
            for (const PictureFilter& f : filters) {
                SCOPED_TRACE(testing::Message() << width << " wide, " << m.what << ", " << f.Archive().toStdString());
                ExpectTheMaskedReference(picture, mask, f);
            }
        }
    }
}

// A kernel of one tap reaches no column beyond its own block of columns, so neighbouring blocks
// can each hold one opacity of their own: blocks of different opacities side by side, blocks of one
// opacity apart from each other by a block that varies, and the last, narrower block, in every mode.
TEST(PictureFilterTest, AMaskedPictureMatchesTheReferenceWhereNeighbouringBlocksHoldOpacitiesOfTheirOwn) {
    const PictureFilter filters[] = {
        Filter(1, {3}, 2), Filter(1, {5}, 4, 1), Filter(1, {-2}, 3, 4), Filter(1, {7}, 5, 2, 0.4), Filter(1, {1}, 3, 3),
    };
    // Each block's level: 0, 1, 254, 255 and 128, a block that varies, then 128 again and 1.
    static const int kBlockLevels[] = {0, 1, 254, 255, 128, -1, 128, 128, 1};
    for (const int width : {64 * 8 + 5, 64 * 9}) {
        const PicturePtr picture = Noise(width, 6, uint32_t(width));
        QImage& levels = picture->Mask(true)->Image();
        for (int y = 0; y < levels.height(); ++y)
            for (int x = 0; x < width; ++x) {
                const int level = kBlockLevels[x / 64];
                levels.scanLine(y)[x] = uchar(level >= 0 ? level : (x * 37 + y * 11) & 0xFF);
            }
        const QImage mask = levels.copy();
        for (const PictureFilter& f : filters) {
            SCOPED_TRACE(testing::Message() << width << " wide, " << f.Archive().toStdString());
            ExpectTheMaskedReference(picture, mask, f);
        }
    }
}

// A mask whose level changes at every pixel, with the extreme levels 0, 1, 254 and 255 among
// noise: the covered opacity filtered everywhere, in 16-bit sums where the weights' sizes add up
// to at most 257 (up to 257 itself, whose sums reach 255 × 257 = 65535) and in floats beyond, for
// kernels of one tap, rank one and full, on widths around the sixteen-pixel steps.
TEST(PictureFilterTest, AMaskThatChangesAtEveryPixelMatchesTheReference) {
    const struct {
        const char* what;
        PictureFilter filter;
    } cases[] = {
        {"box", Filter(3, {1, 1, 1, 1, 1, 1, 1, 1, 1}, 9)},
        {"gauss separable, sizes 256", Filter(5, {1, 4, 6, 4, 1, 4, 16, 24, 16, 4, 6, 24, 36, 24, 6, 4, 16, 24, 16, 4, 1, 4, 6, 4, 1}, 256)},
        {"sharpen lighter", Filter(5, {0, 0, -1, 0, 0, 0, -1, -2, -1, 0, -1, -2, 21, -2, -1, 0, -1, -2, -1, 0, 0, 0, -1, 0, 0}, 1, 2)},
        {"one tap of 257", Filter(1, {257}, 257, 4)},
        {"full, sizes 257", Filter(3, {100, -50, 7, 0, 60, 0, -20, 10, 10}, 107, 1, 0.3)},
        {"full, sizes 258", Filter(3, {100, -50, 7, 0, 61, 0, -20, 10, 10}, 108)},
        {"separable, sizes 289", Filter(3, {1, 15, 1, 15, 225, 15, 1, 15, 1}, 289, 3)},
        {"separable with negative taps, sizes 16", Filter(3, {-1, 0, 1, -2, 0, 2, -1, 0, 1}, 1, 4)},
    };
    uint32_t seed = 90;
    for (const int width : {1, 5, 15, 16, 17, 31, 33, 131}) {
        const PicturePtr picture = Noise(width, 13, seed++);
        QImage& levels = picture->Mask(true)->Image();
        std::mt19937 random(seed);
        static const uchar kExtremes[] = {0, 1, 254, 255};
        for (int y = 0; y < levels.height(); ++y)
            for (int x = 0; x < width; ++x) {
                const uint32_t pick = random();
                levels.scanLine(y)[x] = pick % 3 == 0 ? kExtremes[(pick >> 8) & 3] : uchar(pick >> 16);
            }
        const QImage mask = levels.copy();
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << width << " wide, " << c.what);
            ExpectTheMaskedReference(picture, mask, c.filter);
        }
    }
}

// Whole divisors up to 2^24 divide in float, larger ones and fractions in double; either way each
// quotient truncates as the exact one does, in every mode (whose comparisons and products see the
// unlimited colour). The sums here reach close to 2^24.
TEST(PictureFilterTest, WholeDivisorsTruncateAsTheExactQuotient) {
    const struct {
        const char* what;
        PictureFilter filter;
    } cases[] = {
        {"large divisor", Filter(3, {7000, 7000, 7000, 7000, 7000, 7000, 7000, 7000, 7000}, 700001)},
        {"divisor 2^24", Filter(3, {7000, 7000, 7000, 7000, 7000, 7000, 7000, 7000, 7000}, 16777216)},
        {"divisor beyond 2^24", Filter(3, {7000, 7000, 7000, 7000, 7000, 7000, 7000, 7000, 7000}, 16777217)},
        {"divisor a fraction, large sums", Filter(3, {7000, -7000, 7000, -7000, 7000, -7000, 7000, -7000, 7000}, 6.999, 2)},
        {"divisor 7, large sums", Filter(3, {7000, -7000, 7000, -7000, 7000, -7000, 7000, -7000, 7000}, 7, 1)},
        {"divisor 3, lighter", Filter(3, {6000, -7000, 7000, -7000, 7000, -5000, 7000, -7000, 7000}, 3, 2)},
        {"divisor -13, darker", Filter(3, {1000, -7000, 7000, -7000, 7000, -7000, 7000, -7000, 7000}, -13, 3)},
        {"divisor 255, difference", Filter(3, {255, 255, 255, 0, 1, 0, 255, 255, 255}, 255, 4)},
    };
    uint32_t seed = 90;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const PicturePtr picture = Noise(45, 13, seed++);
        EXPECT_EQ(Applied(picture, c.filter), Reference(picture->Image(), c.filter));
    }
    // Fractions that floats hold inexactly truncate otherwise there (9 / 0.3 is 30, in float
    // 29.99...; 33 / 1.1 is 29.99..., in float 30): every colour value through each.
    const PicturePtr ramp = Picture::New(256, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 256; ++x) ramp->Image().setPixel(x, y, qRgb(x, 255 - x, (x * 7) & 0xFF));
    for (const double weight : {0.3, 1.1, 2.2, 2.9}) {
        SCOPED_TRACE(weight);
        const PictureFilter one = Filter(1, {1}, weight);
        EXPECT_EQ(Applied(ramp, one), Reference(ramp->Image(), one));
    }
}

TEST(PictureFilterTest, OneThreadAndEveryCoreGiveTheSameBytes) {
    const PicturePtr picture = Noise(701, 509, 6);
    const PictureFilter filters[] = {
        Filter(5, {1, 4, 6, 4, 1, 4, 16, 24, 16, 4, 6, 24, 36, 24, 6, 4, 16, 24, 16, 4, 1, 4, 6, 4, 1}, 256),
        Filter(5, {0, 0, -1, 0, 0, 0, -1, -2, -1, 0, -1, -2, 17, -2, -1, 0, -1, -2, -1, 0, 0, 0, -1, 0, 0}, 1, 2, 0.2),
        Filter(3, {-1, -1, -1, -1, 8, -1, -1, -1, -1}, 0, 4),
    };
    for (const PictureFilter& filter : filters) {
        ScopedHook<&PictureFilter::SetThreadLimitForTesting> scoped(1);
        const QImage one = Applied(picture, filter);
        PictureFilter::SetThreadLimitForTesting(0);
        const QImage every = Applied(picture, filter);
        EXPECT_EQ(one, every) << filter.Archive().toStdString();
    }
}

TEST(PictureFilterTest, ProgressReachesTheLastRowsAndACopySharesNothing) {
    const PicturePtr picture = Noise(200, 400, 7);
    PictureFilter blur = Filter(3, {1, 1, 1, 1, 1, 1, 1, 1, 1}, 9);
    EXPECT_EQ(blur.Progress.load(), 0);
    ASSERT_TRUE(blur.AcceptFilterToPicture(*picture));
    // Progress stays at the last value the run reported, at most 99 even after success, so
    // completion has to be taken from the return value and not from a progress of 100.
    EXPECT_GE(blur.Progress.load(), 90);
    EXPECT_LE(blur.Progress.load(), 99);
    // Set after the run, when progress is also above 0, so both fields hold something that a plain
    // member copy would carry over.
    blur.ShouldStop.store(true);
    const PictureFilter copy = blur;
    EXPECT_FALSE(copy.ShouldStop.load());
    EXPECT_EQ(copy.Progress.load(), 0);
    // SameSettings ignores the stop flag and the progress, which differ between the two filters
    // here.
    EXPECT_TRUE(copy.SameSettings(blur));
}

}  // namespace
