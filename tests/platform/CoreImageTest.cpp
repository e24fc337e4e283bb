// The Core Image wrappers over our filter engine: filters by name with their defaults,
// extents, rendering (y up, multi-threaded bands), contexts on Core Graphics contexts and the
// ownership of what crosses the bridge.
#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <cmath>

#include "framework/Exceptions.h"
#include "framework/Hook.h"
#include "framework/Picture.h"
#include "platform/CFTypes.h"
#include "platform/CGContext.h"
#include "platform/CGImage.h"
#include "platform/CGImageRef.h"
#include "platform/PlatformLog.h"
#include "platform/cocoa/CIContext.h"
#include "platform/cocoa/CIFilter.h"
#include "platform/cocoa/CIImage.h"
#include "platform/cocoa/NSAffinTransform.h"
#include "platform/cocoa/NSNumber.h"
#include "platform/cocoa/NSString.h"

using namespace CocoaLibMod;

namespace {

// qRgb sets alpha to 255, so these colours are the same premultiplied or not, and tests can
// compare them exactly with what pixel() returns.
const QRgb kRed = qRgb(255, 0, 0);
const QRgb kWhite = qRgb(255, 255, 255);

// Test pictures are made in the engine's own format: Qt's threaded format conversion is not
// instrumented and shows up as noise under the thread sanitizer.
constexpr QImage::Format kFormat = QImage::Format_ARGB32_Premultiplied;

// An opaque white image with a red band over the given image rows (top-down).
QImage bandImage(int w, int h, int firstRow, int rows) {
    // Zero rows leave the picture plain white. The band must fit inside the height, as setPixel
    // does not accept coordinates outside the image.
    QImage image(w, h, kFormat);
    image.fill(kWhite);
    for (int y = firstRow; y < firstRow + rows; ++y)
        for (int x = 0; x < w; ++x) image.setPixel(x, y, kRed);
    return image;
}

// The CGImage comes with one reference that belongs to this helper.
std::shared_ptr<CIImage> ciImageOf(const QImage& image) {
    CGImage* cg = CGImageCreateWithQImage(image);
    OSLib::CGImageRef owner(cg);  // the CIImage keeps what it needs; ours goes at the end
    return CIImage::imageWithCGImage(cg);
}

// A filter without an input image answers null for its output, which is passed on as an empty
// pointer. Tests that use the result directly must therefore have set the input first.
std::shared_ptr<CIImage> outputOf(const std::shared_ptr<CIFilter>& filter) {
    CFObject* out = filter->valueForKey(QStringLiteral("outputImage"));
    return out ? std::make_shared<CIImage>(out, true) : nullptr;
}

// Defaults go in first and the input and transform after them, so that the test's values are the
// ones that stay. The default transform is the identity.
std::shared_ptr<CIFilter> affine(const std::shared_ptr<CIImage>& input,
                                 const std::function<void(NSAffinTransform&)>& build) {
    auto filter = CIFilter::FilterWithName(QStringLiteral("CIAffineTransform"));
    filter->setDefaults();
    filter->setValueForKey(input->Ref(), QStringLiteral("inputImage"));
    auto t = NSAffinTransform::transform();
    // The transform is finished before the filter receives it, so the result does not depend on
    // when the filter reads it.
    build(*t);
    filter->setValueForKey(t->Ref(), QStringLiteral("inputTransform"));
    return filter;
}

// The angle is in radians: 0 blurs along x and pi/2 along y. The temporary number wrappers may
// vanish after each call, because the filter holds its own reference to a value.
std::shared_ptr<CIFilter> motionBlur(const std::shared_ptr<CIImage>& input, double radius, double angle) {
    auto filter = CIFilter::FilterWithName(QStringLiteral("CIMotionBlur"));
    filter->setDefaults();
    filter->setValueForKey(input->Ref(), QStringLiteral("inputImage"));
    filter->setValueForKey(NSNumber::numberWithDouble(radius)->Ref(), QStringLiteral("inputRadius"));
    filter->setValueForKey(NSNumber::numberWithDouble(angle)->Ref(), QStringLiteral("inputAngle"));
    return filter;
}

// Renders a part through a context without a Core Graphics target.
QImage render(const std::shared_ptr<CIImage>& image, OSLib::CGRect part) {
    // The 1 x 1 picture serves just to obtain a context. The size of the result comes from the
    // requested part, not from this picture.
    auto picture = Picture::New(1, 1);
    auto cg = std::make_shared<OSLib::CGContext>(picture);
    auto context = CIContext::contextWithCGContext(cg);
    // The created image hands over one reference, which this owner releases on return. The QImage
    // returned by value shares or keeps its pixels independently of it.
    OSLib::CGImageRef result(context->createCGImageFromRect(image, part));
    return result.GetPointer() ? result.GetPointer()->Image() : QImage();
}

void expectRect(const OSLib::CGRect& r, float x, float y, float w, float h, const char* label) {
    EXPECT_FLOAT_EQ(r.x, x) << label;
    EXPECT_FLOAT_EQ(r.y, y) << label;
    EXPECT_FLOAT_EQ(r.width, w) << label;
    EXPECT_FLOAT_EQ(r.height, h) << label;
}

// NaN is unequal to every number, so a missing value or one of another type fails the caller's
// EXPECT_EQ instead of passing as zero.
double numberAt(const std::shared_ptr<CIFilter>& f, const char* key) {
    auto* n = dynamic_cast<CFNumber*>(f->valueForKey(QLatin1String(key)));
    return n ? n->DoubleValue() : std::nan("");
}

}  // namespace

// Names are matched with their case, so "cimotionblur" is as unknown as an invented name or a null
// string. The exception must arrive with an empty message.
TEST(CoreImageEngine, UnknownFilterNameRaisesCocoaExceptionWithoutMessage) {
    for (const QString& name : {QStringLiteral("CINoSuchFilter"), QStringLiteral("cimotionblur"), QString()}) {
        try {
            CIFilter::FilterWithName(name);
            ADD_FAILURE() << name.toStdString();
        } catch (const ZuCocoaUtil::CocoaException& e) {
            EXPECT_TRUE(e.Message().isEmpty());
        }
    }
}

// The same key is read before and after setDefaults: the radius goes from null to 20. The input
// image has no default, so the output remains null even then.
TEST(CoreImageEngine, DefaultsAppearOnlyAfterSetDefaults) {
    auto blur = CIFilter::FilterWithName(QStringLiteral("CIMotionBlur"));
    ASSERT_NE(blur, nullptr);
    EXPECT_EQ(blur->retainCount(), 1);
    EXPECT_EQ(blur->valueForKey(QStringLiteral("inputRadius")), nullptr);
    blur->setDefaults();
    EXPECT_EQ(numberAt(blur, "inputRadius"), 20.0);
    EXPECT_EQ(numberAt(blur, "inputAngle"), 0.0);
    EXPECT_EQ(blur->valueForKey(QStringLiteral("inputImage")), nullptr);
    EXPECT_EQ(blur->valueForKey(QStringLiteral("outputImage")), nullptr);  // no input image yet

    auto transform = CIFilter::FilterWithName(QStringLiteral("CIAffineTransform"));
    transform->setDefaults();
    auto* t = transform->valueForKey(QStringLiteral("inputTransform"));
    ASSERT_NE(t, nullptr);
    NSAffinTransform borrowed(t, false);
    // The default must be the identity: ones on the diagonal, with no shear and no translation.
    const NSAffineTransformStruct m = borrowed.transformStruct();
    EXPECT_EQ(m.m11, 1.0f);
    EXPECT_EQ(m.m22, 1.0f);
    EXPECT_EQ(m.tX + m.tY + m.m12 + m.m21, 0.0f);

    // valueForKey lends: the count of what it answers does not change.
    const int32_t before = borrowed.retainCount();
    // The answer is dropped on purpose; a lookup that retained its result would show in the count
    // read next.
    transform->valueForKey(QStringLiteral("inputTransform"));
    EXPECT_EQ(borrowed.retainCount(), before);
}

TEST(CoreImageEngine, KeysAndValuesAreChecked) {
    auto blur = CIFilter::FilterWithName(QStringLiteral("CIMotionBlur"));
    struct Case {
        const char* label;
        std::function<void()> call;
        // Compared with the start of the message, since the exception's name is the prefix of its
        // text.
        const char* exceptionName;
    } cases[] = {
        {"set unknown key", [&] { blur->setValueForKey(NSNumber::numberWithLong(1)->Ref(), QStringLiteral("inputNope")); }, "NSUnknownKeyException"},
        {"get unknown key", [&] { blur->valueForKey(QStringLiteral("inputNope")); }, "NSUnknownKeyException"},
        {"text for a number", [&] { blur->setValueForKey(NSString::stringWithString(QStringLiteral("5"))->Ref(), QStringLiteral("inputRadius")); }, "NSInvalidArgumentException"},
        {"number for an image", [&] { blur->setValueForKey(NSNumber::numberWithLong(1)->Ref(), QStringLiteral("inputImage")); }, "NSInvalidArgumentException"},
    };
    // A call that returns normally reaches ADD_FAILURE, so a missing exception is reported with
    // the row's label.
    for (const Case& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << c.label;
        } catch (const ObjCException& e) {
            EXPECT_TRUE(e.Message().startsWith(QLatin1String(c.exceptionName))) << c.label << ": " << e.Message().toStdString();
        }
    }
    // The filter keeps its own reference to a value; the caller's wrapper may go.
    auto radius = NSNumber::numberWithDouble(7.5);
    CFObject* object = radius->Ref();
    blur->setValueForKey(object, QStringLiteral("inputRadius"));
    // One reference belongs to the wrapper and one to the filter. After the reset the filter's
    // reference alone keeps the number alive, and 7.5 must still be readable.
    EXPECT_EQ(radius->retainCount(), 2);
    radius.reset();
    EXPECT_EQ(numberAt(blur, "inputRadius"), 7.5);
    // Null clears the value; reading the key then gives null rather than an exception or a
    // default.
    blur->setValueForKey(nullptr, QStringLiteral("inputRadius"));
    EXPECT_EQ(blur->valueForKey(QStringLiteral("inputRadius")), nullptr);
}

// A category may be written with or without the leading asterisk and must give the same list.
TEST(CoreImageEngine, CategoriesListTheirFilters) {
    const QStringList blur = CIFilter::FilterNamesInCategory(QStringLiteral("*kCICategoryBlur"));
    EXPECT_TRUE(blur.contains(QStringLiteral("CIMotionBlur")));
    EXPECT_FALSE(blur.contains(QStringLiteral("CIAffineTransform")));
    EXPECT_EQ(CIFilter::FilterNamesInCategory(QStringLiteral("kCICategoryBlur")), blur);
    EXPECT_TRUE(CIFilter::FilterNamesInCategory(QStringLiteral("*kCICategoryGeometryAdjustment"))
                    .contains(QStringLiteral("CIAffineTransform")));
    const QStringList builtIn = CIFilter::FilterNamesInCategory(QStringLiteral("*kCICategoryBuiltIn"));
    // The built-in list has a fixed order, with the affine filter ahead of the blur.
    EXPECT_LT(builtIn.indexOf(QStringLiteral("CIAffineTransform")), builtIn.indexOf(QStringLiteral("CIMotionBlur")));
    // A category without filters and an unknown category both give an empty list, unlike an
    // unknown filter name, which raises.
    EXPECT_TRUE(CIFilter::FilterNamesInCategory(QStringLiteral("*kCICategoryTransition")).isEmpty());
    EXPECT_TRUE(CIFilter::FilterNamesInCategory(QStringLiteral("*kCINotACategory")).isEmpty());
}

// Extents are computed without rendering a pixel. The source is plain white, since just its size
// matters here.
TEST(CoreImageEngine, ExtentsOfSourcesAndFilters) {
    auto source = ciImageOf(bandImage(100, 80, 0, 0));
    expectRect(source->extent(), 0, 0, 100, 80, "source");
    expectRect(outputOf(affine(source, [](NSAffinTransform& t) { t.scaleBy(0.5f); }))->extent(), 0, 0, 50, 40,
               "half scale");
    // Negative origins and fractions arrive exactly.
    expectRect(outputOf(affine(source, [](NSAffinTransform& t) { t.translateXByYBy(-3.5f, -2.25f); }))->extent(), -3.5f,
               -2.25f, 100, 80, "translated");
    // A blur widens the extent by its radius at both ends of its direction. With radius 10 along
    // x, the origin moves to -10 and the width becomes 100 + 2 * 10 = 120, while the height stays
    // 80.
    struct Blur {
        double radius, angle;
        float x, y, w, h;
    } blurs[] = {
        {10, 0, -10, 0, 120, 80},        // along x
        {10, M_PI / 2, 0, -10, 100, 100},  // along y
        {0, 0, 0, 0, 100, 80},           // no blur
    };
    for (const Blur& b : blurs) expectRect(outputOf(motionBlur(source, b.radius, b.angle))->extent(), b.x, b.y, b.w, b.h, "blur");
    // At 45 degrees the radius splits evenly over both axes: 10 / sqrt(2) is about 7.07, so x is
    // about -7.07 and the height about 80 + 14.14 = 94.14. The tolerance absorbs the rounding of
    // sine and cosine in float.
    const OSLib::CGRect diagonal = outputOf(motionBlur(source, 10, M_PI / 4))->extent();
    EXPECT_NEAR(diagonal.x, -10 / std::sqrt(2.0), 1e-4);
    EXPECT_NEAR(diagonal.height, 80 + 20 / std::sqrt(2.0), 1e-4);

    // A wrapper around null answers an empty rectangle instead of failing.
    CIImage nothing(nullptr, false);
    expectRect(nothing.extent(), 0, 0, 0, 0, "nil");
}

TEST(CoreImageEngine, HalfScaleRendersHalfSizeWithAveragedPixels) {
    QImage checker(100, 80, kFormat);
    // Every 2 x 2 block holds two white and two black pixels, so halving averages to (255 + 255 +
    // 0 + 0) / 4 = 127.5. Picking a single source pixel would give 0 or 255 instead.
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 100; ++x) checker.setPixel(x, y, (x + y) % 2 ? qRgb(0, 0, 0) : kWhite);
    auto half = outputOf(affine(ciImageOf(checker), [](NSAffinTransform& t) { t.scaleBy(0.5f); }));
    const QImage out = render(half, half->extent());
    ASSERT_EQ(out.size(), QSize(50, 40));
    // The two opposite corners are included because blending with the transparent outside would
    // show there first, as an alpha below 255.
    for (const QPoint p : {QPoint(0, 0), QPoint(25, 20), QPoint(49, 39)}) {
        const QRgb c = out.pixel(p);
        EXPECT_NEAR(qRed(c), 128, 1) << p.x() << "," << p.y();
        EXPECT_EQ(qAlpha(c), 255);
    }
}

TEST(CoreImageEngine, YPointsUp) {
    // A red band at image rows 30..34 (counted from the top) of a 40 x 60 picture.
    auto source = ciImageOf(bandImage(40, 60, 30, 5));
    auto moved = outputOf(affine(source, [](NSAffinTransform& t) { t.translateXByYBy(0, 10); }));
    // The same part is rendered for both images, so the move shows up as a shift of rows rather
    // than a change of the rendered area.
    const OSLib::CGRect part{0, 0, 40, 60};
    const QImage before = render(source, part);
    const QImage after = render(moved, part);
    ASSERT_EQ(after.size(), QSize(40, 60));
    // Looks down one column for exact red, which works because a move by whole pixels must not
    // blend colours. -1 means no red was found.
    auto firstRedRow = [](const QImage& image) {
        for (int y = 0; y < image.height(); ++y)
            if (image.pixel(20, y) == kRed) return y;
        return -1;
    };
    EXPECT_EQ(firstRedRow(before), 30);
    EXPECT_EQ(firstRedRow(after), 20);  // +10 in Core Image's y is 10 rows higher in the picture
    // What moved up left transparent rows at the bottom.
    EXPECT_EQ(qAlpha(after.pixel(20, 59)), 0);
    // Row 49 is the source's last row, 59, moved up by 10; below it rows 50 to 59 have nothing to
    // show.
    EXPECT_EQ(after.pixel(20, 49), kWhite);

    // Drawn into a Core Graphics context at a point: the point is the bottom-left corner.
    auto picture = Picture::New(40, 40);
    {
        // The context and its Core Graphics context end with this block, before the picture's
        // pixels are read.
        auto cg = std::make_shared<OSLib::CGContext>(picture);
        auto context = CIContext::contextWithCGContext(cg);
        // The 20 x 10 part at (5, 5) covers columns 5 to 24 and rows 25 to 34 of the 40 x 40
        // picture. The checks below take two opposite corners and the pixels just outside.
        context->drawImageAtPointFromRect(ciImageOf(bandImage(20, 10, 0, 10)), {5, 5}, {0, 0, 20, 10});
    }
    const QImage& drawn = picture->Image();
    EXPECT_EQ(drawn.pixel(5, 25), kRed);   // top-left of the drawn part: 40 - 5 - 10 = row 25
    EXPECT_EQ(drawn.pixel(24, 34), kRed);  // bottom-right
    EXPECT_EQ(drawn.pixel(5, 24), kWhite);
    EXPECT_EQ(drawn.pixel(5, 35), kWhite);
    EXPECT_EQ(drawn.pixel(4, 30), kWhite);
}

// The blur is compared with a plain average over 2 * r + 1 = 7 neighbours in the row, which knows
// nothing of bands. A seam between bands would show as a difference larger than rounding.
TEST(CoreImageEngine, MotionBlurMatchesASimpleAverageAcrossBands) {
    // Tall enough that rendering is shared out over several bands and threads.
    QImage noise(300, 700, kFormat);
    // The fixed seed gives the same noise on every run, so a failure can be repeated.
    QRandomGenerator random(42);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x) noise.setPixel(x, y, qRgb(random.bounded(256), random.bounded(256), 0));
    const int r = 3;
    auto blurred = outputOf(motionBlur(ciImageOf(noise), r, 0));
    const QImage out = render(blurred, blurred->extent());
    ASSERT_EQ(out.size(), QSize(300 + 2 * r, 700));
    int worst = 0;
    // Every seventh row is enough to sample the whole height while keeping the slow per-pixel
    // comparison short.
    for (int y = 0; y < out.height(); y += 7) {
        for (int x = 0; x < out.width(); ++x) {
            double red = 0, alpha = 0;
            for (int k = -r; k <= r; ++k) {
                const int sx = x - r + k;  // output x has the extent's -r origin
                // Neighbours outside the source add nothing but still count in the divisor, so the
                // edges fade. At x = 0, sx runs from -6 to 0 and one pixel contributes: alpha is
                // 255 / 7, rounded to 36.
                if (sx < 0 || sx >= noise.width()) continue;
                red += qRed(noise.pixel(sx, y));
                alpha += 255;
            }
            // Premultiplied values as stored (pixel() would unpremultiply the soft edges).
            const QRgb got = reinterpret_cast<const QRgb*>(out.constScanLine(y))[x];
            worst = std::max(worst, std::abs(qRed(got) - int(std::lround(red / (2 * r + 1)))));
            worst = std::max(worst, std::abs(qAlpha(got) - int(std::lround(alpha / (2 * r + 1)))));
        }
    }
    // One level of difference is allowed for rounding in the engine's arithmetic.
    EXPECT_LE(worst, 1);
}

// The count of 1 is the caller's own reference, which it must release. The red half at the top of
// the source must also be at the top of the result, so the y-up coordinates do not flip the
// picture.
TEST(CoreImageEngine, CreateCGImageHandsOverOneReference) {
    auto source = ciImageOf(bandImage(8, 6, 0, 3));
    auto picture = Picture::New(1, 1);
    auto context = CIContext::contextWithCGContext(std::make_shared<OSLib::CGContext>(picture));
    CGImage* made = context->createCGImageFromRect(source, {0, 0, 8, 6});
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->RetainCount(), 1u);
    EXPECT_EQ(made->Image().size(), QSize(8, 6));
    EXPECT_EQ(made->Image().pixel(0, 0), kRed);
    EXPECT_EQ(made->Image().pixel(0, 5), kWhite);
    OSLib::CGImageRef owner(made);  // releases it

    // Empty or infinite parts give nothing; a nil image is the caller's error.
    EXPECT_EQ(context->createCGImageFromRect(source, {0, 0, 0, 6}), nullptr);
    EXPECT_THROW(context->createCGImageFromRect(nullptr, {0, 0, 8, 6}), NilObjectException);
}

// The weak pointer watches without keeping the object alive. After the test drops its own pointer,
// the CIContext is the one holder left, and destroying it must free the Core Graphics context.
TEST(CoreImageEngine, ContextsHoldTheirCoreGraphicsContext) {
    auto picture = Picture::New(4, 4);
    auto cg = std::make_shared<OSLib::CGContext>(picture);
    std::weak_ptr<OSLib::CGContext> watch = cg;
    auto context = CIContext::contextWithCGContext(cg);
    cg.reset();
    EXPECT_FALSE(watch.expired());
    context.reset();
    EXPECT_TRUE(watch.expired());
    // An empty shared pointer raises, whereas a null raw pointer gives a nil context, as the next
    // test shows.
    EXPECT_THROW(CIContext::contextWithCGContext(std::shared_ptr<OSLib::CGContext>()), NilObjectException);
}

TEST(CoreImageEngine, NilContextAndFailedDrawsNeverRaiseOrShowAnything) {
    std::vector<QString> logged;
    // The sender and message are joined with a bar so that one string comparison covers both.
    ScopedHook<&PlatformLog::SetErrorLogger> scoped([&](const QString& sender, const QString& message) {
        logged.push_back(sender + QLatin1Char('|') + message);
    });
    auto source = ciImageOf(bandImage(8, 8, 0, 8));
    // The cast selects the overload for a raw pointer; a bare nullptr could also convert to a
    // shared pointer.
    auto nilContext = CIContext::contextWithCGContext(static_cast<void*>(nullptr));
    ASSERT_NE(nilContext, nullptr);
    EXPECT_EQ(nilContext->Ref(), nullptr);
    // Calls on a nil context behave like messages to nil in Objective-C: they return null or do
    // nothing, and leave no log row.
    EXPECT_EQ(nilContext->createCGImageFromRect(source, {0, 0, 8, 8}), nullptr);
    nilContext->drawImageAtPointFromRect(source, {0, 0}, {0, 0, 8, 8});
    nilContext->clearCaches();
    nilContext->reclaimResources();
    EXPECT_TRUE(logged.empty());

    auto context = CIContext::contextWithCGContext(std::make_shared<OSLib::CGContext>(Picture::New(8, 8)));
    // Drawing reports a nil image through the log, while createCGImageFromRect raises
    // NilObjectException for the same mistake.
    context->drawImageAtPointFromRect(nullptr, {0, 0}, {0, 0, 8, 8});
    // An ASSERT, because the next line reads the first entry and must not run on an empty list.
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_TRUE(logged[0].startsWith(QStringLiteral("CIContext.drawImageAtPointFromRect|NilObjectException")));
    // A part too large to render is logged as well, not raised.
    context->drawImageAtPointFromRect(source, {0, 0}, {0, 0, 1e6f, 1e6f});
    EXPECT_EQ(logged.size(), 2u);
}

TEST(CoreImageEngine, PictureImagesOwnTheirCopy) {
    EXPECT_THROW(CIImage::ImageWithZuPicture(nullptr), NilObjectException);
    auto picture = Picture::New(6, 4);
    picture->Graphics().SetForeColor(Color(255, 0, 0));
    // Just the top row is red, so a render that flips the picture would return white in the check
    // further down.
    picture->Graphics().FillRect(0, 0, 6, 1);
    auto image = CIImage::ImageWithZuPicture(picture);
    ASSERT_NE(image, nullptr);
    // The pointer is lent, not handed over: after the one Retain below the count is 2, the image's
    // reference and the test's.
    CGImage* copy = image->ZuCGImageRef();
    ASSERT_NE(copy, nullptr);
    copy->Retain();  // watch reference
    CFObject* ci = image->Ref();
    // A second watch reference, so that the object can still be inspected once its wrapper is
    // gone.
    ci->Retain();
    EXPECT_EQ(copy->RetainCount(), 2u);
    EXPECT_EQ(ci->RetainCount(), 2u);
    expectRect(image->extent(), 0, 0, 6, 4, "picture");
    // The picture is 4 high and y points up, so its top row lies at y = 3.
    EXPECT_EQ(render(image, {0, 3, 6, 1}).pixel(0, 0), kRed);  // the picture's top row is Core Image's top
    // Dropping the wrapper must give up both of its references. The counts of 1 also show that the
    // render above kept none.
    image.reset();
    EXPECT_EQ(copy->RetainCount(), 1u);
    EXPECT_EQ(ci->RetainCount(), 1u);
    // Gives back the watch references; the pointers must not be used afterwards.
    copy->Release();
    ci->Release();

    // An image made from a CGImage has no picture copy of its own to show, so the accessor answers
    // null.
    auto plain = ciImageOf(bandImage(2, 2, 0, 1));
    EXPECT_EQ(plain->ZuCGImageRef(), nullptr);
    // A null CGImage raises CocoaException, a different type from the NilObjectException for a
    // null picture, so callers that catch one do not necessarily catch the other.
    EXPECT_THROW(CIImage::imageWithCGImage(nullptr), ZuCocoaUtil::CocoaException);
}
