/*
 * Implements the counted objects behind the Core Foundation style calls: checked number
 * conversion, containers that hold references, and the registry of bundles. The free functions
 * near the end mostly test their pointers for null and pass on to the objects' methods. Bundle
 * lookups and symbol reads go through one registry and its mutex, and CFEqual decides which
 * dictionary keys count as the same.
 */
#include "platform/CFTypes.h"

#include <QUrl>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <type_traits>

#include "framework/FolderItem.h"

namespace {

// Converts either real or whole to T, as isReal selects, writes it, and answers whether nothing
// was lost. The value is written even when the answer is false.
template <class T>
bool storeChecked(double real, int64_t whole, bool isReal, void* out) {
    T v;
    bool exact;
    if constexpr (std::is_floating_point_v<T>) {
        // A finite value beyond T's range is turned into an infinity explicitly, because the plain
        // cast would be undefined: 1e39 stored as a float gives infinity and false.
        if (isReal) {
            if (std::isfinite(real) && std::abs(real) > double(std::numeric_limits<T>::max()))
                v = real > 0 ? std::numeric_limits<T>::infinity() : -std::numeric_limits<T>::infinity();
            else
                v = T(real);
            // NaN is unequal to itself, so it needs its own test to count as exact.
            exact = std::isnan(real) || double(v) == real;
        } else {
            v = T(whole);
            // The round trip reveals rounding: 16777217 becomes 16777216 as a float, so it is not
            // exact. The bound is tested first to keep the cast back inside int64_t.
            exact = std::abs(double(v)) < 9.2e18 && int64_t(double(v)) == whole;
        }
    } else {
        if (isReal) {
            // Out of range or NaN: the platform clamps; the answer says it was not exact.
            if (std::isnan(real)) {
                v = 0;
                exact = false;
            } else if (real >= double(std::numeric_limits<T>::max())) {
                // As a double, the int64_t maximum is 2^63, one past the range, so equality has to
                // be caught before the cast further down.
                v = std::numeric_limits<T>::max();
                exact = false;
            } else if (real <= double(std::numeric_limits<T>::min())) {
                v = std::numeric_limits<T>::min();
                // The minimum is exactly representable as a double: for int8_t, -128.0 is exact,
                // while -200.0 is clamped to -128 and inexact.
                exact = real == double(std::numeric_limits<T>::min());
            } else {
                v = T(real);
                exact = double(v) == real;
            }
        } else {
            // Integers are not clamped as reals are; the low bits are kept, so 300 as int8_t gives
            // 44 and false.
            v = T(whole);
            exact = int64_t(v) == whole;
        }
    }
    std::memcpy(out, &v, sizeof v);
    return exact;
}

}  // namespace

bool CFNumber::GetValue(CFNumberType type, void* out) const {
    if (!out) return false;
    const bool real = IsReal();
    switch (type) {
    case kCFNumberSInt8Type: return storeChecked<int8_t>(m_real, m_int, real, out);
    case kCFNumberSInt16Type: return storeChecked<int16_t>(m_real, m_int, real, out);
    case kCFNumberSInt32Type:
    case kCFNumberIntType: return storeChecked<int32_t>(m_real, m_int, real, out);
    case kCFNumberSInt64Type:
    case kCFNumberLongLongType: return storeChecked<int64_t>(m_real, m_int, real, out);
    case kCFNumberFloat32Type:
    case kCFNumberFloatType: return storeChecked<float>(m_real, m_int, real, out);
    case kCFNumberFloat64Type:
    case kCFNumberDoubleType: return storeChecked<double>(m_real, m_int, real, out);
    }
    return false;
}

CFBoolean* kCFBooleanTrue() {
    // Created on first use, and once even when several threads arrive together. Having one object
    // per value is what lets CFEqual compare booleans by pointer.
    static CFBoolean* const value = new CFBoolean(true);
    return value;
}

CFBoolean* kCFBooleanFalse() {
    static CFBoolean* const value = new CFBoolean(false);
    return value;
}

CFArray::~CFArray() {
    for (CFObject* item : m_items) item->Release();
}

CFObject* CFArray::At(CFIndex index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return m_items[size_t(index)];
}

void CFArray::Append(CFObject* item) {
    if (!item) return;
    item->Retain();
    m_items.push_back(item);
}

CFDictionary::~CFDictionary() {
    for (auto& [key, value] : m_entries) {
        key->Release();
        value->Release();
    }
}

void CFDictionary::Set(CFObject* key, CFObject* value) {
    if (!key || !value) return;
    // Retained before the old value is released: if both are the same object, releasing first
    // could delete it.
    value->Retain();
    for (auto& entry : m_entries) {
        if (CFEqual(entry.first, key)) {
            entry.second->Release();
            // The entry keeps its first key object, so the new key is not retained.
            entry.second = value;
            return;
        }
    }
    key->Retain();
    m_entries.emplace_back(key, value);
}

void CFDictionary::SetTaking(const QString& key, CFObject* value) {
    if (!value) return;
    auto* k = new CFString(key);
    // With a freshly made value and a new key, Set raises both counts from 1 to 2 and the two
    // releases bring them back to 1, leaving the dictionary as owner. When the key already exists,
    // k drops to 0 and is deleted.
    Set(k, value);
    k->Release();
    value->Release();
}

CFObject* CFDictionary::Get(CFObject* key) const {
    if (!key) return nullptr;
    for (const auto& [k, v] : m_entries)
        if (CFEqual(k, key)) return v;
    return nullptr;
}

CFObject* CFDictionary::Get(const QString& key) const {
    for (const auto& [k, v] : m_entries) {
        auto* s = dynamic_cast<const CFString*>(k);
        if (s && s->Text() == key) return v;
    }
    return nullptr;
}

void CFDictionary::GetKeysAndValues(std::vector<CFObject*>* keys, std::vector<CFObject*>* values) const {
    if (keys) keys->clear();
    if (values) values->clear();
    for (const auto& [k, v] : m_entries) {
        if (keys) keys->push_back(k);
        if (values) values->push_back(v);
    }
}

QString CFURL::LocalFilePath() const {
    const QUrl url(m_text);
    return url.isLocalFile() ? url.toLocalFile() : QString();
}

// The bundle registry: bundles live for the run (the registry's reference is never given back).
// The registry itself is never destroyed, so bundles stay valid during static destruction.
class CFBundleRegistry {
public:
    static CFBundleRegistry& Instance() {
        static CFBundleRegistry* const registry = new CFBundleRegistry;
        return *registry;
    }
    CFBundle* Find(const QString& identifier) {
        std::lock_guard lock(mutex);
        return findLocked(identifier);
    }
    CFBundle* Register(const QString& identifier) {
        std::lock_guard lock(mutex);
        return registerLocked(identifier);
    }
    void AddSymbol(const QString& identifier, const QString& name, void* address) {
        std::lock_guard lock(mutex);
        // Calls registerLocked rather than Register, because the mutex is already held and is not
        // recursive.
        CFBundle* bundle = registerLocked(identifier);
        for (auto& symbol : bundle->m_symbols) {
            if (symbol.first == name) {
                symbol.second = address;
                return;
            }
        }
        bundle->m_symbols.emplace_back(name, address);
    }
    void* Symbol(const CFBundle* bundle, const QString& name) {
        // Reading needs the lock too, since AddSymbol may move the vector's storage meanwhile. The
        // bundle must not be null.
        std::lock_guard lock(mutex);
        for (const auto& symbol : bundle->m_symbols)
            if (symbol.first == name) return symbol.second;
        return nullptr;
    }

private:
    CFBundle* findLocked(const QString& identifier) {
        for (CFBundle* bundle : bundles)
            if (bundle->m_identifier == identifier) return bundle;
        return nullptr;
    }
    CFBundle* registerLocked(const QString& identifier) {
        if (CFBundle* found = findLocked(identifier)) return found;
        // The reference from construction becomes the registry's own.
        auto* bundle = new CFBundle(identifier);
        bundles.push_back(bundle);
        return bundle;
    }
    std::mutex mutex;
    std::vector<CFBundle*> bundles;
};

void* CFBundle::DataPointer(const QString& name) const {
    return CFBundleRegistry::Instance().Symbol(this, name);
}

CFBundle* RegisterBundle(const QString& identifier) {
    return CFBundleRegistry::Instance().Register(identifier);
}

void RegisterDataSymbol(const QString& identifier, const QString& name, void* address) {
    CFBundleRegistry::Instance().AddSymbol(identifier, name, address);
}

CFTypeID CFGetTypeID(const CFObject* object) {
    if (!object) return 0;
    // CFObject and CFTyped are unrelated bases, so this takes a dynamic cast across the object.
    if (auto* typed = dynamic_cast<const CFTyped*>(object)) return typed->TypeID();
    return kCFOtherTypeID;
}

CFObject* CFRetain(CFObject* object) {
    if (object) object->Retain();
    return object;
}

bool CFEqual(const CFObject* a, const CFObject* b) {
    if (a == b) return true;
    if (!a || !b) return false;
    if (auto* sa = dynamic_cast<const CFString*>(a)) {
        auto* sb = dynamic_cast<const CFString*>(b);
        return sb && sa->Text() == sb->Text();
    }
    if (auto* na = dynamic_cast<const CFNumber*>(a)) {
        auto* nb = dynamic_cast<const CFNumber*>(b);
        if (!nb) return false;
        // Two integers compare as integers, because doubles would merge large neighbours such as
        // 2^53 and 2^53 + 1. With a real involved, 1 and 1.0 are equal and therefore the same
        // dictionary key.
        if (!na->IsReal() && !nb->IsReal()) return na->IntValue() == nb->IntValue();
        return na->DoubleValue() == nb->DoubleValue();
    }
    if (auto* ua = dynamic_cast<const CFURL*>(a)) {
        auto* ub = dynamic_cast<const CFURL*>(b);
        return ub && ua->Text() == ub->Text();
    }
    return false;  // booleans are singletons: identity already answered
}

CFString* CFStringCreateCopy(CFString* text) {
    return text ? new CFString(text->Text()) : nullptr;
}

bool CFNumberGetValue(CFNumber* number, CFNumberType type, void* out) {
    return number && number->GetValue(type, out);
}

bool CFBooleanGetValue(CFBoolean* value) {
    return value && value->Value();
}

CFIndex CFDictionaryGetCount(CFDictionary* dictionary) {
    return dictionary ? dictionary->Count() : 0;
}

CFURL* CFURLCreateWithString(CFString* text) {
    if (!text) return nullptr;
    const QUrl url(text->Text(), QUrl::StrictMode);
    if (!url.isValid() || url.isRelative()) return nullptr;
    // The QUrl served only to check the text; the new object keeps the text as given.
    return new CFURL(text->Text());
}

QString FolderItemURLPath(const FolderItem& file) {
    if (file.IsNull()) return QString();
    // Full encoding leaves ASCII only, so the Latin-1 conversion loses nothing.
    return QString::fromLatin1(QUrl::fromLocalFile(file.NativePath()).toEncoded(QUrl::FullyEncoded));
}

CFURL* CFURLCreateFromFolderItem(const FolderItem& file) {
    if (file.IsNull()) return nullptr;
    auto* text = new CFString(FolderItemURLPath(file));
    CFURL* url = CFURLCreateWithString(text);
    // The URL holds its own text, so the string can go, also when url is null.
    text->Release();
    return url;
}

CFBundle* CFBundleGetBundleWithIdentifier(CFString* identifier) {
    return identifier ? CFBundleRegistry::Instance().Find(identifier->Text()) : nullptr;
}

void* CFBundleGetDataPointerForName(CFBundle* bundle, CFString* name) {
    return bundle && name ? bundle->DataPointer(name->Text()) : nullptr;
}
