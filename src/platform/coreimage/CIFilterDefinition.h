#pragma once
// What the filter engine knows of one Core Image filter: its name ("CIMotionBlur"), its
// categories (the values of the kCICategory constants, "CICategoryBlur"), its input parameters
// with their kinds and defaults, and how it turns its inputs into an output recipe.
// A new filter is one definition registered with CIFilterRegistry; see CIMotionBlurFilter.
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>
#include <vector>

#include "platform/coreimage/CIImageNode.h"

class CIFilterInputs;

enum class CIParameterKind {
    Image,      // a CIImage; no default
    Number,     // an NSNumber
    Vector,     // a CIVector
    Color,      // a CIColor (red, green, blue, alpha)
    Transform,  // an NSAffineTransform; the default is the identity
    String,     // an NSString
};

struct CIParameterSpec {
    QString key;
    CIParameterKind kind = CIParameterKind::Number;
    double number = 0;           // default of a number
    std::vector<float> values;   // default of a vector, or of a colour (r, g, b, a)
    QString text;                // default of a text

    static CIParameterSpec Image(const QString& key) { return make(key, CIParameterKind::Image); }
    static CIParameterSpec Transform(const QString& key) { return make(key, CIParameterKind::Transform); }
    static CIParameterSpec Number(const QString& key, double value) {
        CIParameterSpec s = make(key, CIParameterKind::Number);
        s.number = value;
        return s;
    }
    static CIParameterSpec Vector(const QString& key, std::vector<float> value) {
        CIParameterSpec s = make(key, CIParameterKind::Vector);
        s.values = std::move(value);
        return s;
    }
    static CIParameterSpec Color(const QString& key, std::vector<float> rgba) {
        CIParameterSpec s = make(key, CIParameterKind::Color);
        s.values = std::move(rgba);
        return s;
    }
    static CIParameterSpec String(const QString& key, const QString& value) {
        CIParameterSpec s = make(key, CIParameterKind::String);
        s.text = value;
        return s;
    }

private:
    static CIParameterSpec make(const QString& key, CIParameterKind kind) {
        CIParameterSpec s;
        s.key = key;
        s.kind = kind;
        return s;
    }
};

struct CIFilterDefinition {
    QString name;
    QStringList categories;
    std::vector<CIParameterSpec> parameters;
    // The output recipe; nullptr when the inputs give no image (no input image, for one).
    // Runs on the thread that asks for "outputImage"; must not keep the inputs object.
    std::function<CIImageNodePtr(const CIFilterInputs& inputs)> apply;

    const CIParameterSpec* Find(const QString& key) const;
};
