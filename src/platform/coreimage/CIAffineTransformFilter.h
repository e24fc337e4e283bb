#pragma once
// CIAffineTransform: the input image mapped through an affine transform ("inputTransform", an
// NSAffineTransform; the identity by default), sampled bilinearly. The output extent is the
// bounding box of the transformed input extent; a transform that cannot be inverted gives an
// empty image.
#include "platform/coreimage/CIFilterDefinition.h"

class CIAffineTransformFilter {
public:
    static CIFilterDefinition Definition();
};
