/*
 * Gives a filter's apply function typed access to a snapshot of its input values. A reader casts
 * the object stored for a key to the type it wants; a missing object and one of another type both
 * fail the cast and lead to the same fallback. The definition is held by reference, so it must
 * outlive the snapshot.
 */
#include "platform/coreimage/CIFilterInputs.h"

#include "platform/CFTypes.h"
#include "platform/coreimage/CIColorObject.h"
#include "platform/coreimage/CIImageObject.h"
#include "platform/coreimage/CIVectorObject.h"

CIFilterInputs::CIFilterInputs(const CIFilterDefinition& definition,
                               const std::vector<std::pair<QString, CFObject*>>& values)
    : m_definition(definition), m_values(values) {
    // Copying the pairs copies only pointers, so each object needs a reference of its own, which
    // the destructor returns. Entries must not be null.
    for (auto& entry : m_values) entry.second->Retain();
}

CIFilterInputs::~CIFilterInputs() {
    for (auto& entry : m_values) entry.second->Release();
}

CFObject* CIFilterInputs::value(const QString& key) const {
    for (const auto& [k, v] : m_values)
        if (k == key) return v;
    return nullptr;
}

const CIParameterSpec* CIFilterInputs::spec(const QString& key) const { return m_definition.Find(key); }

CIImageNodePtr CIFilterInputs::Image(const QString& key) const {
    auto* image = dynamic_cast<CIImageObject*>(value(key));
    return image ? image->Node() : nullptr;
}

double CIFilterInputs::Number(const QString& key) const {
    if (auto* n = dynamic_cast<CFNumber*>(value(key))) return n->DoubleValue();
    // A boolean is accepted as a number, true reading as 1 and false as 0.
    if (auto* b = dynamic_cast<CFBoolean*>(value(key))) return b->Value() ? 1 : 0;
    const CIParameterSpec* s = spec(key);
    return s ? s->number : 0;
}

std::vector<float> CIFilterInputs::Vector(const QString& key) const {
    if (auto* v = dynamic_cast<CIVectorObject*>(value(key))) return v->Values();
    const CIParameterSpec* s = spec(key);
    return s ? s->values : std::vector<float>();
}

std::array<float, 4> CIFilterInputs::Color(const QString& key) const {
    if (auto* c = dynamic_cast<CIColorObject*>(value(key))) return {c->Red(), c->Green(), c->Blue(), c->Alpha()};
    // Opaque black is the base, and a default replaces only the components it lists: {1, 0.5}
    // gives red 1, green 0.5, blue 0 and alpha 1.
    std::array<float, 4> out{0, 0, 0, 1};
    if (const CIParameterSpec* s = spec(key))
        for (size_t i = 0; i < s->values.size() && i < 4; ++i) out[i] = s->values[i];
    return out;
}

NSAffineTransformStruct CIFilterInputs::Transform(const QString& key) const {
    if (auto* t = dynamic_cast<NSAffineTransformObject*>(value(key))) return t->Matrix();
    // A transform's spec carries no default matrix, so the definition is not consulted and the
    // struct's own initial state is the answer.
    return {};
}

QString CIFilterInputs::String(const QString& key) const {
    if (auto* s = dynamic_cast<CFString*>(value(key))) return s->Text();
    const CIParameterSpec* sp = spec(key);
    return sp ? sp->text : QString();
}
