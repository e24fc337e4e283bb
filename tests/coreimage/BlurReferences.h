#pragma once
// The directional blurs by their definitions, one pixel at a time: many bilinear samples along
// each pixel's path or streak. They take hundreds of samples for every pixel; the build compiles
// this file optimised even where the tests themselves are not (see tavra_tests).
#include <QImage>

#include "coreimage/ZuCIKernels.h"

namespace CoreImageTest {

// The mean along the path by its definition: 401 bilinear samples evenly spread over the path
// through the pixel, as long as twice the radius, each coordinate clamped to the picture.
QImage PathMean(const QImage& src, double radius, double angle);

// The zoom blur by its definition: 161 bilinear samples evenly spread over the streak from the
// pixel towards the centre, as long as the amount but never past the centre, each coordinate
// clamped to the picture.
QImage StreakMean(const QImage& src, ZuCoreImage::Kernels::Point center, double amount);

// The zoom blur by its definition, in doubles: the streak from the pixel's centre towards the
// centre, as long as the amount but never past the centre, n = its length rounded up plus one
// samples (2 to 48) evenly spread over it, each bilinear with edges extended; their mean. A streak
// under half a pixel leaves the pixel as it is.
QImage ZoomByDefinition(const QImage& src, ZuCoreImage::Kernels::Point center, double amount);

}  // namespace CoreImageTest
