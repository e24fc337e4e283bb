/*
 * Gives the runtime its Foundation classes by binding selectors to small lambdas over the C++
 * objects. Register creates the root class and its subclasses, and one helper per class fills in
 * the methods. A message arrives with self, the selector and the arguments; the lambda checks the
 * receiver through nsSelf where it needs a concrete type, reads arguments through the Arg
 * functions and wraps its answer in an ObjcValue. New objects are autoreleased before they are
 * returned, while array elements and exception strings are handed out borrowed. Wrong receivers
 * and bad ranges end in RaiseException.
 */
#include "platform/objc/FoundationClasses.h"

#include <cmath>

#include "platform/CFTypes.h"
#include "platform/objc/NSAffineTransformObject.h"
#include "platform/objc/NSExceptionObject.h"
#include "platform/objc/ObjcClass.h"
#include "platform/objc/ObjcRuntime.h"
#include "platform/objc/ObjcSelector.h"

using namespace ObjcRuntime;

namespace {

const QString kFoundation = QStringLiteral("com.apple.Foundation");

// Foundation's range as messages carry it: location, then length (32 bits each).
struct RangeArg {
    int32_t location;
    int32_t length;
};
// getObjects:range: reads this struct from the message arguments, so it must stay two 32-bit
// fields without padding.
static_assert(sizeof(RangeArg) == 8);

QString selectorName(SEL cmd) { return QString::fromUtf8(sel_getName(cmd)); }

// A new string that the receiver of the answer does not own.
ObjcValue autoreleasedString(const QString& text) {
    auto* s = new CFString(text);
    return ObjcValue::Object(objc_autorelease(s));
}

// Digits follow the stored precision: a float 0.1 widened to double is about 0.1000000015, and
// seven digits bring it back to 0.1, where sixteen would show the noise.
QString numberDescription(const CFNumber* n) {
    switch (n->StoredKind()) {
    case CFNumber::Float: return QString::number(n->DoubleValue(), 'g', 7);
    case CFNumber::Double: return QString::number(n->DoubleValue(), 'g', 16);
    default: return QString::number(n->IntValue());
    }
}

// Declared early because arrayDescription and describe call each other for nested arrays.
QString describe(id object);

// Puts one element on a line, with a comma after all but the last: the numbers 1 and 2 give four
// lines, "(", "1,", "2" and ")", the middle two indented by four spaces. An empty array gives just
// the two parentheses on two lines.
QString arrayDescription(const CFArray* array) {
    QString text = QStringLiteral("(\n");
    for (CFIndex i = 0; i < array->Count(); ++i) {
        text += QStringLiteral("    ") + describe(array->At(i));
        text += i + 1 < array->Count() ? QStringLiteral(",\n") : QStringLiteral("\n");
    }
    return text + QLatin1Char(')');
}

// The text "description" answers for an object.
QString describe(id object) {
    if (!object) return QStringLiteral("(null)");
    if (auto* s = dynamic_cast<CFString*>(object)) return s->Text();
    if (auto* n = dynamic_cast<CFNumber*>(object)) return numberDescription(n);
    if (auto* b = dynamic_cast<CFBoolean*>(object)) return b->Value() ? QStringLiteral("1") : QStringLiteral("0");
    if (auto* a = dynamic_cast<CFArray*>(object)) return arrayDescription(a);
    if (auto* u = dynamic_cast<CFURL*>(object)) return u->Text();
    if (auto* e = dynamic_cast<NSExceptionObject*>(object)) return e->Reason()->Text();
    // Other kinds show their class name, or the C++ type name when there is no class, with the
    // address in hexadecimal.
    ObjcClass* cls = object_getClass(object);
    return QStringLiteral("<%1: 0x%2>")
        .arg(cls ? cls->Name() : QString::fromLatin1(object->TypeName()))
        .arg(quintptr(object), 0, 16);
}

// Casts the receiver to the C++ type a method needs. A nil or foreign receiver fails the cast and
// raises; callers use the result without a null test, so they depend on that raise leaving the
// method.
template <class T>
T* nsSelf(id self, SEL cmd) {
    auto* object = dynamic_cast<T*>(self);
    if (!object) {
        RaiseException(QStringLiteral("NSInvalidArgumentException"),
                       selectorName(cmd) + QStringLiteral(" sent to an object of another kind"));
    }
    return object;
}

// The other classes reach these methods through the superclass walk in ObjcClass. They add no
// description of their own, so describe has to tell the kinds apart by C++ type.
void registerNSObject(ObjcClass* cls) {
    cls->AddInstanceMethod("retain", [](id self, SEL, Args) {
        self->Retain();
        return ObjcValue::Object(self);
    });
    cls->AddInstanceMethod("release", [](id self, SEL, Args) {
        // This may drop the last reference, so self is not touched afterwards.
        self->Release();
        return ObjcValue();
    });
    cls->AddInstanceMethod("autorelease", [](id self, SEL, Args) { return ObjcValue::Object(objc_autorelease(self)); });
    // The platform's count is unsigned 32 bits; the all-ones count of immortal objects included.
    cls->AddInstanceMethod("retainCount",
                           [](id self, SEL, Args) { return ObjcValue::Int32(int32_t(self->RetainCount())); });
    cls->AddInstanceMethod("description", [](id self, SEL, Args) { return autoreleasedString(describe(self)); });
}

// Both strings belong to the exception and are returned without a retain; a receiver that needs
// one for longer than the exception lives must retain it.
void registerNSException(ObjcClass* cls) {
    cls->AddInstanceMethod("name", [](id self, SEL cmd, Args) {
        return ObjcValue::Object(nsSelf<NSExceptionObject>(self, cmd)->Name());
    });
    cls->AddInstanceMethod("reason", [](id self, SEL cmd, Args) {
        return ObjcValue::Object(nsSelf<NSExceptionObject>(self, cmd)->Reason());
    });
}

void registerNSString(ObjcClass* cls) {
    cls->AddClassMethod("stringWithString:", [](id, SEL cmd, Args args) {
        // The cast gives null for nil and for an object that is no string, so both raise.
        auto* text = dynamic_cast<CFString*>(ArgObject(cmd, args, 0));
        if (!text) {
            RaiseException(QStringLiteral("NSInvalidArgumentException"),
                           QStringLiteral("*** +[NSString stringWithString:]: nil argument"));
        }
        return autoreleasedString(text->Text());
    });
    // Counts UTF-16 units, as QString stores them: a character outside the basic plane counts as
    // two.
    cls->AddInstanceMethod("length", [](id self, SEL cmd, Args) {
        return ObjcValue::Int32(int32_t(nsSelf<CFString>(self, cmd)->Text().size()));
    });
    cls->AddInstanceMethod("substringFromIndex:", [](id self, SEL cmd, Args args) {
        const QString& text = nsSelf<CFString>(self, cmd)->Text();
        // A negative index turns into a huge unsigned one and fails the check below. An index
        // equal to the length passes and gives an empty string: for "abc", 3 answers "" and 4
        // raises.
        const uint32_t from = uint32_t(ArgInt32(cmd, args, 0));
        if (from > uint32_t(text.size())) {
            RaiseException(QStringLiteral("NSRangeException"),
                           QStringLiteral("*** -[NSString substringFromIndex:]: Index %1 out of bounds; string length %2")
                               .arg(from)
                               .arg(text.size()));
        }
        return autoreleasedString(text.mid(qsizetype(from)));
    });
}

void registerNSNumber(ObjcClass* cls) {
    // Passes the new number's reference to the autorelease. The lambdas below capture it by copy
    // because they outlive this call.
    auto make = [](CFNumber* n) { return ObjcValue::Object(objc_autorelease(n)); };
    cls->AddClassMethod("numberWithFloat:",
                        [make](id, SEL cmd, Args args) { return make(new CFNumber(ArgFloat(cmd, args, 0))); });
    // "long" is 32 bits wide on the platform the program was written for.
    cls->AddClassMethod("numberWithLong:",
                        [make](id, SEL cmd, Args args) { return make(new CFNumber(ArgInt32(cmd, args, 0))); });
    cls->AddClassMethod("numberWithDouble:",
                        [make](id, SEL cmd, Args args) { return make(new CFNumber(ArgDouble(cmd, args, 0))); });
    cls->AddInstanceMethod("floatValue", [](id self, SEL cmd, Args) {
        float v = 0;
        // Booleans are a separate C++ class that the CFNumber check would reject, so the three
        // value methods answer them first.
        if (auto* b = dynamic_cast<CFBoolean*>(self)) return ObjcValue::Float(b->Value() ? 1.0f : 0.0f);
        nsSelf<CFNumber>(self, cmd)->GetValue(kCFNumberFloat32Type, &v);
        return ObjcValue::Float(v);
    });
    cls->AddInstanceMethod("doubleValue", [](id self, SEL cmd, Args) {
        double v = 0;
        if (auto* b = dynamic_cast<CFBoolean*>(self)) return ObjcValue::Double(b->Value() ? 1.0 : 0.0);
        nsSelf<CFNumber>(self, cmd)->GetValue(kCFNumberFloat64Type, &v);
        return ObjcValue::Double(v);
    });
    cls->AddInstanceMethod("longValue", [](id self, SEL cmd, Args) {
        int32_t v = 0;
        if (auto* b = dynamic_cast<CFBoolean*>(self)) return ObjcValue::Int32(b->Value() ? 1 : 0);
        nsSelf<CFNumber>(self, cmd)->GetValue(kCFNumberSInt32Type, &v);
        return ObjcValue::Int32(v);
    });
}

void registerNSArray(ObjcClass* cls) {
    cls->AddClassMethod("array", [](id, SEL, Args) { return ObjcValue::Object(objc_autorelease(new CFArray)); });
    cls->AddInstanceMethod("count", [](id self, SEL cmd, Args) {
        return ObjcValue::Int32(int32_t(nsSelf<CFArray>(self, cmd)->Count()));
    });
    cls->AddInstanceMethod("objectAtIndex:", [](id self, SEL cmd, Args args) {
        auto* array = nsSelf<CFArray>(self, cmd);
        // The index is unsigned on the platform: -1 arrives as the largest index.
        const uint32_t index = uint32_t(ArgInt32(cmd, args, 0));
        if (CFIndex(index) >= array->Count()) {
            RaiseException(QStringLiteral("NSRangeException"),
                           QStringLiteral("*** -[NSArray objectAtIndex:]: index %1 beyond bounds [0 .. %2]")
                               .arg(index)
                               .arg(array->Count() - 1));
        }
        // The element is borrowed from the array without a retain, so a receiver that keeps it for
        // longer must retain it.
        return ObjcValue::Object(array->At(CFIndex(index)));
    });
    // Fills the caller's buffer (room for length pointers) with the borrowed elements.
    cls->AddInstanceMethod("getObjects:range:", [](id self, SEL cmd, Args args) {
        auto* array = nsSelf<CFArray>(self, cmd);
        auto** buffer = static_cast<CFObject**>(ArgPointer(cmd, args, 0));
        const RangeArg range = ArgStruct<RangeArg>(cmd, args, 1);
        // Both parts are read as unsigned and widened to 64 bits so that their sum cannot wrap:
        // location 4294967295 with length 2 would be 1 in 32 bits and could pass the bounds test.
        const uint64_t location = uint32_t(range.location);
        const uint64_t length = uint32_t(range.length);
        // An empty range at the very end passes: location 3 with length 0 in an array of three.
        if (location + length > uint64_t(array->Count())) {
            RaiseException(QStringLiteral("NSRangeException"),
                           QStringLiteral("*** -[NSArray getObjects:range:]: range {%1, %2} extends beyond bounds [0 .. %3]")
                               .arg(location)
                               .arg(length)
                               .arg(array->Count() - 1));
        }
        // A null buffer is accepted for an empty range, which writes nothing.
        if (length > 0 && !buffer) {
            RaiseException(QStringLiteral("NSInvalidArgumentException"),
                           QStringLiteral("*** -[NSArray getObjects:range:]: pointer to objects array is NULL"));
        }
        for (uint64_t i = 0; i < length; ++i) buffer[i] = array->At(CFIndex(location + i));
        return ObjcValue();
    });
}

void registerNSURL(ObjcClass* cls) {
    // A text that is no valid absolute URL answers nil, as Foundation does.
    cls->AddClassMethod("URLWithString:", [](id, SEL cmd, Args args) {
        // An argument that is nil or no string answers nil here, where stringWithString: raises.
        auto* text = dynamic_cast<CFString*>(ArgObject(cmd, args, 0));
        return ObjcValue::Object(text ? objc_autorelease(CFURLCreateWithString(text)) : nullptr);
    });
    cls->AddInstanceMethod("absoluteString", [](id self, SEL cmd, Args) {
        return autoreleasedString(nsSelf<CFURL>(self, cmd)->Text());
    });
    cls->AddInstanceMethod("path", [](id self, SEL cmd, Args) {
        return autoreleasedString(nsSelf<CFURL>(self, cmd)->LocalFilePath());
    });
}

// The changing methods alter the receiver in place and answer an empty value. The object locks per
// operation, so two messages in a row are not one atomic step.
void registerNSAffineTransform(ObjcClass* cls) {
    cls->AddClassMethod("transform",
                        [](id, SEL, Args) { return ObjcValue::Object(objc_autorelease(new NSAffineTransformObject)); });
    cls->AddInstanceMethod("translateXBy:yBy:", [](id self, SEL cmd, Args args) {
        nsSelf<NSAffineTransformObject>(self, cmd)->TranslateBy(ArgFloat(cmd, args, 0), ArgFloat(cmd, args, 1));
        return ObjcValue();
    });
    cls->AddInstanceMethod("rotateByDegrees:", [](id self, SEL cmd, Args args) {
        const double degrees = ArgFloat(cmd, args, 0);
        nsSelf<NSAffineTransformObject>(self, cmd)->RotateByRadians(degrees * M_PI / 180.0);
        return ObjcValue();
    });
    cls->AddInstanceMethod("rotateByRadians:", [](id self, SEL cmd, Args args) {
        nsSelf<NSAffineTransformObject>(self, cmd)->RotateByRadians(ArgFloat(cmd, args, 0));
        return ObjcValue();
    });
    cls->AddInstanceMethod("scaleBy:", [](id self, SEL cmd, Args args) {
        const float s = ArgFloat(cmd, args, 0);
        nsSelf<NSAffineTransformObject>(self, cmd)->ScaleBy(s, s);
        return ObjcValue();
    });
    cls->AddInstanceMethod("scaleXBy:yBy:", [](id self, SEL cmd, Args args) {
        nsSelf<NSAffineTransformObject>(self, cmd)->ScaleBy(ArgFloat(cmd, args, 0), ArgFloat(cmd, args, 1));
        return ObjcValue();
    });
    cls->AddInstanceMethod("transformStruct", [](id self, SEL cmd, Args) {
        // Matrix() answers a copy, so changes to it reach the transform only when sent back with
        // setTransformStruct:.
        return ObjcValue::Struct(nsSelf<NSAffineTransformObject>(self, cmd)->Matrix());
    });
    cls->AddInstanceMethod("setTransformStruct:", [](id self, SEL cmd, Args args) {
        nsSelf<NSAffineTransformObject>(self, cmd)->SetMatrix(ArgStruct<NSAffineTransformStruct>(cmd, args, 0));
        return ObjcValue();
    });
}

}  // namespace

namespace FoundationClasses {

// NSObject comes first because its pointer is the superclass of all the others. The names must
// match those that the NSExceptionObject and NSAffineTransformObject constructors look up with
// objc_getClass.
void Register() {
    ObjcClass* root = RegisterClass(QStringLiteral("NSObject"), kFoundation, nullptr);
    registerNSObject(root);
    registerNSException(RegisterClass(QStringLiteral("NSException"), kFoundation, root));
    registerNSString(RegisterClass(QStringLiteral("NSString"), kFoundation, root));
    registerNSNumber(RegisterClass(QStringLiteral("NSNumber"), kFoundation, root));
    registerNSArray(RegisterClass(QStringLiteral("NSArray"), kFoundation, root));
    registerNSURL(RegisterClass(QStringLiteral("NSURL"), kFoundation, root));
    registerNSAffineTransform(RegisterClass(QStringLiteral("NSAffineTransform"), kFoundation, root));
}

}  // namespace FoundationClasses
