#pragma once
// The input values of a filter at the moment its output is asked for, as a filter definition
// reads them: the value set for a key, or the parameter's default when none is set. The object
// holds a reference to every value it hands out; it is made and used on one thread.
#include <QString>
#include <array>
#include <utility>
#include <vector>

#include "platform/CFObject.h"
#include "platform/coreimage/CIFilterDefinition.h"
#include "platform/objc/NSAffineTransformObject.h"

class CIFilterInputs {
public:
    // values: (key, object) pairs; each object is retained here.
    CIFilterInputs(const CIFilterDefinition& definition, const std::vector<std::pair<QString, CFObject*>>& values);
    CIFilterInputs(const CIFilterInputs&) = delete;
    CIFilterInputs& operator=(const CIFilterInputs&) = delete;
    ~CIFilterInputs();

    // nullptr when no image is set.
    CIImageNodePtr Image(const QString& key) const;
    double Number(const QString& key) const;
    std::vector<float> Vector(const QString& key) const;
    std::array<float, 4> Color(const QString& key) const;
    NSAffineTransformStruct Transform(const QString& key) const;
    QString String(const QString& key) const;

private:
    CFObject* value(const QString& key) const;
    const CIParameterSpec* spec(const QString& key) const;

    const CIFilterDefinition& m_definition;
    std::vector<std::pair<QString, CFObject*>> m_values;
};
