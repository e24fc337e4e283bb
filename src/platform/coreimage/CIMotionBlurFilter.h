#pragma once
// CIMotionBlur: the input image smeared along a direction ("inputAngle", radians from the x axis,
// default 0) over "inputRadius" pixels to each side (default 20): every output pixel is the even
// average of 2·ceil(radius) + 1 samples spaced along that segment, transparent beyond the
// input. The extent grows by the radius on each side along the direction. The radius is taken
// as 0 when negative or not a number and at most kMaxRadius.
#include "platform/coreimage/CIFilterDefinition.h"

class CIMotionBlurFilter {
public:
    static constexpr double kMaxRadius = 1000;
    static CIFilterDefinition Definition();
};
