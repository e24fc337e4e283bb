#pragma once
// One step of a Core Image recipe: a source picture or a filter applied to its inputs. Nodes are
// immutable once made and shared (std::shared_ptr<const CIImageNode>), so any number of threads
// may render parts of one recipe at the same time.
#include <memory>

#include "platform/coreimage/CIExtent.h"
#include "platform/coreimage/CIPixelBuffer.h"

class CIImageNode {
public:
    virtual ~CIImageNode() = default;
    // Where the image has pixels; may be infinite.
    virtual CIExtent Extent() const = 0;
    // The pixels of the rectangle; transparent outside the extent. May throw std::bad_alloc.
    virtual CIPixelBuffer Render(const CIPixelRect& rect) const = 0;
};

using CIImageNodePtr = std::shared_ptr<const CIImageNode>;
