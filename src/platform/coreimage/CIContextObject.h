#pragma once
// The object of Core Image's CIContext: renders recipes into the Core Graphics context it was
// made on (OSLib::CGContext, by its handle) or into new Core Graphics images. It borrows the
// context: the context must outlive it (the CIContext wrapper holds the context wrapper for
// that). No caches are kept between renders, so clearCaches and reclaimResources have nothing
// to drop. Threads: the thread that uses the Core Graphics context.
#include "platform/CGGeometry.h"
#include "platform/objc/ObjcObject.h"

class CGImage;
class CIImageObject;

class CIContextObject final : public ObjcObject {
public:
    // One reference for the caller; cgContext is a handle from OSLib::CGContext::GetHandle.
    explicit CIContextObject(void* cgContext);
    void* CGContextHandle() const { return m_cgContext; }

    // Renders the part of the image and draws it with its bottom-left corner at the point of the
    // context's space. Nothing for an empty part. False when the part could not be rendered
    // (too large, out of memory).
    bool DrawImage(const CIImageObject& image, OSLib::CGPoint at, OSLib::CGRect from);
    // A new image of the part with one reference for the caller; nullptr for an empty or
    // infinite part, or when it cannot be rendered.
    CGImage* CreateCGImage(const CIImageObject& image, OSLib::CGRect from);

private:
    ~CIContextObject() override = default;
    void* m_cgContext;
};
