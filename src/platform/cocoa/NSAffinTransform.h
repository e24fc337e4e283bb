#pragma once
// CocoaLibMod::NSAffinTransform: Foundation's NSAffineTransform (the wrapper's name lacks the
// "e", the class name given to the runtime has it). The instance messages change the wrapped
// transform; every holder of the object sees the change.
#include "platform/cocoa/NSObject.h"
#include "platform/objc/NSAffineTransformObject.h"

namespace CocoaLibMod {

class NSAffinTransform : public NSObject {
public:
    using NSObject::NSObject;
    QString ClassName() const override { return QStringLiteral("CocoaLibMod.NSAffinTransform"); }
    static CocoaLibMod::CocoaClass& CocoaClass();

    // A new identity transform; nullptr when Foundation answers nil.
    static std::shared_ptr<NSAffinTransform> transform();

    // Each prepends its step: it acts before what the transform held (Foundation's order).
    void translateXByYBy(float x, float y);
    void rotateByDegrees(float angle);
    void rotateByRadians(float angle);
    void scaleBy(float factor);
    // The matrix; the identity's zero form (all 0) on a wrapper whose object is nil.
    NSAffineTransformStruct transformStruct();
};

}  // namespace CocoaLibMod
