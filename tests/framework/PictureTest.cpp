/*
 * Checks how a picture's 32-bit pixels, its optional 8-bit mask and the data kept beside them stay
 * in step. The mask counts transparency, so level 0 is opaque and 255 is clear. ToQImageWithAlpha
 * joins both as alpha = 255 - level, which undoes the split made by FromQImage. Drawing through a
 * picture's Graphics(), apart from ClearRect, writes the mask as well once there is one. The
 * levels maker is set for the whole class, so the test that installs one also takes it out again.
 */
#include "framework/Graphics.h"
#include "framework/Picture.h"
#include "framework/Variant.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

namespace {
// The const reference picks the const Image(), a plain read: reading that way leaves deep pixels
// in place, while a write through the other overload makes them go.
QRgb at(const Picture& p, int x, int y) { return p.Image().pixel(x, y); }
// The picture must have a mask, because Mask(false) gives null without one. constScanLine reads
// the byte without detaching the image from a buffer it shares.
int maskLevel(Picture& p, int x, int y) { return p.Mask(false)->Image().constScanLine(y)[x]; }

// Sizes of zero or below and a null QImage give a null pointer, so a caller has to test the result
// before using it.
TEST(Picture, NewIsWhiteOpaqueAndRefusesEmptySizes) {
    auto pic = Picture::New(4, 3);
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(pic->Width(), 4);
    EXPECT_EQ(pic->Height(), 3);
    EXPECT_EQ(pic->Depth(), 32);
    EXPECT_EQ(pic->Image().format(), QImage::Format_ARGB32);
    EXPECT_FALSE(pic->HasMask());
    EXPECT_EQ(pic->Mask(false), nullptr);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(at(*pic, x, y), 0xFFFFFFFFu);
    EXPECT_EQ(Picture::New(0, 5), nullptr);
    EXPECT_EQ(Picture::New(5, -1), nullptr);
    EXPECT_EQ(Picture::FromQImage(QImage()), nullptr);
    // A picture travels in a Variant as an object.
    const Variant v(pic);
    EXPECT_EQ(v.VarType(), Variant::TypeObject);
    EXPECT_EQ(v.ObjectAs<Picture>(), pic);
}

TEST(Picture, NewMaskIsBlackAndKeepsTheLookUntilDrawnInto) {
    auto pic = Picture::New(3, 2);
    pic->Graphics().SetForeColor(RGB(10, 20, 30));
    pic->Graphics().FillRect(0, 0, 3, 2);
    // Taken while there is no mask, so the comparison further down shows that adding a black one
    // leaves both colours and alpha alone.
    const QImage before = pic->ToQImageWithAlpha();
    auto mask = pic->Mask(true);
    ASSERT_NE(mask, nullptr);
    EXPECT_TRUE(pic->HasMask());
    EXPECT_EQ(pic->Mask(false), mask) << "the same mask each time";
    EXPECT_EQ(mask->Depth(), 8);
    EXPECT_EQ(mask->Image().format(), QImage::Format_Grayscale8);
    EXPECT_EQ(mask->Mask(true), nullptr) << "a mask has no mask";
    EXPECT_EQ(pic->ToQImageWithAlpha(), before) << "an all-black mask changes nothing";
    // White in the mask is transparent, grey partly so.
    mask->Graphics().SetForeColor(RGB(255, 255, 255));
    mask->Graphics().FillRect(0, 0, 1, 2);
    mask->Graphics().SetForeColor(RGB(128, 128, 128));
    // Column 1 becomes grey 128, which gives alpha 255 - 128 = 127. Column 0 is white and gives 0,
    // and column 2 stays black and gives 255.
    mask->Graphics().FillRect(1, 0, 1, 2);
    const QImage alpha = pic->ToQImageWithAlpha();
    EXPECT_EQ(alpha.format(), QImage::Format_ARGB32);
    EXPECT_EQ(qAlpha(alpha.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(alpha.pixel(1, 1)), 127);
    EXPECT_EQ(alpha.pixel(2, 0), qRgba(10, 20, 30, 255));
    EXPECT_EQ(qRed(alpha.pixel(0, 0)), 10) << "colours are kept under a transparent mask";
    // The 32-bit pixels stayed opaque underneath, so dropping the mask brings pixel (0, 0) back
    // from alpha 0 to 255.
    pic->RemoveMask();
    EXPECT_FALSE(pic->HasMask());
    EXPECT_EQ(qAlpha(pic->ToQImageWithAlpha().pixel(0, 0)), 255);
}

TEST(Picture, DrawingMakesMaskPixelsOpaqueExceptClearRect) {
    auto pic = Picture::New(10, 10);
    auto mask = pic->Mask(true);
    // Starts from a fully transparent mask, so that each pixel drawn later shows as a level below
    // 255.
    mask->Graphics().ClearRect(0, 0, 10, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) ASSERT_EQ(maskLevel(*pic, x, y), 255) << "ClearRect makes a mask white";
    Graphics& g = pic->Graphics();
    g.FillRect(2, 3, 4, 2);
    // Both end points belong to the line: from x = 0 to x = 9 it covers the whole bottom row, as
    // the expected levels below require.
    g.DrawLine(0, 9, 9, 9);
    // The fourth value of Color runs the same way as the mask, with 0 opaque. The 200 is stored as
    // level 200 and not turned into 55.
    g.SetPixel(9, 0, Color(1, 2, 3, 200));
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) {
            int expected = 255;
            // The rectangle covers x from 2 to 2 + 4 and y from 3 to 3 + 2, with the far edges
            // left out.
            if ((x >= 2 && x < 6 && y >= 3 && y < 5) || y == 9) expected = 0;
            if (x == 9 && y == 0) expected = 200;  // SetPixel stores the colour's alpha
            EXPECT_EQ(maskLevel(*pic, x, y), expected) << x << "," << y;
        }
    }
    // A half-transparent colour makes the mask half opaque.
    g.SetForeColor(Color(0, 0, 0, 128));
    // Pixel (0, 0) still holds 255 here, so the fill has to bring it down to about 128. The check
    // allows one level for rounding.
    g.FillRect(0, 0, 1, 1);
    EXPECT_NEAR(maskLevel(*pic, 0, 0), 128, 1);
    // Clearing the picture does not touch its mask.
    g.ClearRect(0, 0, 10, 10);
    EXPECT_EQ(at(*pic, 3, 3), 0xFFFFFFFFu);
    // FillRect made this pixel opaque earlier. ClearRect turns its colour white again but leaves
    // the level at 0, unlike a ClearRect on the mask itself, which writes 255.
    EXPECT_EQ(maskLevel(*pic, 3, 3), 0);
}

TEST(Picture, FromQImageMovesAlphaIntoTheMask) {
    QImage opaque(2, 2, QImage::Format_RGB32);
    opaque.fill(qRgb(1, 2, 3));
    auto plain = Picture::FromQImage(opaque);
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->HasMask());
    EXPECT_EQ(plain->Image().format(), QImage::Format_ARGB32);
    EXPECT_EQ(at(*plain, 1, 1), qRgb(1, 2, 3));

    QImage withAlpha(3, 1, QImage::Format_ARGB32);
    withAlpha.setPixel(0, 0, qRgba(200, 100, 50, 255));
    withAlpha.setPixel(1, 0, qRgba(200, 100, 50, 0));
    // Alpha 64 becomes mask level 255 - 64 = 191, and ToQImageWithAlpha turns it back into 64.
    withAlpha.setPixel(2, 0, qRgba(200, 100, 50, 64));
    auto pic = Picture::FromQImage(withAlpha);
    ASSERT_NE(pic, nullptr);
    ASSERT_TRUE(pic->HasMask());
    EXPECT_EQ(maskLevel(*pic, 0, 0), 0);
    EXPECT_EQ(maskLevel(*pic, 1, 0), 255);
    EXPECT_EQ(maskLevel(*pic, 2, 0), 191);
    EXPECT_EQ(qAlpha(at(*pic, 1, 0)), 255) << "the pixels themselves are opaque";
    // Equality of ARGB32 images covers the colour of transparent pixels too, so the 200, 100, 50
    // under alpha 0 must survive the split.
    EXPECT_EQ(pic->ToQImageWithAlpha(), withAlpha) << "round trip";

    // An image with an alpha channel that is fully opaque gets no mask.
    QImage allOpaque(2, 2, QImage::Format_ARGB32_Premultiplied);
    allOpaque.fill(qRgba(9, 9, 9, 255));
    EXPECT_FALSE(Picture::FromQImage(allOpaque)->HasMask());
}

TEST(Picture, ApplyMaskTakesGreyLevels) {
    auto pic = Picture::New(2, 1);
    auto source = Picture::New(1, 1);
    source->Graphics().SetPixel(0, 0, RGB(255, 255, 255));
    // The source is an ordinary 32-bit picture, whose white pixel becomes level 255. It is one
    // pixel wide against two, so x = 1 has no source pixel and gets 0.
    pic->ApplyMask(*source);
    ASSERT_TRUE(pic->HasMask());
    EXPECT_EQ(maskLevel(*pic, 0, 0), 255);
    EXPECT_EQ(maskLevel(*pic, 1, 0), 0) << "outside the source the mask stays opaque";
}

// Levels handed over become the mask as they stand; another size or format, or a mask picture,
// is refused and leaves the picture as it was.
TEST(Picture, SetMaskLevelsTakesLevelsOfItsOwnSizeOnly) {
    auto pic = Picture::New(5, 3);
    QImage levels(5, 3, QImage::Format_Grayscale8);
    // Each pixel gets a level of its own, the largest being 4 * 50 + 2 = 202, which still fits a
    // byte. Rows are reached by scanLine because QImage pads them to four bytes, so five levels
    // take eight.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) levels.scanLine(y)[x] = uchar(x * 50 + y);
    const QImage kept = levels;
    const struct {
        const char* name;
        QImage levels;
    } refused[] = {{"null", QImage()},
                   {"wider", QImage(6, 3, QImage::Format_Grayscale8)},
                   {"lower", QImage(5, 2, QImage::Format_Grayscale8)},
                   {"32-bit", QImage(5, 3, QImage::Format_ARGB32)},
                   {"16-bit grey", QImage(5, 3, QImage::Format_Grayscale16)}};
    // Every refusal is tried on the same picture while it has no mask, so a call that made one
    // before failing would show.
    for (const auto& c : refused) {
        EXPECT_FALSE(pic->SetMaskLevels(c.levels)) << c.name;
        EXPECT_FALSE(pic->HasMask()) << c.name;
    }
    ASSERT_TRUE(pic->SetMaskLevels(levels));
    ASSERT_TRUE(pic->HasMask());
    EXPECT_EQ(pic->Mask(false)->Image(), kept);
    // Compares addresses. constBits is needed here: bits() would detach levels from the buffer it
    // shares and give another address.
    EXPECT_EQ(pic->Mask(false)->Image().constBits(), levels.constBits()) << "shared, not copied";
    // A refused call leaves the mask there is.
    EXPECT_FALSE(pic->SetMaskLevels(QImage(6, 3, QImage::Format_Grayscale8)));
    EXPECT_EQ(pic->Mask(false)->Image().constBits(), levels.constBits());
    EXPECT_TRUE(pic->Mask(false)->IsMask());
    EXPECT_EQ(maskLevel(*pic, 4, 2), 202);
    // The top byte of the pixel is its alpha: 255 - 202 = 53.
    EXPECT_EQ(pic->ToQImageWithAlpha().pixel(4, 2) >> 24, 255u - 202u);
    // A mask has no mask of its own; a second call replaces the first mask.
    EXPECT_FALSE(pic->Mask(false)->SetMaskLevels(QImage(5, 3, QImage::Format_Grayscale8)));
    QImage clear(5, 3, QImage::Format_Grayscale8);
    clear.fill(255);
    ASSERT_TRUE(pic->SetMaskLevels(clear));
    // The first mask held 0 * 50 + 0 = 0 at this pixel, so 255 can come only from the second one.
    EXPECT_EQ(maskLevel(*pic, 0, 0), 255);
}

// Masks take their levels from the installed maker (the pixel pool in the program), whose buffers
// come with whatever they held: a split alpha, a new black mask, an applied one and a clone each
// hold their own levels in such a buffer. A maker that gives nothing usable leaves a plain image.
namespace {
// Start addresses of the buffers handed out, kept for comparison and not read through.
std::vector<const uchar*> g_made;
// Picks its answer by width, so a test chooses the outcome through the size of its picture: 7
// gives a wrong format, 8 a null image, and other widths a usable buffer. The fill of 0x5a, or 90,
// is neither opaque nor clear, so a level left unwritten stands out.
QImage MadeLevels(QSize size) {
    if (size.width() == 7) return QImage(size, QImage::Format_ARGB32);  // not levels: refused
    if (size.width() == 8) return QImage();
    QImage levels(size, QImage::Format_Grayscale8);
    levels.fill(0x5a);  // what a buffer of an earlier picture may hold
    g_made.push_back(levels.constBits());
    return levels;
}
}  // namespace

TEST(Picture, MasksTakeTheirLevelsFromTheInstalledMaker) {
    // The destructor also runs when an ASSERT leaves the test early, so later tests do not get
    // this maker.
    struct Restore {
        ~Restore() { Picture::SetLevelsMaker(nullptr); }
    } restore;
    Picture::SetLevelsMaker(&MadeLevels);
    g_made.clear();
    // Tells whether the mask lies in a buffer from MadeLevels. The picture must have a mask. The
    // address matches because the maker's own handle is gone after it returns, so writing levels
    // does not detach the buffer. The cast is there because Mask is not offered on a const
    // picture.
    const auto madeHere = [](const Picture& picture) {
        const uchar* bits = const_cast<Picture&>(picture).Mask(false)->Image().constBits();
        return std::find(g_made.begin(), g_made.end(), bits) != g_made.end();
    };

    QImage withAlpha(3, 2, QImage::Format_ARGB32);
    withAlpha.fill(qRgba(200, 100, 50, 255));
    withAlpha.setPixel(1, 0, qRgba(200, 100, 50, 0));
    withAlpha.setPixel(2, 1, qRgba(200, 100, 50, 64));
    const auto split = Picture::FromQImage(withAlpha);
    ASSERT_NE(split, nullptr);
    ASSERT_TRUE(split->HasMask());
    EXPECT_TRUE(madeHere(*split));
    // A level left at 90 would come back as alpha 255 - 90 = 165, which withAlpha does not
    // contain.
    EXPECT_EQ(split->ToQImageWithAlpha(), withAlpha) << "every level written";

    const auto fresh = Picture::New(4, 3);
    ASSERT_NE(fresh->Mask(true), nullptr);
    EXPECT_TRUE(madeHere(*fresh));
    // The last pixel of the last row, which a fill that stopped short would leave at 90.
    EXPECT_EQ(maskLevel(*fresh, 3, 2), 0) << "a new mask is black";

    const auto applied = Picture::New(5, 2);
    // The source is now a mask picture of 3 x 2 on a picture of 5 x 2. Its level 255 at (1, 0) is
    // taken over, while columns 3 and 4 have to be written as 0 over the maker's fill.
    applied->ApplyMask(*split->Mask(false));
    ASSERT_TRUE(applied->HasMask());
    EXPECT_TRUE(madeHere(*applied));
    EXPECT_EQ(maskLevel(*applied, 1, 0), 255);
    EXPECT_EQ(maskLevel(*applied, 4, 1), 0) << "beyond the source: opaque";

    const auto clone = split->Clone();
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->ToQImageWithAlpha(), withAlpha);

    // Neither answer of the maker can serve as levels, yet Mask(true) must still give a black
    // grey-scale mask.
    for (const int width : {7, 8}) {
        SCOPED_TRACE(width);
        const auto plain = Picture::New(width, 2);
        ASSERT_NE(plain->Mask(true), nullptr);
        EXPECT_FALSE(madeHere(*plain));
        EXPECT_EQ(plain->Mask(false)->Image().format(), QImage::Format_Grayscale8);
        EXPECT_EQ(maskLevel(*plain, width - 1, 1), 0);
    }
}

TEST(Picture, CloneAndCopyRectAreDeepWithTheirMask) {
    auto pic = Picture::New(4, 4);
    pic->Graphics().SetForeColor(RGB(255, 0, 0));
    pic->Graphics().FillRect(1, 1, 2, 2);
    // The mask is made after the fill and starts black, so (0, 0) is its one transparent pixel.
    pic->Mask(true)->Graphics().SetPixel(0, 0, RGB(255, 255, 255));

    auto clone = pic->Clone();
    ASSERT_NE(clone, nullptr);
    ASSERT_TRUE(clone->HasMask());
    EXPECT_NE(clone->Mask(false), pic->Mask(false));
    EXPECT_EQ(clone->ToQImageWithAlpha(), pic->ToQImageWithAlpha());
    clone->Graphics().SetPixel(1, 1, RGB(0, 0, 255));
    clone->Mask(false)->Graphics().SetPixel(3, 3, RGB(255, 255, 255));
    EXPECT_EQ(at(*pic, 1, 1), qRgb(255, 0, 0)) << "the clone's pixels are its own";
    EXPECT_EQ(maskLevel(*pic, 3, 3), 0);

    // A part reaching outside: the outside is white and transparent.
    auto part = pic->CopyRect(2, -1, 3, 3);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->Width(), 3);
    // The part starts at (2, -1), so its pixel (x, y) comes from (x + 2, y - 1) of the source: (0,
    // 2) is (2, 1), inside the red square, and (2, 1) is (4, 0), past the right edge.
    EXPECT_EQ(at(*part, 0, 2), qRgb(255, 0, 0));   // (2, 1) of the source
    EXPECT_EQ(at(*part, 2, 1), 0xFFFFFFFFu);        // x = 4 is outside
    EXPECT_EQ(maskLevel(*part, 0, 0), 255);         // y = -1 is outside
    // This is (2, 0) of the source, where the mask is black. Row 0 above it came from y = -1 and
    // is transparent.
    EXPECT_EQ(maskLevel(*part, 0, 1), 0);
    EXPECT_EQ(pic->CopyRect(0, 0, 0, 3), nullptr);

    // A part wholly inside: its pixels and mask, and a copy of its own.
    auto inside = pic->CopyRect(0, 0, 2, 2);
    ASSERT_NE(inside, nullptr);
    EXPECT_EQ(inside->Width(), 2);
    EXPECT_EQ(inside->Height(), 2);
    EXPECT_EQ(at(*inside, 1, 1), qRgb(255, 0, 0));
    EXPECT_EQ(at(*inside, 0, 1), 0xFFFFFFFFu);
    ASSERT_TRUE(inside->HasMask());
    EXPECT_EQ(maskLevel(*inside, 0, 0), 255);
    EXPECT_EQ(maskLevel(*inside, 1, 1), 0);
    // Drawing into the part must leave the source red at the same place, which fails if both wrote
    // to one buffer.
    inside->Graphics().SetPixel(1, 1, RGB(0, 0, 255));
    EXPECT_EQ(at(*pic, 1, 1), qRgb(255, 0, 0));
}

// Deep pixels hold only while the 8-bit pixels and the mask are the ones they were set with: a
// write, a new mask or a dropped one leaves none; a clone carries them; another size is refused.
TEST(Picture, DeepPixelsLastUntilThePictureChanges) {
    QImage deep(4, 3, QImage::Format_RGBX64);
    // Sixteen-bit components, which 8-bit pixels cannot hold exactly. They need not agree with the
    // white picture they are set on: SetDeepPixels takes them by size and format.
    deep.fill(QColor::fromRgba64(1000, 2000, 3000));
    struct Case {
        const char* what;
        std::function<void(Picture&)> change;
        bool kept;
    };
    // Each change runs on a fresh picture. The read goes through as_const to reach the const
    // Image(), since a plain p.Image() picks the writable overload.
    const std::vector<Case> cases = {
        {"nothing", [](Picture&) {}, true},
        {"a read", [](Picture& p) { (void)std::as_const(p).Image().pixel(1, 1); }, true},
        {"a pixel written", [](Picture& p) { p.Image().setPixel(1, 1, qRgb(1, 2, 3)); }, false},
        {"drawn into", [](Picture& p) { p.Graphics().FillRect(0, 0, 2, 2); }, false},
        {"a new mask", [](Picture& p) { p.Mask(true); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PicturePtr picture = Picture::New(4, 3);
        picture->SetDeepPixels(deep);
        ASSERT_FALSE(picture->DeepPixels().isNull());
        c.change(*picture);
        EXPECT_EQ(!picture->DeepPixels().isNull(), c.kept);
    }
    const PicturePtr masked = Picture::New(4, 3);
    // The mask has to come before the deep pixels, because making a new one drops them.
    masked->Mask(true);
    masked->SetDeepPixels(deep);
    const PicturePtr clone = masked->Clone();
    ASSERT_TRUE(clone);
    EXPECT_EQ(clone->DeepPixels().pixelColor(2, 2), deep.pixelColor(2, 2));
    masked->RemoveMask();
    EXPECT_TRUE(masked->DeepPixels().isNull());
    // The clone still carries deep pixels at this point, so a refused image also clears the
    // earlier ones instead of leaving them.
    clone->SetDeepPixels(QImage(5, 3, QImage::Format_RGBX64));
    EXPECT_TRUE(clone->DeepPixels().isNull()) << "another size";
    clone->SetDeepPixels(QImage(4, 3, QImage::Format_ARGB32));
    EXPECT_TRUE(clone->DeepPixels().isNull()) << "8 bits a component";
}

TEST(Picture, CanBeDrawnOnAWorkerThread) {
    PicturePtr made;
    std::thread worker([&made] {
        auto pic = Picture::New(64, 32);
        pic->Graphics().SetForeColor(RGB(0, 0, 0));
        pic->Graphics().FillRect(0, 0, 8, 8);
        pic->Graphics().SetTextSize(16);
        pic->Graphics().DrawString(QStringLiteral("画像"), 10, 20);
        made = pic;
    });
    // The worker fills made through a reference. Joining first makes sure that write is finished
    // before the reads below.
    worker.join();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(at(*made, 7, 7), qRgb(0, 0, 0));
    // Counts pixels that are not white, from x = 10 on, to the right of the black 8 x 8 square, so
    // only the text can add to it. The bound is low because the shapes depend on the fonts
    // installed.
    int inked = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 10; x < 64; ++x) inked += at(*made, x, y) != 0xFFFFFFFFu;
    EXPECT_GT(inked, 10);
}

TEST(Picture, PixelsOpaqueIsKeptOnlyUntilThePixelsChange) {
    // A picture checked once answers from what it kept; any change of its pixels afterwards,
    // through its image or its drawing object, is seen at the next question.
    const struct {
        const char* name;
        // A plain function pointer, so the lambdas in the table can have no captures.
        void (*change)(Picture&);
        bool opaque;
    } cases[] = {
        {"unchanged", [](Picture&) {}, true},
        {"a transparent pixel written into the image",
         [](Picture& p) { p.Image().setPixel(3, 2, qRgba(10, 20, 30, 0)); }, false},
        {"a half-transparent fill into the image",
         [](Picture& p) { p.Image().fill(qRgba(10, 20, 30, 128)); }, false},
        {"an opaque drawing", [](Picture& p) { p.Graphics().FillRect(0, 0, 4, 4); }, true},
        {"the image replaced by a translucent one",
         [](Picture& p) {
             // Image() gives a reference, so the whole image can be swapped by assignment without
             // calling setPixel or fill on the picture's own. The kept answer has to notice that
             // too.
             QImage translucent(8, 6, QImage::Format_ARGB32);
             translucent.fill(qRgba(0, 0, 0, 7));
             p.Image() = translucent;
         },
         false},
    };
    for (const auto& c : cases) {
        const PicturePtr picture = Picture::New(8, 6);
        // Asking before the change makes the picture keep an answer. Without this call the later
        // question would be a first scan and could not show a stale one.
        ASSERT_TRUE(picture->PixelsOpaque()) << c.name;
        c.change(*picture);
        EXPECT_EQ(picture->PixelsOpaque(), c.opaque) << c.name;
        EXPECT_EQ(picture->PixelsOpaque(), ImageIsOpaque(picture->Image())) << c.name << ": as a fresh scan";
    }
}
}  // namespace
