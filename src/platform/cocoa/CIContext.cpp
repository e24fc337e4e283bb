/*
 * Wraps a Core Image context that draws into a Core Graphics context or makes new images from
 * parts of a CIImage. The factory taking a shared pointer builds on the one taking a raw handle
 * and then stores the pointer, which ties the target's life to the wrapper. Drawing logs its
 * runtime failures, whereas image creation lets them reach the caller.
 */
#include "platform/cocoa/CIContext.h"

#include "framework/Exceptions.h"
#include "platform/CGContext.h"
#include "platform/CGImage.h"
#include "platform/PlatformLog.h"
#include "platform/cocoa/CIImage.h"
#include "platform/cocoa/MessageFrame.h"

namespace CocoaLibMod {

CIContext::~CIContext() { _cgcontext.reset(); }

CocoaLibMod::CocoaClass& CIContext::CocoaClass() {
    static CocoaLibMod::CocoaClass cls(QStringLiteral("CIContext"), QStringLiteral("com.apple.QuartzCore"));
    return cls;
}

std::shared_ptr<CIContext> CIContext::contextWithCGContext(void* cgContext) {
    MessageFrame frame;
    const id answer = frame
                          .Send(CocoaClass().Ref(), "contextWithCGContext:options:",
                                {ObjcValue::Pointer(cgContext), ObjcValue::Object(nullptr)})
                          .ToObject();
    // Neither nil rule: a nil answer is wrapped as well.
    return std::make_shared<CIContext>(answer, true);
}

std::shared_ptr<CIContext> CIContext::contextWithCGContext(const std::shared_ptr<OSLib::CGContext>& context) {
    if (!context) throw NilObjectException(QStringLiteral("CocoaLibMod.CIContext.contextWithCGContext: no context"));
    std::shared_ptr<CIContext> made = contextWithCGContext(context->GetHandle());
    // The assignment needs no null check, since the handle factory returns a wrapper even for a
    // nil answer. Without this reference the target could go while the wrapper still draws into
    // it.
    made->_cgcontext = context;
    return made;
}

void CIContext::drawImageAtPointFromRect(const std::shared_ptr<CIImage>& image, OSLib::CGPoint at,
                                         OSLib::CGRect from) {
    // Rendering runs on task threads too, where no dialog may open: failures go to the log.
    try {
        // Thrown inside the try on purpose, so that a missing image ends in the log like a failed
        // send. Exceptions that are not a RuntimeException still leave the method.
        if (!image) throw NilObjectException(QStringLiteral("no image"));
        MessageFrame frame;
        frame.Send(Ref(), "drawImage:atPoint:fromRect:",
                   {ObjcValue::Object(image->Ref()), ObjcValue::Struct(at), ObjcValue::Struct(from)});
    } catch (const RuntimeException& e) {
        PlatformLog::LogError(QStringLiteral("CIContext.drawImageAtPointFromRect"),
                              e.TypeName() + QStringLiteral(": ") + e.Message());
    }
}

// The cast gives nullptr for a nil answer and for an object that is not a CGImage. The result is a
// plain pointer, so the reference it carries is not released here.
CGImage* CIContext::createCGImageFromRect(const std::shared_ptr<CIImage>& image, OSLib::CGRect from) {
    if (!image) throw NilObjectException(QStringLiteral("CocoaLibMod.CIContext.createCGImageFromRect: no image"));
    MessageFrame frame;
    return dynamic_cast<CGImage*>(
        frame.Send(Ref(), "createCGImage:fromRect:", {ObjcValue::Object(image->Ref()), ObjcValue::Struct(from)})
            .ToObject());
}

void CIContext::reclaimResources() {
    MessageFrame frame;
    frame.Send(Ref(), "reclaimResources");
}

void CIContext::clearCaches() {
    MessageFrame frame;
    frame.Send(Ref(), "clearCaches");
}

}  // namespace CocoaLibMod
