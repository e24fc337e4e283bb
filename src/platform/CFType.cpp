#include "platform/CFType.h"

#include "framework/Exceptions.h"
#include "platform/OSLib.h"

namespace OSLib::CFType {
namespace {

// Nesting deeper than this (or a dictionary that holds itself) is left out rather than
// overflowing the stack.
constexpr int kMaxDepth = 32;

DictionaryPtr convert(CFObject* dictionary, bool recursive, bool strict, int depth);

DictionaryPtr createDictionary(const std::vector<CFObject*>& keys, const std::vector<CFObject*>& values,
                               bool recursive, bool strict, int depth) {
    auto result = NewDictionary();
    for (size_t i = 0; i < keys.size(); ++i) {
        const QString keyType = GetType(keys[i]);
        Variant key;
        if (keyType == QLatin1String("CFString"))
            key = CFStringPtrToString(keys[i]);
        else if (keyType == QLatin1String("CFNumber"))
            key = CFNumberPtrToSingle(keys[i]);
        else if (strict)
            return nullptr;

        const QString valueType = GetType(values[i]);
        Variant value;
        if (valueType == QLatin1String("CFString")) {
            value = CFStringPtrToString(values[i]);
        } else if (valueType == QLatin1String("CFNumber")) {
            value = CFNumberPtrToSingle(values[i]);
        } else if (valueType == QLatin1String("CFBoolean")) {
            value = CFBooleanPtrToBoolean(values[i]);
        } else if (valueType == QLatin1String("CFDictionary")) {
            if (recursive && depth < kMaxDepth) {
                if (DictionaryPtr nested = convert(values[i], recursive, strict, depth + 1))
                    value = nested;
            }
        } else if (strict) {
            return nullptr;
        }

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
    dict->GetKeysAndValues(&keys, &values);
    try {
        return createDictionary(keys, values, recursive, strict, depth);
    } catch (...) {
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
    OSLib::CFRelease(copy);
    return result;
}

float CFNumberPtrToSingle(CFObject* object) {
    float value = 0;
    // A lossy conversion still answers the nearest float, as the platform does.
    CFNumberGetValue(dynamic_cast<CFNumber*>(object), kCFNumberFloatType, &value);
    return value;
}

bool CFBooleanPtrToBoolean(CFObject* object) {
    return CFBooleanGetValue(dynamic_cast<CFBoolean*>(object));
}

DictionaryPtr CFDictionaryRefToDictionary(CFObject* dictionary, bool recursive, bool strict) {
    if (!dynamic_cast<CFDictionary*>(dictionary)) return nullptr;
    return CFDictionaryPtrToDictionary(dictionary, recursive, strict);
}

DictionaryPtr CFDictionaryPtrToDictionary(CFObject* dictionary, bool recursive, bool strict) {
    return convert(dictionary, recursive, strict, 0);
}

}  // namespace OSLib::CFType
