/*
 * Looks up a filter's parameter by exact key; the pointer lasts only while the parameters vector
 * is unchanged.
 */
#include "platform/coreimage/CIFilterDefinition.h"

const CIParameterSpec* CIFilterDefinition::Find(const QString& key) const {
    for (const CIParameterSpec& spec : parameters)
        if (spec.key == key) return &spec;
    return nullptr;
}
