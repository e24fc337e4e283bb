#pragma once
// The object of Core Image's CIFilter: one filter definition with the values set for its keys.
// A new filter has no values; setDefaults gives every parameter but the images its default.
// Asking for "outputImage" builds the output recipe from the values then; the filter keeps the
// last output (a borrowed answer stays valid until the next output is asked for or the filter
// goes). Setting an unknown key raises NSUnknownKeyException, a value of the wrong kind
// NSInvalidArgumentException (the Objective-C way).
// Threads: like Core Image's filters, one thread at a time.
#include <QString>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/coreimage/CIFilterDefinition.h"
#include "platform/objc/ObjcObject.h"

class CIImageObject;

class CIFilterObject final : public ObjcObject {
public:
    // One reference for the caller. The definition lives for the run (CIFilterRegistry).
    explicit CIFilterObject(const CIFilterDefinition& definition);
    const CIFilterDefinition& Definition() const { return m_definition; }

    void SetDefaults();
    // nil clears the value (the parameter's default applies when the output is made).
    void SetValue(CFObject* value, const QString& key);
    // Borrowed; nil for a key without a value and for "outputImage" without an input image.
    CFObject* Value(const QString& key);
    QStringList InputKeys() const;

private:
    ~CIFilterObject() override;
    void setLocked(const QString& key, CFObject* value);
    CFObject* outputImage();

    const CIFilterDefinition& m_definition;
    std::mutex m_mutex;
    std::vector<std::pair<QString, CFObject*>> m_values;  // retained
    CIImageObject* m_output = nullptr;                     // retained
    bool m_outputCurrent = false;
};
