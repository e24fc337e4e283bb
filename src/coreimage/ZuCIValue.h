#pragma once
// The values the engine's filters take, in Core Image's kinds: numbers, two-component vectors
// (positions in Core Image units, y up), colours (0 to 1), texts, images and affine transforms
// (this engine's transforms are uniform scales: the chain renderer's preview is their one user).
#include <QString>

#include <map>
#include <variant>

#include "coreimage/ZuCIImage.h"

namespace ZuCoreImage {

struct Vector2 {
    double x = 0;
    double y = 0;
};

struct ColorValue {
    double r = 0;
    double g = 0;
    double b = 0;
    double a = 1;
};

struct Transform {
    double scale = 1.0;
};

using Value = std::variant<double, Vector2, ColorValue, QString, ZuCIImagePtr, Transform>;
using Params = std::map<QString, Value>;

}  // namespace ZuCoreImage
