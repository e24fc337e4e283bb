/*
 * Wraps a mutable affine transform: transform() makes it, the step methods change it in place and
 * transformStruct() reads the matrix. The order of the steps matters, because a later step acts on
 * a point first.
 */
#include "platform/cocoa/NSAffinTransform.h"

#include "platform/cocoa/MessageFrame.h"

namespace CocoaLibMod {

CocoaLibMod::CocoaClass& NSAffinTransform::CocoaClass() {
    static CocoaLibMod::CocoaClass cls(QStringLiteral("NSAffineTransform"), QStringLiteral("com.apple.Foundation"));
    return cls;
}

std::shared_ptr<NSAffinTransform> NSAffinTransform::transform() {
    MessageFrame frame;
    const id answer = frame.Send(CocoaClass().Ref(), "transform").ToObject();
    return WrapAnswer<NSAffinTransform>(answer, NilRule::AnswerNil);
}

void NSAffinTransform::translateXByYBy(float x, float y) {
    MessageFrame frame;
    frame.Send(Ref(), "translateXBy:yBy:", {ObjcValue::Float(x), ObjcValue::Float(y)});
}

void NSAffinTransform::rotateByDegrees(float angle) {
    MessageFrame frame;
    frame.Send(Ref(), "rotateByDegrees:", {ObjcValue::Float(angle)});
}

void NSAffinTransform::rotateByRadians(float angle) {
    MessageFrame frame;
    frame.Send(Ref(), "rotateByRadians:", {ObjcValue::Float(angle)});
}

// After translateXByYBy(10, 0), scaleBy(2) takes the point (1, 0) first to (2, 0) and then to (12,
// 0).
void NSAffinTransform::scaleBy(float factor) {
    MessageFrame frame;
    frame.Send(Ref(), "scaleBy:", {ObjcValue::Float(factor)});
}

NSAffineTransformStruct NSAffinTransform::transformStruct() {
    MessageFrame frame;
    const ObjcValue answer = frame.Send(Ref(), "transformStruct");
    // A void answer carries no struct to read. The zeros returned instead are not the identity: as
    // a matrix they send every point to the origin.
    if (answer.IsVoid()) return NSAffineTransformStruct{0, 0, 0, 0, 0, 0};
    return answer.ToStruct<NSAffineTransformStruct>();
}

}  // namespace CocoaLibMod
