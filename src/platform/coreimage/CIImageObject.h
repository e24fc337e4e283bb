#pragma once
// The object of Core Image's CIImage in our runtime: a recipe (CIImageNode) that is rendered only
// when a context draws it. Immutable; any thread.
#include "platform/coreimage/CIImageNode.h"
#include "platform/objc/ObjcObject.h"

class CIImageObject final : public ObjcObject {
public:
    // One reference for the caller. The node must not be null.
    explicit CIImageObject(CIImageNodePtr node);
    const CIImageNodePtr& Node() const { return m_node; }
    CIExtent Extent() const { return m_node->Extent(); }

private:
    ~CIImageObject() override = default;
    CIImageNodePtr m_node;
};
