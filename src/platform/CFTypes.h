#pragma once
// Our Core Foundation objects: strings, numbers, booleans, dates, arrays, dictionaries, URLs and
// bundles, all CFObjects with the platform's reference rules. A Create function or a constructor
// gives the caller one reference (release it with CFRelease); a Get function or accessor gives a
// borrowed pointer (retain it to keep it). Containers retain what they hold and release it when
// they go. Objects are immutable once handed around, except that the builder calls (Append, Set)
// may be used before sharing. Any thread may use them; an object shared between threads must
// not be built up concurrently. The bundle registry is guarded by a mutex.
//
// The type names below (CFString, CFURL...) are the objects themselves; OSLib::CFURL and
// OSLib::CFBundle (CFURL.h, CFBundle.h) are the owning wrappers.
#include "platform/CFObject.h"

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <utility>
#include <vector>

class FolderItem;

using CFTypeID = uint32_t;
using CFIndex = int64_t;

// Type identifiers, fixed for the run. Objects of other kinds (images, filters...) answer
// kCFOtherTypeID unless their own layer gives them an identifier.
enum : CFTypeID {
    kCFOtherTypeID = 1,
    kCFStringTypeID = 7,
    kCFNumberTypeID = 22,
    kCFBooleanTypeID = 21,
    kCFDateTypeID = 42,
    kCFArrayTypeID = 19,
    kCFDictionaryTypeID = 18,
    kCFURLTypeID = 29,
    kCFBundleTypeID = 31,
    kCGImageTypeID = 270,
};

// Every CFObject of ours answers its identifier through this interface; CFGetTypeID falls back
// to kCFOtherTypeID for CFObjects that do not implement it.
class CFTyped {
public:
    virtual ~CFTyped() = default;
    virtual CFTypeID TypeID() const = 0;
};

class CFString final : public CFObject, public CFTyped {
public:
    explicit CFString(QString text) : m_text(std::move(text)) {}
    const QString& Text() const { return m_text; }
    CFTypeID TypeID() const override { return kCFStringTypeID; }
    const char* TypeName() const override { return "CFString"; }

private:
    ~CFString() override = default;
    QString m_text;
};

// Core Foundation's number type codes as CFNumberGetValue takes them.
enum CFNumberType : int32_t {
    kCFNumberSInt8Type = 1,
    kCFNumberSInt16Type = 2,
    kCFNumberSInt32Type = 3,
    kCFNumberSInt64Type = 4,
    kCFNumberFloat32Type = 5,
    kCFNumberFloat64Type = 6,
    kCFNumberIntType = 9,
    kCFNumberLongLongType = 11,
    kCFNumberFloatType = 12,
    kCFNumberDoubleType = 13,
};

// A number that keeps the kind it was made with (int32, int64, float or double).
class CFNumber final : public CFObject, public CFTyped {
public:
    enum Kind { Int32, Int64, Float, Double };
    explicit CFNumber(int32_t v) : m_kind(Int32), m_int(v) {}
    explicit CFNumber(int64_t v) : m_kind(Int64), m_int(v) {}
    explicit CFNumber(float v) : m_kind(Float), m_real(v) {}
    explicit CFNumber(double v) : m_kind(Double), m_real(v) {}

    Kind StoredKind() const { return m_kind; }
    bool IsReal() const { return m_kind == Float || m_kind == Double; }
    // A real is truncated, saturating at the ends of int64_t (NaN gives 0).
    int64_t IntValue() const { return IsReal() ? RealToInt(m_real) : m_int; }
    double DoubleValue() const { return IsReal() ? m_real : double(m_int); }
    // Writes the value converted to the type into out (which must have room for it); false when
    // the conversion lost information or the type is unknown (out untouched then), as the
    // platform answers.
    bool GetValue(CFNumberType type, void* out) const;
    CFTypeID TypeID() const override { return kCFNumberTypeID; }
    const char* TypeName() const override { return "CFNumber"; }

private:
    static int64_t RealToInt(double v) {
        if (!(v == v)) return 0;
        if (v >= 9223372036854775808.0) return INT64_MAX;
        if (v <= -9223372036854775808.0) return INT64_MIN;
        return int64_t(v);
    }
    ~CFNumber() override = default;
    Kind m_kind;
    int64_t m_int = 0;
    double m_real = 0;
};

// The two booleans are immortal singletons: kCFBooleanTrue() and kCFBooleanFalse().
class CFBoolean final : public CFObject, public CFTyped {
public:
    bool Value() const { return m_value; }
    CFTypeID TypeID() const override { return kCFBooleanTypeID; }
    const char* TypeName() const override { return "CFBoolean"; }

private:
    friend CFBoolean* kCFBooleanTrue();
    friend CFBoolean* kCFBooleanFalse();
    explicit CFBoolean(bool v) : m_value(v) { MakeImmortal(); }
    ~CFBoolean() override = default;
    bool m_value;
};
CFBoolean* kCFBooleanTrue();
CFBoolean* kCFBooleanFalse();

class CFDate final : public CFObject, public CFTyped {
public:
    explicit CFDate(QDateTime when) : m_when(std::move(when)) {}
    const QDateTime& Value() const { return m_when; }
    CFTypeID TypeID() const override { return kCFDateTypeID; }
    const char* TypeName() const override { return "CFDate"; }

private:
    ~CFDate() override = default;
    QDateTime m_when;
};

// An ordered list of objects; retains each element (nullptr is not stored).
class CFArray final : public CFObject, public CFTyped {
public:
    CFArray() = default;
    CFIndex Count() const { return CFIndex(m_items.size()); }
    // Borrowed; nullptr outside 0..Count-1.
    CFObject* At(CFIndex index) const;
    void Append(CFObject* item);
    CFTypeID TypeID() const override { return kCFArrayTypeID; }
    const char* TypeName() const override { return "CFArray"; }

private:
    ~CFArray() override;
    std::vector<CFObject*> m_items;
};

// Key/value pairs in insertion order; retains keys and values. Keys compare with CFEqual.
class CFDictionary final : public CFObject, public CFTyped {
public:
    CFDictionary() = default;
    CFIndex Count() const { return CFIndex(m_entries.size()); }
    // Sets or replaces (keeping the entry's place); ignored when key or value is nullptr.
    void Set(CFObject* key, CFObject* value);
    // Convenience for builders: a text key (its string is made here), and the caller's reference
    // to value is taken over, so SetTaking("Depth", new CFNumber(8)) leaks nothing.
    void SetTaking(const QString& key, CFObject* value);
    // Borrowed; nullptr when missing.
    CFObject* Get(CFObject* key) const;
    CFObject* Get(const QString& key) const;
    // Borrowed references, in insertion order, as CFDictionaryGetKeysAndValues fills them.
    void GetKeysAndValues(std::vector<CFObject*>* keys, std::vector<CFObject*>* values) const;
    CFTypeID TypeID() const override { return kCFDictionaryTypeID; }
    const char* TypeName() const override { return "CFDictionary"; }

private:
    ~CFDictionary() override;
    std::vector<std::pair<CFObject*, CFObject*>> m_entries;
};

// An absolute URL ("file:///home/a/b.jpg", "https://...").
class CFURL final : public CFObject, public CFTyped {
public:
    const QString& Text() const { return m_text; }
    // The local path of a file URL (percent-decoded); empty for other schemes.
    QString LocalFilePath() const;
    CFTypeID TypeID() const override { return kCFURLTypeID; }
    const char* TypeName() const override { return "CFURL"; }

private:
    friend CFURL* CFURLCreateWithString(CFString* text);
    explicit CFURL(QString text) : m_text(std::move(text)) {}
    ~CFURL() override = default;
    QString m_text;
};

// A bundle of the process-wide registry: an identifier with named data symbols. The registry
// holds one reference to each registered bundle for the run.
class CFBundle final : public CFObject, public CFTyped {
public:
    const QString& Identifier() const { return m_identifier; }
    // The symbol's address; nullptr when the bundle does not export the name.
    void* DataPointer(const QString& name) const;
    CFTypeID TypeID() const override { return kCFBundleTypeID; }
    const char* TypeName() const override { return "CFBundle"; }

private:
    friend class CFBundleRegistry;
    explicit CFBundle(QString identifier) : m_identifier(std::move(identifier)) {}
    ~CFBundle() override = default;
    QString m_identifier;
    std::vector<std::pair<QString, void*>> m_symbols;  // guarded by the registry's mutex
};

// Registers (or finds) a bundle by identifier; the answer is borrowed (the registry keeps it).
CFBundle* RegisterBundle(const QString& identifier);
// Registers a data symbol of a bundle (registering the bundle when needed); a second
// registration of the name replaces the address.
void RegisterDataSymbol(const QString& identifier, const QString& name, void* address);

using CFTypeRef = CFObject*;
using CFStringRef = CFString*;
using CFNumberRef = CFNumber*;
using CFBooleanRef = CFBoolean*;
using CFDateRef = CFDate*;
using CFArrayRef = CFArray*;
using CFDictionaryRef = CFDictionary*;
using CFURLRef = CFURL*;
using CFBundleRef = CFBundle*;

// Core Foundation's calls over these objects. Each is nil-safe: a nullptr argument answers 0,
// false or nullptr and does nothing.
CFTypeID CFGetTypeID(const CFObject* object);
inline CFTypeID CFStringGetTypeID() { return kCFStringTypeID; }
inline CFTypeID CFNumberGetTypeID() { return kCFNumberTypeID; }
inline CFTypeID CFBooleanGetTypeID() { return kCFBooleanTypeID; }
inline CFTypeID CFDateGetTypeID() { return kCFDateTypeID; }
inline CFTypeID CFArrayGetTypeID() { return kCFArrayTypeID; }
inline CFTypeID CFDictionaryGetTypeID() { return kCFDictionaryTypeID; }
inline CFTypeID CFURLGetTypeID() { return kCFURLTypeID; }
inline CFTypeID CFBundleGetTypeID() { return kCFBundleTypeID; }
// Answers its argument, retained.
CFObject* CFRetain(CFObject* object);
// Equal strings (exact text), numbers (by value), booleans; other objects by identity.
bool CFEqual(const CFObject* a, const CFObject* b);
// Owned copy of a string.
CFString* CFStringCreateCopy(CFString* text);
bool CFNumberGetValue(CFNumber* number, CFNumberType type, void* out);
bool CFBooleanGetValue(CFBoolean* value);
CFIndex CFDictionaryGetCount(CFDictionary* dictionary);
// Owned URL of an absolute URL text with a scheme; nullptr for an invalid or relative text.
CFURL* CFURLCreateWithString(CFString* text);
// Owned file URL of an item's absolute path; nullptr for the null item.
CFURL* CFURLCreateFromFolderItem(const FolderItem& file);
// The file URL text of an item ("file:///a/b%20c.jpg"); empty for the null item.
QString FolderItemURLPath(const FolderItem& file);
// Borrowed (the platform's Get rule); nullptr when no bundle has the identifier.
CFBundle* CFBundleGetBundleWithIdentifier(CFString* identifier);
void* CFBundleGetDataPointerForName(CFBundle* bundle, CFString* name);
