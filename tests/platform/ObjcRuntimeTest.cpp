// The object runtime under the wrappers: selectors, classes, dispatch, argument checking,
// Objective-C exceptions and autorelease pools.
#include <gtest/gtest.h>

#include <thread>

#include "platform/CFTypes.h"
#include "platform/objc/NSExceptionObject.h"
#include "platform/objc/ObjcClass.h"
#include "platform/objc/ObjcObject.h"
#include "platform/objc/ObjcRuntime.h"
#include "platform/objc/ObjcSelector.h"

using namespace ObjcRuntime;

namespace {

// The name and reason of the exception a send threw.
struct Thrown {
    QString name;
    QString reason;
};

// Runs fn and turns the object carried by an ObjcThrown into plain text. The name and reason are
// copied out as QStrings inside the handler, while t still holds its reference, so the result
// stays usable after the exception object is gone. Exceptions of other types pass through.
template <class Fn>
Thrown catchObjc(Fn&& fn) {
    try {
        fn();
    } catch (const ObjcThrown& t) {
        auto* e = dynamic_cast<NSExceptionObject*>(t.Exception());
        // The "?" tells a thrown object of an unexpected class apart from no throw at all, which
        // gives an empty name. Neither matches a real exception name, so the callers' comparison
        // fails in both cases.
        if (!e) return {QStringLiteral("?"), QString()};
        return {e->Name()->Text(), e->Reason()->Text()};
    }
    return {};
}

// A class of the test's own, registered once, with a method that records its arguments.
ObjcClass* testClass() {
    // The static initialiser runs once however many tests ask. A second RegisterClass with the
    // same name answers null, so the tests have to share this one class.
    static ObjcClass* cls = [] {
        ObjcClass* c = RegisterClass(QStringLiteral("TavraRuntimeProbe"), QStringLiteral("com.korvane.test"),
                                     objc_getClass(QStringLiteral("NSObject")));
        // The two colons of the selector mean two arguments: an int32 at index 0 and a float at
        // index 1. Int32(2) and Float(0.5f) give Double(2.5).
        c->AddInstanceMethod("sumOf:and:", [](id, SEL cmd, Args a) {
            return ObjcValue::Double(ArgInt32(cmd, a, 0) + double(ArgFloat(cmd, a, 1)));
        });
        // The lambda captures c, since cls is not yet set while its own initialiser runs. The
        // reference from new goes to the autorelease pool, so a caller opens a pool first, uses
        // the object while that pool lives and does not release it.
        c->AddClassMethod("make", [c](id, SEL, Args) { return ObjcValue::Object(objc_autorelease(new ObjcObject(c))); });
        return c;
    }();
    return cls;
}

}  // namespace

TEST(ObjcRuntime, SelectorsAreInternedAndCountTheirArguments) {
    SEL a = sel_registerName("objectAtIndex:");
    EXPECT_EQ(a, sel_registerName("objectAtIndex:"));
    EXPECT_NE(a, sel_registerName("count"));
    EXPECT_STREQ(sel_getName(a), "objectAtIndex:");
    // The argument count equals the number of colons: three here, none in "count".
    EXPECT_EQ(sel_getArgumentCount(sel_registerName("drawImage:atPoint:fromRect:")), 3);
    EXPECT_EQ(sel_getArgumentCount(sel_registerName("count")), 0);

    // Registration from several threads still gives one selector per name.
    std::vector<SEL> seen(8);
    std::vector<std::thread> threads;
    // The vector is sized beforehand and each thread writes only its own slot, so the writes need
    // no lock. The index is captured by value because the loop goes on changing i.
    for (int i = 0; i < 8; ++i) threads.emplace_back([&seen, i] { seen[size_t(i)] = sel_registerName("tavraThreaded:"); });
    // The slots may be read only after every thread has been joined.
    for (auto& t : threads) t.join();
    for (SEL s : seen) EXPECT_EQ(s, seen[0]);
}

TEST(ObjcRuntime, TollFreeObjectsFindTheirFoundationClass) {
    auto* text = new CFString(QStringLiteral("a"));
    auto* number = new CFNumber(int32_t(3));
    auto* array = new CFArray;
    // The boolean constant answers as NSNumber, like the number itself. It is shared and not
    // created here, so it is missing from the releases at the end.
    struct Case {
        CFObject* object;
        const char* className;
    } cases[] = {{text, "NSString"}, {number, "NSNumber"}, {kCFBooleanTrue(), "NSNumber"}, {array, "NSArray"}};
    for (const Case& c : cases) {
        ASSERT_NE(object_getClass(c.object), nullptr) << c.className;
        EXPECT_EQ(object_getClass(c.object)->Name(), QLatin1String(c.className));
        EXPECT_EQ(object_getClass(c.object)->BundleIdentifier(), QStringLiteral("com.apple.Foundation"));
    }
    EXPECT_EQ(object_getClass(nullptr), nullptr);
    EXPECT_EQ(objc_getClass(QString()), nullptr);
    EXPECT_EQ(objc_getClass(QStringLiteral("NoSuchClassAnywhere")), nullptr);
    ASSERT_NE(objc_getClass(QStringLiteral("CIFilter")), nullptr);
    EXPECT_EQ(objc_getClass(QStringLiteral("CIFilter"))->BundleIdentifier(), QStringLiteral("com.apple.QuartzCore"));
    text->Release();
    number->Release();
    array->Release();
}

TEST(ObjcRuntime, DispatchWalksSuperclassesAndRootMethodsServeClasses) {
    ObjcClass* cls = testClass();
    // The pool has to exist before make is sent, since it holds the only reference to probe.
    ObjcAutoreleasePool pool;
    CFObject* probe = Send(cls, "make").ToObject();
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(object_getClass(probe), cls);
    EXPECT_DOUBLE_EQ(Send(probe, "sumOf:and:", {ObjcValue::Int32(2), ObjcValue::Float(0.5f)}).ToDouble(), 2.5);
    // retainCount comes from NSObject, the superclass.
    EXPECT_EQ(Send(probe, "retainCount").ToInt32(), 1);
    // A class answers its root class's instance methods; classes are never freed.
    EXPECT_EQ(Send(cls, "retainCount").ToInt32(), -1);
    // Methods are added once: a second one for the selector is refused.
    EXPECT_FALSE(cls->AddInstanceMethod("sumOf:and:", [](id, SEL, Args) { return ObjcValue(); }));
    EXPECT_EQ(RegisterClass(QStringLiteral("TavraRuntimeProbe"), QString(), nullptr), nullptr);
}

TEST(ObjcRuntime, NilReceiverAnswersZeroAndRunsNothing) {
    // The selector takes three arguments and gets one. With a real receiver a wrong count raises,
    // but for nil the send returns before any such check.
    const ObjcValue v = Send(nullptr, "anything:at:all:", {ObjcValue::Int32(1)});
    EXPECT_TRUE(v.IsVoid());
    EXPECT_EQ(v.ToInt32(), 0);
    EXPECT_EQ(v.ToObject(), nullptr);
    struct Rect16 {
        float a, b, c, d;
    };
    const Rect16 r = v.ToStruct<Rect16>();
    EXPECT_EQ(r.a + r.b + r.c + r.d, 0.0f);
}

TEST(ObjcRuntime, BadSendsRaiseInvalidArgument) {
    ObjcClass* cls = testClass();
    // The lambdas below capture probe by reference and run later in the loop, so the pool must
    // outlive them all.
    ObjcAutoreleasePool pool;
    CFObject* probe = Send(cls, "make").ToObject();
    struct Case {
        const char* label;
        std::function<void()> send;
        const char* reasonPart;
    } cases[] = {
        {"unknown instance selector", [&] { Send(probe, "frobnicate"); }, "-[TavraRuntimeProbe frobnicate]: unrecognized selector sent to instance"},
        {"unknown class selector", [&] { Send(cls, "frobnicate"); }, "+[TavraRuntimeProbe frobnicate]: unrecognized selector sent to class"},
        {"too few arguments", [&] { Send(probe, "sumOf:and:", {ObjcValue::Int32(1)}); }, "1 arguments given, 2 expected"},
        // A double is not a float: nothing is widened or narrowed on the way.
        {"wrong kind", [&] { Send(probe, "sumOf:and:", {ObjcValue::Int32(1), ObjcValue::Double(2)}); }, "must be float, not double"},
    };
    for (const Case& c : cases) {
        const Thrown t = catchObjc(c.send);
        EXPECT_EQ(t.name, QStringLiteral("NSInvalidArgumentException")) << c.label;
        // Only part of the reason is compared. Its leading "-" or "+" shows whether the failed
        // lookup was for an instance or a class method.
        EXPECT_TRUE(t.reason.contains(QLatin1String(c.reasonPart))) << c.label << ": " << t.reason.toStdString();
    }
}

TEST(ObjcRuntime, AutoreleasePoolsReleaseWhatTheyHoldWhenTheyEnd) {
    auto* outer = new CFString(QStringLiteral("outer"));
    auto* inner = new CFString(QStringLiteral("inner"));
    outer->Retain();  // the test's own reference, to watch the count
    inner->Retain();
    {
        ObjcAutoreleasePool a;
        // Autoreleasing leaves the count alone: outer stands at 2, one reference for the test and
        // one for the pool to drop.
        objc_autorelease(outer);
        {
            ObjcAutoreleasePool b;
            // An autoreleased object joins the innermost open pool, so inner goes to b and a still
            // holds one object.
            objc_autorelease(inner);
            EXPECT_EQ(b.Count(), 1u);
            EXPECT_EQ(a.Count(), 1u);
        }
        // The end of b took inner from 2 to 1, while outer stays at 2 until a ends.
        EXPECT_EQ(inner->RetainCount(), 1u);
        EXPECT_EQ(outer->RetainCount(), 2u);
    }
    EXPECT_EQ(outer->RetainCount(), 1u);
    outer->Release();
    inner->Release();
}

TEST(ObjcRuntime, ThrownExceptionsKeepTheirObjectAlive) {
    CFObject* seen = nullptr;
    try {
        RaiseException(QStringLiteral("NSRangeException"), QStringLiteral("index 9 beyond bounds"));
    } catch (const ObjcThrown& t) {
        seen = t.Exception();
        ASSERT_NE(seen, nullptr);
        EXPECT_EQ(seen->RetainCount(), 1u);  // held by the thrown value only
        // Copying the thrown value retains its object, so each copy gives back a reference of its
        // own. The pointer in seen is borrowed and valid only while one of them lives.
        ObjcThrown copy(t);
        EXPECT_EQ(seen->RetainCount(), 2u);
        ObjcAutoreleasePool pool;
        auto* name = dynamic_cast<CFString*>(Send(seen, "name").ToObject());
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->Text(), QStringLiteral("NSRangeException"));
    }
}
