#include "platform/CFType.h"

#include <cmath>
#include <cstdint>

#include "framework/Exceptions.h"
#include "platform/OSLib.h"

namespace OSLib::CFType {
namespace {

// Nesting deeper than this (or a dictionary that holds itself) is left out rather than
// overflowing the stack.
constexpr int kMaxDepth = 32;

DictionaryPtr convert(CFObject* dictionary, bool recursive, bool strict, int depth);

// A number keeps its value: Int32 when it is whole and fits, else Double.
Variant numberValue(CFObject* object) {
    const auto* number = dynamic_cast<CFNumber*>(object);
    if (!number) return Variant(0);
    const double v = number->DoubleValue();
    if (!number->IsReal()) {
        const int64_t whole = number->IntValue();
        if (whole >= INT32_MIN && whole <= INT32_MAX) return Variant(int32_t(whole));
        return Variant(v);
    }
    // A real outside Int32 (as large as a damaged Exif rational makes it, or infinite) stays a
    // Double: only a value that fits is converted.
    if (v == std::floor(v) && v >= double(INT32_MIN) && v <= double(INT32_MAX)) return Variant(int32_t(v));
    return Variant(v);
}

DictionaryPtr convertArray(CFArray* array, bool recursive, bool strict, int depth);

// The value of one entry or array element; null when it has none (strict: `failed` is set).
Variant convertValue(CFObject* object, bool recursive, bool strict, int depth, bool& failed) {
    const QString type = GetType(object);
    if (type == QLatin1String("CFString")) return CFStringPtrToString(object);
    if (type == QLatin1String("CFNumber")) return numberValue(object);
    if (type == QLatin1String("CFBoolean")) return CFBooleanPtrToBoolean(object);
    if (type == QLatin1String("CFDictionary")) {
        // The outermost dictionary has depth 0, so containers down to depth 32 are converted and
        // any below that are left out, which also ends a cycle.
        if (recursive && depth < kMaxDepth)
            if (DictionaryPtr nested = convert(object, recursive, strict, depth + 1)) return nested;
        return Variant();
    }
    // An array (ISOSpeedRatings, ExifVersion, the GPS version) arrives as a dictionary keyed by
    // its indices 0..n-1, nested like a dictionary.
    if (type == QLatin1String("CFArray")) {
        if (recursive && depth < kMaxDepth)
            if (DictionaryPtr nested = convertArray(dynamic_cast<CFArray*>(object), recursive, strict, depth + 1))
                return nested;
        return Variant();
    }
    // Dates have a type name but no conversion, so they end here along with URLs, images and null.
    if (strict) failed = true;
    return Variant();
}

DictionaryPtr convertArray(CFArray* array, bool recursive, bool strict, int depth) {
    auto result = NewDictionary();
    try {
        for (CFIndex i = 0; i < array->Count(); ++i) {
            bool failed = false;
            const Variant value = convertValue(array->At(i), recursive, strict, depth, failed);
            if (failed) return nullptr;
            // A skipped element leaves a gap, so the others keep their indices: number, date,
            // number gives keys 0 and 2 when not strict.
            if (!value.IsNull()) result->SetValue(Variant(int32_t(i)), value);
        }
    } catch (...) {
        return nullptr;
    }
    return result;
}

DictionaryPtr createDictionary(const std::vector<CFObject*>& keys, const std::vector<CFObject*>& values,
                               bool recursive, bool strict, int depth) {
    auto result = NewDictionary();
    for (size_t i = 0; i < keys.size(); ++i) {
        const QString keyType = GetType(keys[i]);
        Variant key;
        if (keyType == QLatin1String("CFString"))
            key = CFStringPtrToString(keys[i]);
        else if (keyType == QLatin1String("CFNumber"))
            key = numberValue(keys[i]);
        else if (strict)
            return nullptr;

        bool failed = false;
        const Variant value = convertValue(values[i], recursive, strict, depth, failed);
        if (failed) return nullptr;
        // Without strict, an unusable key is still null here, so its entry is dropped even though
        // its value was converted.
        if (!key.IsNull() && !value.IsNull()) result->SetValue(key, value);
    }
    return result;
}

DictionaryPtr convert(CFObject* dictionary, bool recursive, bool strict, int depth) {
    if (!dictionary) throw NilObjectException(QStringLiteral("OSLib.CFType: no dictionary"));
    auto* dict = dynamic_cast<CFDictionary*>(dictionary);
    if (!dict) throw IllegalCastException(QStringLiteral("OSLib.CFType: not a dictionary"));
    // Counting and listing happen outside the guard: a failure there reaches the caller.
    std::vector<CFObject*> keys, values;
    // The pointers are borrowed and the two lists run in parallel, which createDictionary relies
    // on when it indexes both with i.
    dict->GetKeysAndValues(&keys, &values);
    try {
        return createDictionary(keys, values, recursive, strict, depth);
    } catch (...) {
        // A nested dictionary catches its own exceptions here, so its parent loses just that
        // entry.
        return nullptr;
    }
}

}  // namespace

QString GetType(CFObject* object) {
    const CFTypeID id = CFGetTypeID(object);
    if (!object) return QString();
    if (id == CFStringGetTypeID()) return QStringLiteral("CFString");
    if (id == CFNumberGetTypeID()) return QStringLiteral("CFNumber");
    if (id == CFBooleanGetTypeID()) return QStringLiteral("CFBoolean");
    if (id == CFDateGetTypeID()) return QStringLiteral("CFDate");
    if (id == CFArrayGetTypeID()) return QStringLiteral("CFArray");
    if (id == CFDictionaryGetTypeID()) return QStringLiteral("CFDictionary");
    return QString();
}

QString CFStringPtrToString(CFObject* object) {
    auto* text = dynamic_cast<CFString*>(object);
    if (!text) return QString();
    CFString* copy = CFStringCreateCopy(text);
    QString result = copy->Text();
    // Gives back the reference the copy was created with; result holds its own text by then.
    OSLib::CFRelease(copy);
    return result;
}

float CFNumberPtrToSingle(CFObject* object) {
    // Stays 0 when the cast below yields null, because CFNumberGetValue then writes nothing.
    float value = 0;
    // A lossy conversion still answers the nearest float, as the platform does.
    CFNumberGetValue(dynamic_cast<CFNumber*>(object), kCFNumberFloatType, &value);
    return value;
}

bool CFBooleanPtrToBoolean(CFObject* object) {
    // There is no truth test for other kinds: a CFNumber holding 1 gives false.
    return CFBooleanGetValue(dynamic_cast<CFBoolean*>(object));
}

DictionaryPtr CFDictionaryRefToDictionary(CFObject* dictionary, bool recursive, bool strict) {
    // The cast fails for null too, so the exceptions convert raises for a bad argument are not
    // reached from here.
    if (!dynamic_cast<CFDictionary*>(dictionary)) return nullptr;
    return CFDictionaryPtrToDictionary(dictionary, recursive, strict);
}

DictionaryPtr CFDictionaryPtrToDictionary(CFObject* dictionary, bool recursive, bool strict) {
    return convert(dictionary, recursive, strict, 0);
}

}  // namespace OSLib::CFType
