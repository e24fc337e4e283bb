/*
 * Makes the engine's Core Image objects reachable from Objective-C code by registering their
 * classes, methods and category constants with the runtime. The methods are small lambdas that
 * read their arguments through the Arg helpers, check the receiver with ciSelf, call the C++
 * object and wrap its answer in an ObjcValue. New objects are handed out autoreleased, except
 * where a method leaves ownership to the caller. Register has to run before images or vectors are
 * made, because their constructors look up their class by name.
 */
#include "platform/coreimage/CoreImageClasses.h"

#include <array>
#include <new>

#include "platform/CFTypes.h"
#include "platform/CGGeometry.h"
#include "platform/CGImage.h"
#include "platform/coreimage/CIAffineTransformFilter.h"
#include "platform/coreimage/CIColorObject.h"
#include "platform/coreimage/CIContextObject.h"
#include "platform/coreimage/CIFilterObject.h"
#include "platform/coreimage/CIFilterRegistry.h"
#include "platform/coreimage/CIImageObject.h"
#include "platform/coreimage/CIMotionBlurFilter.h"
#include "platform/coreimage/CISourceNode.h"
#include "platform/coreimage/CIVectorObject.h"
#include "platform/objc/ObjcClass.h"
#include "platform/objc/ObjcRuntime.h"

using namespace ObjcRuntime;

namespace {

const QString kQuartzCore = QStringLiteral("com.apple.QuartzCore");

// Core Image's category constants: each symbol holds a string whose text is the name without
// the "k" ("kCICategoryBlur" holds "CICategoryBlur").
constexpr std::array kCategoryNames = {
    "kCICategoryDistortionEffect", "kCICategoryGeometryAdjustment", "kCICategoryCompositeOperation",
    "kCICategoryHalftoneEffect",   "kCICategoryColorAdjustment",    "kCICategoryColorEffect",
    "kCICategoryTransition",       "kCICategoryTileEffect",         "kCICategoryGenerator",
    "kCICategoryReduction",        "kCICategoryGradient",           "kCICategoryStylize",
    "kCICategorySharpen",          "kCICategoryBlur",               "kCICategoryVideo",
    "kCICategoryStillImage",       "kCICategoryInterlaced",         "kCICategoryNonSquarePixels",
    "kCICategoryHighDynamicRange", "kCICategoryBuiltIn",            "kCICategoryFilterGenerator",
};
// Stored as CFObject* so that a symbol's value reads back as an object pointer exactly.
std::array<CFObject*, kCategoryNames.size()> g_categoryValues{};

// Makes one string per category and publishes it under its symbol. The strings are marked immortal
// because the constants are shared by all callers and have no single owner who could release them.
void registerCategoryConstants() {
    for (size_t i = 0; i < kCategoryNames.size(); ++i) {
        const QString symbol = QString::fromLatin1(kCategoryNames[i]);
        CFObject* value = new CFString(symbol.mid(1));
        value->MakeImmortal();
        g_categoryValues[i] = value;
        // The runtime gets the address of the slot, not of the string, because code using such a
        // constant loads the object pointer from the symbol's address. The slots must therefore
        // keep their place for the whole run, which the static array ensures.
        RegisterDataSymbol(kQuartzCore, symbol, &g_categoryValues[i]);
    }
}

// Turns the untyped receiver into the C++ type a method needs. The dynamic_cast gives null both
// for nil and for an object of another class, and either raises an exception naming the selector.
// Callers use the result without a check, so they rely on RaiseException not returning; the same
// goes for objectArg.
template <class T>
T* ciSelf(id self, SEL cmd) {
    auto* object = dynamic_cast<T*>(self);
    if (!object) {
        RaiseException(QStringLiteral("NSInvalidArgumentException"),
                       QString::fromUtf8(sel_getName(cmd)) + QStringLiteral(" sent to an object of another kind"));
    }
    return object;
}

// A required object argument of the given kind; nil or another kind raises.
template <class T>
T* objectArg(SEL cmd, Args args, size_t index) {
    auto* object = dynamic_cast<T*>(ArgObject(cmd, args, index));
    if (!object) {
        RaiseException(QStringLiteral("NSInvalidArgumentException"),
                       QStringLiteral("%1: argument %2 is nil or of another kind")
                           .arg(QString::fromUtf8(sel_getName(cmd)))
                           .arg(index));
    }
    return object;
}

// Gives the creator's reference to the autorelease pool, so pass only an object whose reference is
// ours, such as one just made with new. A borrowed object passed here would lose a reference that
// belongs to someone else.
ObjcValue autoreleased(CFObject* object) { return ObjcValue::Object(objc_autorelease(object)); }

void registerCIColor(ObjcClass* cls) {
    // Argument indexes start at 0 with the method's own first argument; receiver and selector are
    // not counted. This form has no alpha argument, so the colour is made opaque.
    cls->AddClassMethod("colorWithRed:green:blue:", [](id, SEL cmd, Args a) {
        return autoreleased(new CIColorObject(ArgFloat(cmd, a, 0), ArgFloat(cmd, a, 1), ArgFloat(cmd, a, 2), 1.0f));
    });
    cls->AddClassMethod("colorWithRed:green:blue:alpha:", [](id, SEL cmd, Args a) {
        return autoreleased(
            new CIColorObject(ArgFloat(cmd, a, 0), ArgFloat(cmd, a, 1), ArgFloat(cmd, a, 2), ArgFloat(cmd, a, 3)));
    });
    cls->AddInstanceMethod("red", [](id s, SEL c, Args) { return ObjcValue::Float(ciSelf<CIColorObject>(s, c)->Red()); });
    cls->AddInstanceMethod("green",
                           [](id s, SEL c, Args) { return ObjcValue::Float(ciSelf<CIColorObject>(s, c)->Green()); });
    cls->AddInstanceMethod("blue", [](id s, SEL c, Args) { return ObjcValue::Float(ciSelf<CIColorObject>(s, c)->Blue()); });
    cls->AddInstanceMethod("alpha",
                           [](id s, SEL c, Args) { return ObjcValue::Float(ciSelf<CIColorObject>(s, c)->Alpha()); });
}

void registerCIVector(ObjcClass* cls) {
    cls->AddClassMethod("vectorWithX:", [](id, SEL cmd, Args a) {
        return autoreleased(new CIVectorObject({ArgFloat(cmd, a, 0)}));
    });
    cls->AddClassMethod("vectorWithX:Y:", [](id, SEL cmd, Args a) {
        return autoreleased(new CIVectorObject({ArgFloat(cmd, a, 0), ArgFloat(cmd, a, 1)}));
    });
    cls->AddClassMethod("vectorWithX:Y:Z:W:", [](id, SEL cmd, Args a) {
        return autoreleased(
            new CIVectorObject({ArgFloat(cmd, a, 0), ArgFloat(cmd, a, 1), ArgFloat(cmd, a, 2), ArgFloat(cmd, a, 3)}));
    });
    cls->AddInstanceMethod("count",
                           [](id s, SEL c, Args) { return ObjcValue::Int32(ciSelf<CIVectorObject>(s, c)->Count()); });
    cls->AddInstanceMethod("valueAtIndex:", [](id s, SEL c, Args a) {
        return ObjcValue::Float(ciSelf<CIVectorObject>(s, c)->ValueAt(ArgInt32(c, a, 0)));
    });
    // X, Y, Z and W share one lambda that differs only in the captured index. The index is
    // captured by value because the method is called long after the loop has ended. A vector made
    // with vectorWithX: answers 0 for the other three.
    const char* axes[] = {"X", "Y", "Z", "W"};
    for (int i = 0; i < 4; ++i) {
        cls->AddInstanceMethod(axes[i], [i](id s, SEL c, Args) {
            return ObjcValue::Float(ciSelf<CIVectorObject>(s, c)->ValueAt(i));
        });
    }
}

// Builds an autoreleased array of new strings in the order of the list; an empty list gives an
// empty array, not nil.
ObjcValue stringArray(const QStringList& texts) {
    auto* array = new CFArray;
    for (const QString& text : texts) {
        auto* s = new CFString(text);
        array->Append(s);
        // The array holds its own reference after Append, so the creator's is dropped here. The
        // string then goes when the array and any other holders let go of it; without this line
        // each one would leak.
        s->Release();
    }
    return autoreleased(array);
}

void registerCIFilter(ObjcClass* cls) {
    cls->AddClassMethod("filterWithName:", [](id, SEL cmd, Args a) {
        auto* name = dynamic_cast<CFString*>(ArgObject(cmd, a, 0));
        // An unknown name, nil or an argument that is not a string answers nil rather than
        // raising, so callers can test whether a filter exists.
        const CIFilterDefinition* definition = name ? CIFilterRegistry::Find(name->Text()) : nullptr;
        return definition ? autoreleased(new CIFilterObject(*definition)) : ObjcValue::Object(nullptr);
    });
    cls->AddClassMethod("filterNamesInCategory:", [](id, SEL cmd, Args a) {
        auto* category = dynamic_cast<CFString*>(ArgObject(cmd, a, 0));
        // Nil or an object that is not a string becomes an empty category, for which the registry
        // lists every filter.
        return stringArray(CIFilterRegistry::NamesInCategory(category ? category->Text() : QString()));
    });
    cls->AddInstanceMethod("setDefaults", [](id s, SEL c, Args) {
        ciSelf<CIFilterObject>(s, c)->SetDefaults();
        return ObjcValue();
    });
    cls->AddInstanceMethod("setValue:forKey:", [](id s, SEL c, Args a) {
        CIFilterObject* filter = ciSelf<CIFilterObject>(s, c);
        // The value may be nil, which clears the key, but the key itself must be a string. Both
        // arguments are worked out before SetValue is entered, so a bad key raises while the
        // filter is still unchanged.
        filter->SetValue(ArgObject(c, a, 0), objectArg<CFString>(c, a, 1)->Text());
        return ObjcValue();
    });
    cls->AddInstanceMethod("valueForKey:", [](id s, SEL c, Args a) {
        CIFilterObject* filter = ciSelf<CIFilterObject>(s, c);
        // The filter keeps the reference to what it returns, so the object is passed on without
        // autorelease. For "outputImage" this call can build the output recipe, but no pixels are
        // rendered until a context draws it.
        return ObjcValue::Object(filter->Value(objectArg<CFString>(c, a, 0)->Text()));
    });
    cls->AddInstanceMethod("name", [](id s, SEL c, Args) {
        return autoreleased(new CFString(ciSelf<CIFilterObject>(s, c)->Definition().name));
    });
    cls->AddInstanceMethod("inputKeys",
                           [](id s, SEL c, Args) { return stringArray(ciSelf<CIFilterObject>(s, c)->InputKeys()); });
    // The answer is the same for every filter, so the receiver is not looked at.
    cls->AddInstanceMethod("outputKeys",
                           [](id, SEL, Args) { return stringArray({QStringLiteral("outputImage")}); });
}

void registerCIImage(ObjcClass* cls) {
    // A nil or foreign argument answers nil, as Core Image does for a missing image.
    cls->AddClassMethod("imageWithCGImage:", [](id, SEL cmd, Args a) {
        auto* image = dynamic_cast<CGImage*>(ArgObject(cmd, a, 0));
        if (!image || image->Image().isNull()) return ObjcValue::Object(nullptr);
        // The source node is placed at its default origin, so a 640 x 480 picture has the extent
        // (0, 0, 640, 480). No pixels are rendered here.
        return autoreleased(new CIImageObject(std::make_shared<CISourceNode>(image->Image())));
    });
    cls->AddInstanceMethod("extent", [](id s, SEL c, Args) {
        return ObjcValue::Struct(ciSelf<CIImageObject>(s, c)->Extent().ToCGRect());
    });
}

void registerCIContext(ObjcClass* cls) {
    cls->AddClassMethod("contextWithCGContext:options:", [](id, SEL cmd, Args a) {
        // The context is taken as a plain pointer and handed on as it is; only null is caught, and
        // it answers nil.
        void* context = ArgPointer(cmd, a, 0);
        ArgObject(cmd, a, 1);  // options: none are known; checked for its kind only
        return context ? autoreleased(new CIContextObject(context)) : ObjcValue::Object(nullptr);
    });
    cls->AddInstanceMethod("drawImage:atPoint:fromRect:", [](id s, SEL c, Args a) {
        CIContextObject* context = ciSelf<CIContextObject>(s, c);
        const CIImageObject* image = objectArg<CIImageObject>(c, a, 0);
        const auto at = ArgStruct<OSLib::CGPoint>(c, a, 1);
        const auto from = ArgStruct<OSLib::CGRect>(c, a, 2);
        // The method has no return value to report a failure with, so a false from DrawImage
        // becomes an exception that carries the requested size.
        if (!context->DrawImage(*image, at, from)) {
            RaiseException(QStringLiteral("CIRenderFailedException"),
                           QStringLiteral("[CIContext drawImage:atPoint:fromRect:] cannot render %1 x %2 pixels")
                               .arg(double(from.width))
                               .arg(double(from.height)));
        }
        return ObjcValue();
    });
    // The new image is the caller's to release (the platform's Create rule): not autoreleased.
    cls->AddInstanceMethod("createCGImage:fromRect:", [](id s, SEL c, Args a) {
        CIContextObject* context = ciSelf<CIContextObject>(s, c);
        const CIImageObject* image = objectArg<CIImageObject>(c, a, 0);
        return ObjcValue::Object(context->CreateCGImage(*image, ArgStruct<OSLib::CGRect>(c, a, 1)));
    });
    // Accepted so that callers can send it, but it does nothing beyond checking the receiver;
    // reclaimResources works the same way.
    cls->AddInstanceMethod("clearCaches", [](id s, SEL c, Args) {
        ciSelf<CIContextObject>(s, c);
        return ObjcValue();
    });
    cls->AddInstanceMethod("reclaimResources", [](id s, SEL c, Args) {
        ciSelf<CIContextObject>(s, c);
        return ObjcValue();
    });
}

}  // namespace

namespace CoreImageClasses {

// Needs NSObject to be registered already, since it is looked up first and becomes the direct
// superclass of all five classes. The built-in filters go into the registry last. The registry
// refuses a name it already has and the result is ignored here, so a second definition with the
// same name is dropped without notice.
void Register() {
    ObjcClass* root = objc_getClass(QStringLiteral("NSObject"));
    registerCIColor(RegisterClass(QStringLiteral("CIColor"), kQuartzCore, root));
    registerCIVector(RegisterClass(QStringLiteral("CIVector"), kQuartzCore, root));
    registerCIFilter(RegisterClass(QStringLiteral("CIFilter"), kQuartzCore, root));
    registerCIImage(RegisterClass(QStringLiteral("CIImage"), kQuartzCore, root));
    registerCIContext(RegisterClass(QStringLiteral("CIContext"), kQuartzCore, root));
    registerCategoryConstants();
    for (CIFilterDefinition (*definition)() : BuiltInFilters()) CIFilterRegistry::Register(definition());
}

// A new built-in filter becomes available by adding its Definition function here. The order
// matters to callers, because filterNamesInCategory: lists filters in the order they were
// registered. The list holds function pointers, so a definition is built only when its function is
// called.
std::vector<CIFilterDefinition (*)()> BuiltInFilters() {
    return {&CIAffineTransformFilter::Definition, &CIMotionBlurFilter::Definition};
}

}  // namespace CoreImageClasses
