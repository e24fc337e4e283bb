/*
 * Checks how ImageTemplate scales a picture into a square, combines it with a frame and delivers
 * the result, either as a new picture (CreateImg) or drawn into an existing target (DrawImgInto,
 * PlotImgInto). MakeTemplate writes the frame, its two masks and the document that names them, and
 * the tests build the template from the returned file. Opaque "plain" masks expose the bare
 * picture layer for the placement tests, while the shaped masks show which pixels come from the
 * frame and which outline reaches the result's mask. Colours and mask are checked apart, through
 * RowsOf and MaskRows.
 */
#include "style/ImageTemplate.h"

#include <QPainter>

#include "framework/Exceptions.h"
#include "framework/Graphics.h"
#include "style/ThemeImageFixture.h"

namespace {

using Rows = ThemeImageFixture::Rows;

// A yellow frame whose outline is transparent in its top-left 2 x 2 pixels, and a picture mask
// that keeps a 1-pixel border of the frame visible.
const Rows kFrameMask = {"WWKKKKKK", "WWKKKKKK", "KKKKKKKK", "KKKKKKKK",
                         "KKKKKKKK", "KKKKKKKK", "KKKKKKKK", "KKKKKKKK"};
// K lets the picture through and W leaves the frame, so the picture fills the inner 6 x 6 pixels.
const Rows kPictureMask = {"WWWWWWWW", "WKKKKKKW", "WKKKKKKW", "WKKKKKKW",
                           "WKKKKKKW", "WKKKKKKW", "WKKKKKKW", "WWWWWWWW"};
// An all-red 8 x 8 picture framed at size 8. The top-left corner stays yellow although kFrameMask
// is transparent there: that mask goes into the result's mask and not into its colours.
const Rows kFramed = {"YYYYYYYY", "YRRRRRRY", "YRRRRRRY", "YRRRRRRY",
                      "YRRRRRRY", "YRRRRRRY", "YRRRRRRY", "YYYYYYYY"};

class ImageTemplateTest : public ThemeImageFixture {
protected:
    // "framed": the masks above; "plain": every mask opaque, so only the picture layer shows.
    FolderItem MakeTemplate(const QString& folder, const QStringList& settings, bool plain = false,
                            const QString& documentName = QStringLiteral("Class:ImageTemplate"), int version = 101) {
        WritePicture(folder + QStringLiteral("/frame.png"), Solid(8, 8, 'Y'));
        WritePicture(folder + QStringLiteral("/frameMask.png"), plain ? Solid(8, 8, 'K') : ImageOf(kFrameMask));
        // An all-K picture mask hides the frame completely, so white in a plain result is the bare
        // layer around the picture.
        WritePicture(folder + QStringLiteral("/pictureMask.png"), plain ? Solid(8, 8, 'K') : ImageOf(kPictureMask));
        QStringList lines = {QStringLiteral("ImgFrameRGB=[frame.png]"), QStringLiteral("ImgFrameMask=[frameMask.png]"),
                             QStringLiteral("ImgPictureMask=[pictureMask.png]")};
        lines += settings;
        return WriteDocument(folder + QStringLiteral("/template.ppref"), documentName, version, lines);
    }
    static PicturePtr PictureOf(const QImage& image) { return Picture::FromQImage(image); }
    // The picture must already have a mask, since the result of Mask(false) is used unchecked.
    static Rows MaskRows(const Picture& picture, const QRect& part) {
        Rows rows;
        const PicturePtr mask = const_cast<Picture&>(picture).Mask(false);
        // QRect counts its last row and column in: QRect(0, 0, 8, 8) has bottom() 7, hence the <=.
        for (int y = part.top(); y <= part.bottom(); ++y) {
            std::string row;
            for (int x = part.left(); x <= part.right(); ++x) {
                const int level = mask->Image().constScanLine(y)[x];
                // A level between 0 and 255 turns into ?, which no expected row contains, so a
                // half-transparent mask pixel fails the comparison.
                row += level == 0 ? 'K' : level == 255 ? 'W' : '?';
            }
            rows.push_back(row);
        }
        return rows;
    }
};

// Method 0 fits the whole picture in, 1 fills the square and lets the longer side hang over, 2
// stretches to the square. Sides are cut to whole pixels after scaling in single precision: 200 x
// 100 at 64 / 200 = 0.32 gives 63 x 31, and y = (64 - 31) / 2 = 16.
TEST_F(ImageTemplateTest, PictureRectTable) {
    const struct {
        int pw, ph, size, method;
        QRect rect;
    } cases[] = {
        {100, 100, 128, 0, QRect(0, 0, 127, 127)},  // 1.28 in single precision is just below 1.28
        {200, 100, 64, 0, QRect(0, 16, 63, 31)},    {128, 64, 64, 1, QRect(-32, 0, 128, 64)},
        {200, 100, 64, 1, QRect(-31, 0, 127, 63)},  {64, 64, 64, 0, QRect(0, 0, 64, 64)},
        {100, 50, 64, 2, QRect(0, 0, 64, 64)},      {1000, 1, 64, 0, QRect(0, 31, 64, 0)},
    };
    // Offsets fit the scaled side before it is cut. For 1000 x 1 the scaled height is 0.064, so y
    // = (64 - 0.064) / 2 = 31.968 becomes 31, where a height already cut to 0 would give 32.
    // Filling with 200 x 100 puts x just short of -32, and cutting towards zero makes it -31.
    for (const auto& c : cases) {
        EXPECT_EQ(ImageTemplate::PictureRect(c.pw, c.ph, c.size, c.method), c.rect)
            << c.pw << "x" << c.ph << " in " << c.size << " method " << c.method;
    }
}

// The scaled side is 127, so the picture covers columns and rows 0 to 126 and the white layer
// shows in 127. Plain masks keep the frame from covering that line.
TEST_F(ImageTemplateTest, FitLeavesTheLastColumnAndRowWhite) {
    const ImageTemplate frame(MakeTemplate(QStringLiteral("t"), {}, true));
    ASSERT_TRUE(frame.IsInited());
    const PicturePtr square = frame.CreateImg(PictureOf(Solid(100, 100, 'R')), 128);
    ASSERT_NE(square, nullptr);
    ASSERT_EQ(square->Width(), 128);
    const Rows rows = RowsOf(*square);
    EXPECT_EQ(rows[0], std::string(127, 'R') + "W");
    EXPECT_EQ(rows[126], std::string(127, 'R') + "W");
    EXPECT_EQ(rows[127], std::string(128, 'W'));

    // 31 rows placed at y = 16 run from row 16 to row 46, which makes 15 and 47 the nearest white
    // rows.
    const Rows wide = RowsOf(*frame.CreateImg(PictureOf(Solid(200, 100, 'R')), 64));
    EXPECT_EQ(wide[15], std::string(64, 'W'));
    EXPECT_EQ(wide[16], std::string(63, 'R') + "W");
    EXPECT_EQ(wide[46], std::string(63, 'R') + "W");
    EXPECT_EQ(wide[47], std::string(64, 'W'));
}

TEST_F(ImageTemplateTest, FillCutsTheSidesOff) {
    const ImageTemplate frame(MakeTemplate(QStringLiteral("t"), {QStringLiteral("ClopMethod=[1]")}, true));
    ASSERT_EQ(frame.ClopMethod, 1);
    // Blue and green quarters lie outside the square at -32..31 and 96..127.
    QImage quarters = Solid(128, 64, 'R');
    // At scale 1 the 128-pixel picture starts at x = -32, so source columns 0 to 31 land on -32 to
    // -1 and 96 to 127 on 64 to 95. Each temporary painter ends with its statement, before the
    // next one opens on the same image.
    QPainter(&quarters).fillRect(0, 0, 32, 64, ThemeImageFixture::ColourOf('B'));
    QPainter(&quarters).fillRect(96, 0, 32, 64, ThemeImageFixture::ColourOf('G'));
    EXPECT_TRUE(Matches(RowsOf(*frame.CreateImg(PictureOf(quarters), 64)), Rows(64, std::string(64, 'R'))));

    // Here the filled picture is 127 x 63 at x = -31: it spans the full width but ends at row 62.
    const Rows short_ = RowsOf(*frame.CreateImg(PictureOf(Solid(200, 100, 'R')), 64));
    EXPECT_EQ(short_[62], std::string(64, 'R'));
    EXPECT_EQ(short_[63], std::string(64, 'W'));
}

TEST_F(ImageTemplateTest, ClopMethodIsReadCappedAndTruncated) {
    // The number is cut towards zero (1.9 to 1, -0.5 to 0) and capped at 2 from above, while -1
    // passes through unchanged. Text that is no number gives 0.
    const struct {
        const char* value;
        int32_t method;
    } cases[] = {{"", 0}, {"abc", 0}, {"1.9", 1}, {"2", 2}, {"5", 2}, {"-1", -1}, {"-0.5", 0}};
    // A folder per case keeps one case's files from overwriting another's.
    int n = 0;
    for (const auto& c : cases) {
        const ImageTemplate frame(MakeTemplate(QStringLiteral("t%1").arg(n++),
                                               {QStringLiteral("ClopMethod=[%1]").arg(QString::fromUtf8(c.value))}));
        ASSERT_TRUE(frame.IsInited()) << c.value;
        EXPECT_EQ(frame.ClopMethod, c.method) << c.value;
    }
}

TEST_F(ImageTemplateTest, MethodAboveTwoStretches) {
    // 5 is capped to 2, so the 2:1 picture fills the square without the white bands that fitting
    // would leave.
    const ImageTemplate frame(MakeTemplate(QStringLiteral("t"), {QStringLiteral("ClopMethod=[5]")}, true));
    EXPECT_TRUE(Matches(RowsOf(*frame.CreateImg(PictureOf(Solid(100, 50, 'R')), 64)), Rows(64, std::string(64, 'R'))));
}

// Neither picture nor frame reaches the colours, yet the result still carries the frame's outline
// as its mask.
TEST_F(ImageTemplateTest, NegativeMethodLeavesABlankWhiteLayer) {
    const ImageTemplate frame(MakeTemplate(QStringLiteral("t"), {QStringLiteral("ClopMethod=[-1]")}));
    const PicturePtr square = frame.CreateImg(PictureOf(Solid(8, 8, 'R')), 8);
    ASSERT_NE(square, nullptr);
    EXPECT_TRUE(Matches(RowsOf(*square), Rows(8, std::string(8, 'W'))));
    EXPECT_EQ(MaskRows(*square, QRect(0, 0, 8, 8)), kFrameMask);
}

TEST_F(ImageTemplateTest, CreateImgFramesThePictureAndTakesTheFrameMask) {
    const ImageTemplate frame(MakeTemplate(QStringLiteral("t"), {}));
    const PicturePtr square = frame.CreateImg(PictureOf(Solid(8, 8, 'R')), 8);
    ASSERT_NE(square, nullptr);
    EXPECT_TRUE(Matches(RowsOf(*square), kFramed));
    EXPECT_EQ(MaskRows(*square, QRect(0, 0, 8, 8)), kFrameMask);
    EXPECT_EQ(frame.CreateImg(nullptr, 8), nullptr);
}

// A grey picture mask lays the picture half over the frame: red over yellow gives orange.
TEST_F(ImageTemplateTest, GreyPictureMaskBlendsThePictureOverTheFrame) {
    // Only the files are wanted here: the shaped picture mask is replaced before the template is
    // built from the document's path.
    MakeTemplate(QStringLiteral("t"), {});
    QImage grey(8, 8, QImage::Format_RGB32);
    grey.fill(qRgb(128, 128, 128));
    WritePicture(QStringLiteral("t/pictureMask.png"), grey);
    ImageTemplate frame(Item(QStringLiteral("t/template.ppref")));
    const PicturePtr picture = PictureOf(Solid(8, 8, 'R'));
    // The mask is grey right to its edges, so the border blends as well: half red over yellow is
    // about (255, 127, 0).
    EXPECT_TRUE(Matches(RowsOf(*frame.CreateImg(picture, 8)), Rows(8, "OOOOOOOO")));

    // Drawing at x = 2 leaves columns 0 and 1 cyan. The same orange as above shows that the
    // picture blends with the frame and not with the cyan below.
    const PicturePtr target = PictureOf(Solid(10, 8, 'C'));
    frame.PlotImgInto(picture, target->Graphics(), 2, 0, 8);
    EXPECT_TRUE(Matches(RowsOf(*target), Rows(8, "CCOOOOOOOO")));
}

TEST_F(ImageTemplateTest, SizeZeroMakesAndDrawsNothing) {
    ImageTemplate frame(MakeTemplate(QStringLiteral("t"), {}));
    const PicturePtr picture = PictureOf(Solid(8, 8, 'R'));
    EXPECT_EQ(frame.CreateImg(picture, 0), nullptr);
    EXPECT_EQ(frame.CreateImg(picture, -3), nullptr);
    // One target serves the drawing calls, so a stray pixel from a call that should do nothing
    // shows in the checks at the end.
    const PicturePtr target = PictureOf(Solid(4, 4, 'C'));
    frame.DrawImgInto(picture, target, 0, 0, 0);
    frame.PlotImgInto(picture, target->Graphics(), 0, 0, 0);
    frame.DrawImgInto(nullptr, target, 0, 0, 4);
    frame.DrawImgInto(picture, nullptr, 0, 0, 4);
    frame.PlotImgInto(nullptr, target->Graphics(), 0, 0, 4);
    EXPECT_TRUE(Matches(RowsOf(*target), Rows(4, "CCCC")));
    // DrawImgInto gives a target a mask when it draws, so a missing mask shows that it stopped
    // before that step.
    EXPECT_FALSE(target->HasMask());
}

TEST_F(ImageTemplateTest, IncompleteOrForeignDocumentsAreNotInited) {
    // Pictures of this name exist above and below the template's folder, so a refusal of
    // ../frame.png or sub/frame.png is due to the name and not to a missing file.
    WritePicture(QStringLiteral("frame.png"), Solid(8, 8, 'Y'));
    WritePicture(QStringLiteral("bad/sub/frame.png"), Solid(8, 8, 'Y'));
    WritePicture(QStringLiteral("bad/frame.png"), Solid(8, 8, 'Y'));
    WritePicture(QStringLiteral("bad/mask.png"), Solid(8, 8, 'K'));
    // Rewrites the same bad/template.ppref for each check; a null QString leaves its setting out
    // of the document.
    auto document = [this](const QString& rgb, const QString& frameMask, const QString& pictureMask) {
        QStringList lines;
        if (!rgb.isNull()) lines << QStringLiteral("ImgFrameRGB=[%1]").arg(rgb);
        if (!frameMask.isNull()) lines << QStringLiteral("ImgFrameMask=[%1]").arg(frameMask);
        if (!pictureMask.isNull()) lines << QStringLiteral("ImgPictureMask=[%1]").arg(pictureMask);
        return ImageTemplate(WriteDocument(QStringLiteral("bad/template.ppref"), QStringLiteral("Class:ImageTemplate"),
                                           101, lines))
            .IsInited();
    };
    const QString ok = QStringLiteral("frame.png");
    const QString mask = QStringLiteral("mask.png");
    // The baseline: the same files load under plain names, so each failure below comes from the
    // one argument that changed.
    EXPECT_TRUE(document(ok, mask, mask));
    EXPECT_FALSE(document(ok, mask, QString()));                             // only two pictures named
    EXPECT_FALSE(document(ok, mask, QStringLiteral("missing.png")));         // a file that does not exist
    EXPECT_FALSE(document(QStringLiteral("../frame.png"), mask, mask));      // outside the folder
    EXPECT_FALSE(document(QStringLiteral("sub/frame.png"), mask, mask));     // not one name
    EXPECT_FALSE(document(QStringLiteral("."), mask, mask));
    EXPECT_FALSE(document(QStringLiteral(".."), mask, mask));
    EXPECT_FALSE(document(QStringLiteral(""), mask, mask));

    // The class name has to match, though not in letter case, and version 102 is refused where 101
    // loads.
    EXPECT_FALSE(ImageTemplate(MakeTemplate(QStringLiteral("a"), {}, false, QStringLiteral("Class:ImagePatt"))).IsInited());
    EXPECT_FALSE(ImageTemplate(MakeTemplate(QStringLiteral("b"), {}, false, QStringLiteral("Class:ImageTemplate"), 102))
                     .IsInited());
    EXPECT_TRUE(ImageTemplate(MakeTemplate(QStringLiteral("c"), {}, false, QStringLiteral("class:imagetemplate"), 101))
                    .IsInited());
    EXPECT_FALSE(ImageTemplate(Item(QStringLiteral("nowhere/template.ppref"))).IsInited());
    EXPECT_FALSE(ImageTemplate(FolderItem()).IsInited());
}

// A template that failed to load can still be called, but drawing then throws, unlike a null
// picture, which is passed over quietly. Callers therefore need to ask IsInited first.
TEST_F(ImageTemplateTest, DrawingWithMissingPicturesRaisesNilObject) {
    WritePicture(QStringLiteral("t/frame.png"), Solid(8, 8, 'Y'));
    ImageTemplate frame(WriteDocument(QStringLiteral("t/template.ppref"), QStringLiteral("Class:ImageTemplate"), 101,
                                      {QStringLiteral("ImgFrameRGB=[frame.png]")}));
    ASSERT_FALSE(frame.IsInited());
    const PicturePtr picture = PictureOf(Solid(8, 8, 'R'));
    const PicturePtr target = PictureOf(Solid(8, 8, 'C'));
    EXPECT_THROW(frame.DrawImgInto(picture, target, 0, 0, 8), NilObjectException);
    EXPECT_THROW(frame.PlotImgInto(picture, target->Graphics(), 0, 0, 8), NilObjectException);
    EXPECT_THROW(frame.CreateImg(picture, 8), NilObjectException);
}

TEST_F(ImageTemplateTest, DrawImgIntoWritesTheMaskOnlyInsideTheSquare) {
    ImageTemplate frame(MakeTemplate(QStringLiteral("t"), {}));
    const PicturePtr picture = PictureOf(Solid(8, 8, 'R'));

    const PicturePtr target = PictureOf(Solid(16, 16, 'C'));
    // 100 is neither opaque nor transparent, so a mask pixel outside the square that gets
    // overwritten with 0 or 255 is noticed.
    target->Mask(true)->Image().fill(100);
    frame.DrawImgInto(picture, target, 5, 6, 8);
    const Rows rows = RowsOf(*target);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            // Position (5, 6) and size 8 give columns 5 to 12 and rows 6 to 13.
            const bool inside = x >= 5 && x < 13 && y >= 6 && y < 14;
            const char colour = inside ? kFramed[size_t(y - 6)][size_t(x - 5)] : 'C';
            EXPECT_EQ(rows[size_t(y)][size_t(x)], colour) << x << "," << y;
            const int level = target->Mask(false)->Image().constScanLine(y)[x];
            // Inside, the frame mask replaces the old level and does not blend with it: (5, 6)
            // reads kFrameMask[0][0], a W, so 255, and (7, 6) reads [0][2], a K, so 0.
            const int expected = inside ? (kFrameMask[size_t(y - 6)][size_t(x - 5)] == 'W' ? 255 : 0) : 100;
            EXPECT_EQ(level, expected) << x << "," << y;
        }
    }

    // No mask yet: one is made, opaque outside the square; a square partly outside is cut.
    const PicturePtr bare = PictureOf(Solid(6, 6, 'C'));
    // Columns 4 to 7 and rows 3 to 7 of the framed square remain and land on columns 0 to 3 and
    // rows 0 to 4. The transparent corner is cut off, so the whole mask comes out opaque.
    frame.DrawImgInto(picture, bare, -4, -3, 8);
    ASSERT_TRUE(bare->HasMask());
    EXPECT_TRUE(Matches(RowsOf(*bare), {"RRRYCC", "RRRYCC", "RRRYCC", "RRRYCC", "YYYYCC", "CCCCCC"}));
    EXPECT_EQ(MaskRows(*bare, QRect(0, 0, 6, 6)), Rows(6, "KKKKKK"));
}

// Unlike DrawImgInto, this leaves the target without a mask, and the 2 x 2 corner that the frame
// mask marks transparent is painted like the rest.
TEST_F(ImageTemplateTest, PlotImgIntoShowsTheWholeFrameAndChangesNoMask) {
    ImageTemplate frame(MakeTemplate(QStringLiteral("t"), {}));
    const PicturePtr picture = PictureOf(Solid(8, 8, 'R'));
    const PicturePtr target = PictureOf(Solid(10, 10, 'C'));
    frame.PlotImgInto(picture, target->Graphics(), 1, 2, 8);
    EXPECT_FALSE(target->HasMask());
    Rows expected(10, "CCCCCCCCCC");
    // Frame row y lands on target row y + 2, with one cyan pixel on each side because x = 1 and 1
    // + 8 + 1 = 10.
    for (size_t y = 0; y < 8; ++y) expected[y + 2] = "C" + kFramed[y] + "C";
    EXPECT_TRUE(Matches(RowsOf(*target), expected));

    // The same onto a painter's surface.
    QImage surface = Solid(10, 10, 'C');
    {
        // The inner block ends the painter before the surface is read; the Graphics that uses it
        // is declared later and so goes first.
        QPainter painter(&surface);
        Graphics g(painter, surface.width(), surface.height());
        frame.PlotImgInto(picture, g, 1, 2, 8);
    }
    EXPECT_TRUE(Matches(RowsOf(surface), expected));
}

}  // namespace
