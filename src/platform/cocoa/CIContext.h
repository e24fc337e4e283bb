#pragma once
// CocoaLibMod::CIContext: a Core Image context of our engine that renders into a Core Graphics
// context (OSLib::CGContext) or into new Core Graphics images. Made from an OSLib::CGContext it
// holds that context alive until the wrapper goes. A nil answer still gives a wrapper, whose
// object is nil and whose messages do nothing.
// Rendering never shows a dialog: drawImageAtPointFromRect logs its failures.
// Threads: the thread that uses the Core Graphics context; rendering itself fans out over
// worker threads internally.
#include <memory>

#include "platform/CGGeometry.h"
#include "platform/cocoa/NSObject.h"

class CGImage;

namespace OSLib {
class CGContext;
}

namespace CocoaLibMod {

class CIImage;

class CIContext : public NSObject {
public:
    using NSObject::NSObject;
    ~CIContext() override;
    QString ClassName() const override { return QStringLiteral("CocoaLibMod.CIContext"); }
    static CocoaLibMod::CocoaClass& CocoaClass();

    // cgContext: a handle from OSLib::CGContext::GetHandle, which must outlive the context.
    static std::shared_ptr<CIContext> contextWithCGContext(void* cgContext);
    // Holds the context; nullptr raises NilObjectException.
    static std::shared_ptr<CIContext> contextWithCGContext(const std::shared_ptr<OSLib::CGContext>& context);

    // Renders the part `from` of the image and draws it with its bottom-left corner at `at`
    // (the context's y-up space). Every RuntimeException on the way (a nil image included) is
    // logged through PlatformLog and swallowed.
    void drawImageAtPointFromRect(const std::shared_ptr<CIImage>& image, OSLib::CGPoint at, OSLib::CGRect from);
    // A new Core Graphics image of the part, with one reference that the caller must release
    // (hand it to OSLib::CGImageRef). nullptr on a wrapper whose object is nil or for an empty
    // part. A nil image raises NilObjectException.
    CGImage* createCGImageFromRect(const std::shared_ptr<CIImage>& image, OSLib::CGRect from);
    void reclaimResources();
    void clearCaches();

private:
    std::shared_ptr<OSLib::CGContext> _cgcontext;
};

}  // namespace CocoaLibMod
