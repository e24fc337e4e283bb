// The Objective-C bridge: wrappers and their references, class lookup, the message frame,
// bundle constants and the ZuCocoaUtil conversions.
#include <gtest/gtest.h>

#include "framework/Exceptions.h"
#include "platform/CFTypes.h"
#include "platform/cocoa/CocoaClass.h"
#include "platform/cocoa/CocoaLibMod.h"
#include "platform/cocoa/NSArray.h"
#include "platform/cocoa/NSObject.h"
#include "platform/cocoa/NSString.h"
#include "platform/cocoa/ZuCocoaUtil.h"
#include "platform/objc/NSExceptionObject.h"
#include "platform/objc/ObjcClass.h"
#include "platform/objc/ObjcRuntime.h"

using CocoaLibMod::NSObject;

namespace {

// A string the test owns; released at the end of the scope.
struct OwnedString {
    CFString* s;
    explicit OwnedString(const QString& text) : s(new CFString(text)) {}
    ~OwnedString() { s->Release(); }
    uint32_t Count() const { return s->RetainCount(); }
};

}  // namespace

TEST(ObjcBridge, OwnBorrowAndAdoptKeepTheCountsTheyPromise) {
    OwnedString str(QStringLiteral("x"));
    {
        auto owning = std::make_shared<NSObject>(str.s, true);
        EXPECT_EQ(str.Count(), 2u);
        EXPECT_EQ(owning->retainCount(), 2);
        auto borrowing = std::make_shared<NSObject>(str.s, false);
        EXPECT_EQ(str.Count(), 2u);
        borrowing.reset();
        EXPECT_EQ(str.Count(), 2u);  // a borrower never releases
        // retain and release in between do not change what the wrapper gives back at the end.
        owning->retain();
        EXPECT_EQ(str.Count(), 3u);
        owning->release();
        EXPECT_EQ(str.Count(), 2u);
    }
    EXPECT_EQ(str.Count(), 1u);

    // Adoption: an object the caller owns (its Create/Copy reference) handed to a wrapper.
    auto* adopted = new CFString(QStringLiteral("copied"));
    adopted->Retain();  // the test's watch reference
    {
        auto wrapper = std::make_shared<NSObject>(adopted, true);
        wrapper->release();
        EXPECT_EQ(adopted->RetainCount(), 2u);  // as before wrapping: the copy's and the test's
    }
    EXPECT_EQ(adopted->RetainCount(), 1u);  // the copy's reference went with the wrapper
    adopted->Release();
}

TEST(ObjcBridge, NilReferenceWrappersAndImmortalCounts) {
    auto empty = std::make_shared<NSObject>(nullptr, true);
    EXPECT_EQ(empty->Ref(), nullptr);
    empty->retain();
    empty->release();
    EXPECT_EQ(empty->retainCount(), 0);
    // Messages to a wrapper whose object is nil answer 0 and do nothing.
    auto emptyArray = std::make_shared<CocoaLibMod::NSArray>(nullptr, false);
    EXPECT_EQ(emptyArray->count(), 0);
    EXPECT_EQ(emptyArray->objectAtIndex(3), nullptr);
    EXPECT_EQ(emptyArray->description(), QString());

    // Objects that are never freed report all 32 bits set, read as -1.
    auto constant = std::make_shared<NSObject>(kCFBooleanTrue(), true);
    EXPECT_EQ(constant->retainCount(), -1);
}

TEST(ObjcBridge, CocoaClassLooksUpOnlyUntilFound) {
    using CocoaLibMod::NSClassFromStringCallCount;
    CocoaLibMod::CocoaClass nameless(QString(), QStringLiteral("com.apple.Foundation"));
    const int64_t before = NSClassFromStringCallCount();
    EXPECT_EQ(nameless.Ref(), nullptr);
    EXPECT_EQ(nameless.Ref(), nullptr);
    EXPECT_EQ(NSClassFromStringCallCount(), before);  // an empty name never looks up

    // A class whose bundle is loaded later: nil until then, found afterwards, then kept.
    CocoaLibMod::CocoaClass late(QStringLiteral("TavraLoadedLater"), QStringLiteral("com.korvane.late"));
    EXPECT_EQ(late.Ref(), nullptr);
    EXPECT_EQ(late.Ref(), nullptr);
    EXPECT_EQ(NSClassFromStringCallCount(), before + 2);
    ObjcClass* cls = ObjcRuntime::RegisterClass(QStringLiteral("TavraLoadedLater"), QStringLiteral("com.korvane.late"),
                                                ObjcRuntime::objc_getClass(QStringLiteral("NSObject")));
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(late.Ref(), cls);
    EXPECT_EQ(late.Ref(), cls);
    EXPECT_EQ(NSClassFromStringCallCount(), before + 3);
}

TEST(ObjcBridge, CocoaConstReadsAddressOrValue) {
    CocoaLibMod::CocoaClass ci(QStringLiteral("CIFilter"), QStringLiteral("com.apple.QuartzCore"));
    void* address = ci.CocoaConst(QStringLiteral("kCICategoryBlur"));
    void* value = ci.CocoaConst(QStringLiteral("*kCICategoryBlur"));
    ASSERT_NE(address, nullptr);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(*static_cast<void**>(address), value);
    auto* text = dynamic_cast<CFString*>(static_cast<CFObject*>(value));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->Text(), QStringLiteral("CICategoryBlur"));
    EXPECT_EQ(ci.CocoaConst(QStringLiteral("*kCINoSuchConstant")), nullptr);
    CocoaLibMod::CocoaClass nowhere(QStringLiteral("X"), QStringLiteral("com.korvane.nobundle"));
    EXPECT_EQ(nowhere.CocoaConst(QStringLiteral("*kAnything")), nullptr);
}

TEST(ObjcBridge, NSStringToStringKeepsEveryCharacter) {
    EXPECT_EQ(ZuCocoaUtil::NSStringToString(nullptr), QString());
    for (const QString& text : {QStringLiteral("プレビュー"), QString(), QStringLiteral("a\u0000b"),
                                QStringLiteral("\U0001F600 emoji")}) {
        OwnedString s(text);
        EXPECT_EQ(ZuCocoaUtil::NSStringToString(s.s), text);
        EXPECT_EQ(s.Count(), 1u);
    }
    // Through a wrapper made by a class message.
    auto wrapped = CocoaLibMod::NSString::stringWithString(QStringLiteral("プレビュー"));
    ASSERT_NE(wrapped, nullptr);
    EXPECT_EQ(ZuCocoaUtil::NSStringToString(wrapped->Ref()), QStringLiteral("プレビュー"));
    EXPECT_EQ(wrapped->retainCount(), 1);
}

TEST(ObjcBridge, NSArrayToArrayGivesBorrowedElementsInOrder) {
    EXPECT_TRUE(ZuCocoaUtil::NSArrayToArray(nullptr).empty());
    auto* empty = new CFArray;
    EXPECT_TRUE(ZuCocoaUtil::NSArrayToArray(empty).empty());
    empty->Release();

    OwnedString a(QStringLiteral("a")), b(QStringLiteral("b")), c(QStringLiteral("c"));
    auto* array = new CFArray;
    for (CFString* s : {a.s, b.s, c.s}) array->Append(s);
    const std::vector<CFObject*> elements = ZuCocoaUtil::NSArrayToArray(array);
    ASSERT_EQ(elements.size(), 3u);
    EXPECT_EQ(elements[0], a.s);
    EXPECT_EQ(elements[1], b.s);
    EXPECT_EQ(elements[2], c.s);
    for (const OwnedString* s : {&a, &b, &c}) EXPECT_EQ(s->Count(), 2u);  // the caller's and the array's
    array->Release();
}

TEST(ObjcBridge, NSMakeRangeKeepsLocationThenLength) {
    const CocoaLibMod::NSRange r = CocoaLibMod::NSMakeRange(0, 5);
    EXPECT_EQ(r.location, 0);
    EXPECT_EQ(r.length, 5);
    const CocoaLibMod::NSRange s = CocoaLibMod::NSMakeRange(7, -1);
    EXPECT_EQ(s.location, 7);
    EXPECT_EQ(s.length, -1);
}

TEST(ObjcBridge, UnrecognisedSelectorBecomesObjCExceptionWithItsHandle) {
    OwnedString s(QStringLiteral("text"));
    auto wrapper = std::make_shared<CocoaLibMod::NSArray>(s.s, false);  // a string posing as an array
    try {
        wrapper->objectAtIndex(0);
        FAIL() << "no exception";
    } catch (const ObjCException& e) {
        auto* handle = dynamic_cast<NSExceptionObject*>(static_cast<CFObject*>(e.Handle()));
        ASSERT_NE(handle, nullptr);
        EXPECT_EQ(handle->Name()->Text(), QStringLiteral("NSInvalidArgumentException"));
        EXPECT_TRUE(handle->Reason()->Text().contains(QStringLiteral("-[NSString objectAtIndex:]")));
        EXPECT_EQ(ZuCocoaUtil::NSStringToString(handle->Reason()), handle->Reason()->Text());
        EXPECT_EQ(e.TypeName(), QStringLiteral("ObjCException"));
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("NSInvalidArgumentException: ")));
        // The exception keeps its object alive for as long as it is held.
        const ObjCException copy = e;
        EXPECT_EQ(copy.Handle(), e.Handle());
    }
    EXPECT_EQ(s.Count(), 1u);
}
