/*
 * Stores a filter's input values by key and produces its output image on request. Setting a value
 * checks the key and the kind against the definition, swaps the stored reference under the mutex
 * and marks the kept output as stale. Asking for "outputImage" then takes a snapshot of the
 * values, runs the definition's apply on it and keeps the new image. Values and images are handed
 * out borrowed, so a caller who needs one for longer must retain it.
 */
#include "platform/coreimage/CIFilterObject.h"

#include "platform/CFTypes.h"
#include "platform/coreimage/CIColorObject.h"
#include "platform/coreimage/CIFilterInputs.h"
#include "platform/coreimage/CIImageObject.h"
#include "platform/coreimage/CIVectorObject.h"
#include "platform/objc/NSAffineTransformObject.h"
#include "platform/objc/ObjcRuntime.h"

namespace {

const QString kOutputImage = QStringLiteral("outputImage");

// Accepts the same types that the readers of CIFilterInputs cast to, so the two must change
// together. A type accepted only here would be stored and then silently read as the parameter's
// default.
bool fitsKind(CFObject* value, CIParameterKind kind) {
    switch (kind) {
    case CIParameterKind::Image: return dynamic_cast<CIImageObject*>(value) != nullptr;
    case CIParameterKind::Number:
        return dynamic_cast<CFNumber*>(value) != nullptr || dynamic_cast<CFBoolean*>(value) != nullptr;
    case CIParameterKind::Vector: return dynamic_cast<CIVectorObject*>(value) != nullptr;
    case CIParameterKind::Color: return dynamic_cast<CIColorObject*>(value) != nullptr;
    case CIParameterKind::Transform: return dynamic_cast<NSAffineTransformObject*>(value) != nullptr;
    case CIParameterKind::String: return dynamic_cast<CFString*>(value) != nullptr;
    }
    return false;
}

// A new object holding the parameter's default (one reference for the caller); nullptr for images.
CFObject* makeDefault(const CIParameterSpec& spec) {
    switch (spec.kind) {
    case CIParameterKind::Image: return nullptr;
    case CIParameterKind::Number: return new CFNumber(spec.number);
    case CIParameterKind::Vector: return new CIVectorObject(spec.values);
    case CIParameterKind::Color: {
        // Filled by the same rule as CIFilterInputs::Color, so a stored default and an unset
        // colour agree: {1} becomes opaque red in both.
        float c[4] = {0, 0, 0, 1};
        for (size_t i = 0; i < spec.values.size() && i < 4; ++i) c[i] = spec.values[i];
        return new CIColorObject(c[0], c[1], c[2], c[3]);
    }
    case CIParameterKind::Transform: return new NSAffineTransformObject;
    case CIParameterKind::String: return new CFString(spec.text);
    }
    return nullptr;
}

// Does not return, so callers can use the spec they looked up right after this call without
// another null check.
[[noreturn]] void raiseUnknownKey(const CIFilterDefinition& definition, const QString& key, bool setting) {
    ObjcRuntime::RaiseException(
        QStringLiteral("NSUnknownKeyException"),
        QStringLiteral("[<%1> %2]: this class is not key value coding-compliant for the key %3.")
            .arg(definition.name, setting ? QStringLiteral("setValue:forUndefinedKey:")
                                          : QStringLiteral("valueForUndefinedKey:"),
                 key));
}

}  // namespace

CIFilterObject::CIFilterObject(const CIFilterDefinition& definition)
    : ObjcObject(ObjcRuntime::objc_getClass(QStringLiteral("CIFilter"))), m_definition(definition) {}

CIFilterObject::~CIFilterObject() {
    for (auto& entry : m_values) entry.second->Release();
    if (m_output) m_output->Release();
}

// The caller must hold m_mutex. A null value removes the key's entry.
void CIFilterObject::setLocked(const QString& key, CFObject* value) {
    // The old image is only marked stale, not released, so a pointer handed out earlier outlives
    // the change and lasts until a new output takes its place.
    m_outputCurrent = false;
    for (auto it = m_values.begin(); it != m_values.end(); ++it) {
        if (it->first != key) continue;
        // The retain must come first: when the same object is set again, releasing it first could
        // drop its last reference and destroy it.
        if (value) value->Retain();
        it->second->Release();
        if (value)
            it->second = value;
        else
            m_values.erase(it);
        // A key has at most one entry, so the search ends here; going on after erase would use an
        // invalid iterator.
        return;
    }
    if (!value) return;
    value->Retain();
    m_values.emplace_back(key, value);
}

void CIFilterObject::SetDefaults() {
    std::lock_guard lock(m_mutex);
    for (const CIParameterSpec& spec : m_definition.parameters) {
        CFObject* value = makeDefault(spec);
        // Image parameters have no default and are skipped, so an input image that is already set
        // survives this call.
        if (!value) continue;
        setLocked(spec.key, value);
        // setLocked took a reference of its own, so the one from makeDefault is given back;
        // otherwise the object would leak.
        value->Release();
    }
}

void CIFilterObject::SetValue(CFObject* value, const QString& key) {
    const CIParameterSpec* spec = m_definition.Find(key);
    if (!spec) raiseUnknownKey(m_definition, key, true);
    // Null passes the kind check and clears the key, after which the filter computes with the
    // parameter's default. Both checks run before anything is stored, so a refused value leaves
    // the filter as it was.
    if (value && !fitsKind(value, spec->kind)) {
        ObjcRuntime::RaiseException(QStringLiteral("NSInvalidArgumentException"),
                                    QStringLiteral("[<%1> setValue:forKey:]: a %2 is no value for the key %3")
                                        .arg(m_definition.name, QString::fromLatin1(value->TypeName()), key));
    }
    std::lock_guard lock(m_mutex);
    setLocked(key, value);
}

CFObject* CIFilterObject::Value(const QString& key) {
    // The output is no parameter, so the lookup below would reject its key. It also has to branch
    // off before the lock, because outputImage takes the same mutex itself.
    if (key == kOutputImage) return outputImage();
    if (!m_definition.Find(key)) raiseUnknownKey(m_definition, key, false);
    std::lock_guard lock(m_mutex);
    for (const auto& [k, v] : m_values)
        if (k == key) return v;
    // A known key without a value answers null; the default is not filled in here as it is by
    // CIFilterInputs.
    return nullptr;
}

CFObject* CIFilterObject::outputImage() {
    std::unique_lock lock(m_mutex);
    if (m_outputCurrent) return m_output;
    const CIFilterInputs inputs(m_definition, m_values);
    // The snapshot holds its own references, so its values stay alive even if another thread
    // replaces them while apply runs without the lock.
    lock.unlock();
    CIImageNodePtr node = m_definition.apply(inputs);
    CIImageObject* made = node ? new CIImageObject(std::move(node)) : nullptr;
    lock.lock();
    CIImageObject* old = m_output;
    m_output = made;
    // A null result is kept too: without an input image, repeated requests answer null and do not
    // run apply again until a value is set.
    m_outputCurrent = true;
    lock.unlock();
    // Released after unlocking, so that destroying the old image and its chain of nodes does not
    // happen under the mutex.
    if (old) old->Release();
    return made;
}

// Lists the keys in the definition's order whether or not a value is set; the output key is not
// among those added.
QStringList CIFilterObject::InputKeys() const {
    QStringList keys;
    for (const CIParameterSpec& spec : m_definition.parameters) keys << spec.key;
    return keys;
}
