/*
 * Makes Core Image vectors of one or two floats through class messages to CIVector. Both factories
 * wrap the answer before their frame ends and pass a nil answer on as nullptr, so callers must
 * test the result.
 */
#include "platform/cocoa/CIVector.h"

#include "platform/cocoa/MessageFrame.h"

namespace CocoaLibMod {

CocoaLibMod::CocoaClass& CIVector::CocoaClass() {
    static CocoaLibMod::CocoaClass cls(QStringLiteral("CIVector"), QStringLiteral("com.apple.QuartzCore"));
    return cls;
}

std::shared_ptr<CIVector> CIVector::vectorWithXY(float x, float y) {
    MessageFrame frame;
    const id answer =
        frame.Send(CocoaClass().Ref(), "vectorWithX:Y:", {ObjcValue::Float(x), ObjcValue::Float(y)}).ToObject();
    return WrapAnswer<CIVector>(answer, NilRule::AnswerNil);
}

std::shared_ptr<CIVector> CIVector::vectorWithX(float x) {
    MessageFrame frame;
    const id answer = frame.Send(CocoaClass().Ref(), "vectorWithX:", {ObjcValue::Float(x)}).ToObject();
    return WrapAnswer<CIVector>(answer, NilRule::AnswerNil);
}

}  // namespace CocoaLibMod
