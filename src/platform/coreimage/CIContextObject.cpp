/*
 * Turns an image recipe into pixels, either drawn into the borrowed context or returned as a new
 * image. Both routes widen the requested rectangle to whole pixels and render the image's node for
 * that part through CIRenderer. Infinite and empty requests are turned away before rendering.
 */
#include "platform/coreimage/CIContextObject.h"

#include <QImage>

#include "platform/CGContext.h"
#include "platform/CGImage.h"
#include "platform/coreimage/CIImageObject.h"
#include "platform/coreimage/CIRenderer.h"
#include "platform/objc/ObjcRuntime.h"

CIContextObject::CIContextObject(void* cgContext)
    : ObjcObject(ObjcRuntime::objc_getClass(QStringLiteral("CIContext"))), m_cgContext(cgContext) {}

bool CIContextObject::DrawImage(const CIImageObject& image, OSLib::CGPoint at, OSLib::CGRect from) {
    const CIExtent wanted = CIExtent::FromCGRect(from);
    if (wanted.infinite) return false;
    const CIPixelRect part = CIPixelRect::Enclosing(wanted);
    if (part.IsEmpty()) return true;
    const QImage pixels = CIRenderer::Render(*image.Node(), part);
    if (pixels.isNull()) return false;
    OSLib::CGContext* context = OSLib::CGContext::FromRef(m_cgContext);
    if (!context) return true;
    // The whole pixels around a fractional source part keep their place relative to the point.
    const OSLib::CGRect to{float(at.x + (part.x - wanted.x)), float(at.y + (part.y - wanted.y)), float(part.width),
                           float(part.height)};
    // With from.x = 10.3 and at.x = 100 the part starts at pixel 10, so drawing starts at 99.7 and
    // source position 10.3 still lands on 100.
    context->DrawQImage(pixels, to);
    return true;
}

CGImage* CIContextObject::CreateCGImage(const CIImageObject& image, OSLib::CGRect from) {
    const CIExtent wanted = CIExtent::FromCGRect(from);
    if (wanted.infinite) return nullptr;
    const CIPixelRect part = CIPixelRect::Enclosing(wanted);
    if (part.IsEmpty()) return nullptr;
    QImage pixels = CIRenderer::Render(*image.Node(), part);
    if (pixels.isNull()) return nullptr;
    return CGImageCreateWithQImage(std::move(pixels));
}
