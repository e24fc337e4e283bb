#pragma once
// Base of every reference-counted object that can travel inside a Variant or a Dictionary.
// Objects are owned through std::shared_ptr; weak references are std::weak_ptr.
#include <QString>
#include <memory>

#include "framework/Runtime.h"

class Object : public std::enable_shared_from_this<Object>, public RuntimeCounted<Object> {
public:
    virtual ~Object() = default;
    // Full class name as the archive and the object monitor see it (for example "TavraFolder").
    virtual QString ClassName() const { return QStringLiteral("Object"); }
};

using ObjectPtr = std::shared_ptr<Object>;
