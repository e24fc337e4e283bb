// The Foundation wrappers (NSNumber, NSString, NSAffinTransform, NSArray, NSURL) and the Core
// Image value wrappers (CIColor, CIVector): what reaches the runtime and what comes back.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "framework/Exceptions.h"
#include "platform/CFTypes.h"
#include "platform/cocoa/CIColor.h"
#include "platform/cocoa/CIVector.h"
#include "platform/cocoa/NSAffinTransform.h"
#include "platform/cocoa/NSArray.h"
#include "platform/cocoa/NSNumber.h"
#include "platform/cocoa/NSString.h"
#include "platform/cocoa/NSURL.h"
#include "platform/coreimage/CIColorObject.h"
#include "platform/coreimage/CIVectorObject.h"

using namespace CocoaLibMod;

namespace {

// The cast gives null when the runtime object is of another class, so callers check the result
// before reading its stored kind. The pointer is lent by the wrapper and takes no reference of its
// own.
CFNumber* numberOf(const std::shared_ptr<NSNumber>& n) { return dynamic_cast<CFNumber*>(n->Ref()); }

}  // namespace

// Each row goes through the same three checks: the kind the runtime object stores, its value
// widened to a Double, and the reference count. The kind needs its own check because -1 held as an
// Int32 and -1 held as a Double would read back as the same value.
TEST(CocoaWrappers, NumbersKeepTheirWidthAndSign) {
    struct Case {
        const char* label;
        std::shared_ptr<NSNumber> number;
        CFNumber::Kind kind;
        double value;
    } cases[] = {
        {"long -1", NSNumber::numberWithLong(-1), CFNumber::Int32, -1},
        {"long max", NSNumber::numberWithLong(INT32_MAX), CFNumber::Int32, 2147483647.0},
        // The Single nearest 0.1, not the Double.
        {"float 0.1", NSNumber::numberWithFloat(0.1f), CFNumber::Float, double(0.1f)},
        {"double 0.1", NSNumber::numberWithDouble(0.1), CFNumber::Double, 0.1},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.number, nullptr) << c.label;
        CFNumber* n = numberOf(c.number);
        ASSERT_NE(n, nullptr) << c.label;
        EXPECT_EQ(n->StoredKind(), c.kind) << c.label;
        // Exact comparison holds here, because widening a Single or a 32-bit integer to a Double
        // loses nothing.
        EXPECT_EQ(n->DoubleValue(), c.value) << c.label;
        EXPECT_EQ(c.number->retainCount(), 1) << c.label;  // the wrapper's own reference only
    }
    // Guards the "float 0.1" row: were the two values equal, that row could not tell a stored
    // Single from a stored Double.
    EXPECT_NE(double(0.1f), 0.1);
}

TEST(CocoaWrappers, StringsAndURLsCarryEveryCharacter) {
    auto s = NSString::stringWithString(QStringLiteral("プレビュー"));
    ASSERT_NE(s, nullptr);
    auto* text = dynamic_cast<CFString*>(s->Ref());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->Text(), QStringLiteral("プレビュー"));
    // Five characters of one UTF-16 unit each. Had the UTF-8 bytes been taken for single
    // characters, the size would be 15, three for each.
    EXPECT_EQ(text->Text().size(), 5);

    auto url = NSURL::URLWithString(QStringLiteral("file:///tmp/%E3%83%97%20x.jpg"));
    ASSERT_NE(url, nullptr);
    // The escapes come back as they were given: %20 stays %20 and is not decoded to a space.
    EXPECT_EQ(url->absoluteString(), QStringLiteral("file:///tmp/%E3%83%97%20x.jpg"));
    EXPECT_EQ(url->retainCount(), 1);
    // A text Foundation refuses gives nil, without an exception.
    for (const QString& bad : {QStringLiteral("not a url"), QString(), QStringLiteral("relative/path.jpg")})
        EXPECT_EQ(NSURL::URLWithString(bad), nullptr) << bad.toStdString();
}

// A prepended step acts on a point before the steps already there, so the order of the calls
// matters to the result.
TEST(CocoaWrappers, AffineTransformStepsPrependInFoundationsOrder) {
    auto t = NSAffinTransform::transform();
    ASSERT_NE(t, nullptr);
    NSAffineTransformStruct m = t->transformStruct();
    EXPECT_EQ(m.m11, 1.0f);
    EXPECT_EQ(m.m12, 0.0f);
    EXPECT_EQ(m.m21, 0.0f);
    EXPECT_EQ(m.m22, 1.0f);
    EXPECT_EQ(m.tX, 0.0f);
    EXPECT_EQ(m.tY, 0.0f);

    t->scaleBy(0.5f);
    m = t->transformStruct();
    EXPECT_EQ(m.m11, 0.5f);
    EXPECT_EQ(m.m22, 0.5f);
    // Translating after scaling moves in the scaled space: by 10, 20 halved. The first argument is x.
    t->translateXByYBy(10, 20);
    m = t->transformStruct();
    // The new tX is 10 * 0.5 + 20 * 0 + 0 = 5, and tY is 20 * 0.5 = 10 in the same way. Appending
    // the step instead would leave 10 and 20.
    EXPECT_FLOAT_EQ(m.tX, 5);
    EXPECT_FLOAT_EQ(m.tY, 10);

    auto r = NSAffinTransform::transform();
    r->rotateByDegrees(90);
    m = r->transformStruct();
    EXPECT_NEAR(m.m11, 0, 1e-6);
    // A positive angle turns counter-clockwise with y up: the point (1, 0) goes to (m11, m12) =
    // (0, 1). The tolerance is needed because the cosine of 90 degrees does not come out as
    // exactly 0 in floating point.
    EXPECT_NEAR(m.m12, 1, 1e-6);
    EXPECT_NEAR(m.m21, -1, 1e-6);
    EXPECT_NEAR(m.m22, 0, 1e-6);
    // A quarter turn back in radians cancels the 90 degrees, so treating one unit as the other
    // would not return to the identity.
    r->rotateByRadians(float(-M_PI / 2));
    m = r->transformStruct();
    EXPECT_NEAR(m.m11, 1, 1e-6);
    EXPECT_NEAR(m.m12, 0, 1e-6);

    // Every holder of the object sees a change.
    NSAffinTransform borrowed(t->Ref(), false);
    // Goes through a second wrapper around the same runtime object; t then reads 0.5 * 2 = 1
    // although it was never called itself.
    borrowed.scaleBy(2);
    EXPECT_FLOAT_EQ(t->transformStruct().m11, 1.0f);
}

TEST(CocoaWrappers, ArrayMessagesAndOutOfRangeIndex) {
    auto* array = new CFArray;
    for (const char* text : {"a", "b", "c"}) {
        auto* s = new CFString(QString::fromLatin1(text));
        array->Append(s);
        // The array holds its own reference to the text, so giving up the creation reference
        // leaves a count of 1, which is checked on the element below.
        s->Release();
    }
    // Passing true makes the wrapper take a reference on top of the creation one, so the count is
    // 2 until the release below brings it back to 1.
    auto wrapper = std::make_shared<NSArray>(array, true);
    wrapper->release();  // adopted: the wrapper holds the creation reference
    EXPECT_EQ(wrapper->count(), 3);
    EXPECT_EQ(wrapper->description(), QStringLiteral("(\n    a,\n    b,\n    c\n)"));
    auto* second = dynamic_cast<CFString*>(wrapper->objectAtIndex(1));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Text(), QStringLiteral("b"));
    EXPECT_EQ(second->RetainCount(), 1u);  // borrowed: not retained for the caller

    // The two nearest indexes outside 0..2, one on each side.
    for (int32_t index : {-1, 3}) {
        try {
            wrapper->objectAtIndex(index);
            ADD_FAILURE() << "index " << index;
        } catch (const ObjCException& e) {
            ASSERT_NE(e.Handle(), nullptr);
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("NSRangeException")));
            // -1 reaches the array as the largest unsigned index.
            if (index == -1) {
                // The index is converted at 32 bits, giving 2^32 - 1. A conversion to 64 bits
                // would print 18446744073709551615, which does not contain this text.
                EXPECT_TRUE(e.Message().contains(QStringLiteral("4294967295")));
            }
        }
    }
    // Still usable afterwards.
    EXPECT_EQ(wrapper->count(), 3);
    // The refused lookups left no reference behind on the array.
    EXPECT_EQ(wrapper->retainCount(), 1);
}

TEST(CocoaWrappers, DestroyingAClassMessageWrapperReleasesOnce) {
    auto t = NSAffinTransform::transform();
    CFObject* object = t->Ref();
    // Without this second reference the reset below would drop the last one, and the count could
    // no longer be read from a live object.
    object->Retain();  // watch reference
    EXPECT_EQ(object->RetainCount(), 2u);
    t.reset();
    EXPECT_EQ(object->RetainCount(), 1u);
    object->Release();
}

TEST(CocoaWrappers, ColoursFromFrameworkColoursIgnoreTheAlphaByte) {
    auto colour = CIColor::ColorWithZuColor(Color(255, 128, 0));
    ASSERT_NE(colour, nullptr);
    auto* c = dynamic_cast<CIColorObject*>(colour->Ref());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Red(), 1.0f);
    // The expected value is divided as a Double and then rounded to a Single, and it must match to
    // the last bit; the next check only ties it to a readable decimal.
    EXPECT_EQ(c->Green(), float(128.0 / 255.0));
    EXPECT_NEAR(c->Green(), 0.50196, 1e-5);
    EXPECT_EQ(c->Blue(), 0.0f);
    EXPECT_EQ(c->Alpha(), 1.0f);
    for (uint32_t high : {0x00u, 0x7Fu, 0xFFu}) {
        // The low three bytes, 0xFF8000, are the same 255, 128, 0 as above. With 0x7F on top, an
        // alpha taken from that byte would be about 0.498 instead of 1.
        auto other = CIColor::ColorWithZuColor(Color::FromUInt32((high << 24) | 0xFF8000u));
        auto* o = dynamic_cast<CIColorObject*>(other->Ref());
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->Red(), c->Red());
        EXPECT_EQ(o->Green(), c->Green());
        EXPECT_EQ(o->Blue(), c->Blue());
        EXPECT_EQ(o->Alpha(), 1.0f);
    }
    // Components outside 0..1 pass unchanged.
    auto wild = CIColor::colorWithRedGreenBlueAlpha(-0.5f, 2.0f, 0.25f, 0.5f);
    auto* w = dynamic_cast<CIColorObject*>(wild->Ref());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Red(), -0.5f);
    EXPECT_EQ(w->Green(), 2.0f);
    EXPECT_EQ(w->Alpha(), 0.5f);
    EXPECT_EQ(wild->retainCount(), 1);
}

TEST(CocoaWrappers, VectorsOfOneAndTwoComponents) {
    auto xy = CIVector::vectorWithXY(3, 4);
    auto x = CIVector::vectorWithX(5);
    ASSERT_NE(xy, nullptr);
    ASSERT_NE(x, nullptr);
    auto* v2 = dynamic_cast<CIVectorObject*>(xy->Ref());
    auto* v1 = dynamic_cast<CIVectorObject*>(x->Ref());
    ASSERT_TRUE(v2 && v1);
    // The whole list is compared, so the length counts too: the vector made from x alone must hold
    // one value, not a second one padded with 0.
    EXPECT_EQ(v2->Values(), (std::vector<float>{3, 4}));
    EXPECT_EQ(v1->Values(), (std::vector<float>{5}));
    EXPECT_EQ(xy->retainCount(), 1);
}
