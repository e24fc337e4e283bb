#pragma once
// The engine's filters by their Core Image names ("CIGaussianBlur"): each name's input keys with
// Core Image's published defaults, and its output recipe. An EngineFilter is what Core Image's
// filter object was: a name, its current inputs and, on request, an output image that captures
// the inputs as they are at that moment (later changes make later outputs differ, not this one).
//
// Outputs keep the input's extent (edges extended, the result cropped to it); the affine transform
// scales the extent. Numbers are clamped to the engine's limits when rendering, and a number that
// is not finite takes the key's default, so no input makes a render allocate or loop without bound.
//
// Threads: an EngineFilter is used by one thread at a time; its output images by any number.
// Failure: New raises UnknownFilterException for a name the engine lacks; OutputImage answers null
// without an input image.
#include <QString>
#include <QStringList>

#include <memory>

#include "coreimage/ZuCIValue.h"
#include "framework/Exceptions.h"

namespace ZuCoreImage {

TAVRA_DECLARE_EXCEPTION(UnknownFilterException, RuntimeException)

// Longest blur radius, cell size or tile width in pixels a render uses.
constexpr double kMaxLength = 1000.0;

class EngineFilter {
public:
    // A filter of the name with every input at its default ("filterWithName:" and "setDefaults").
    static std::unique_ptr<EngineFilter> New(const QString& name);
    static bool Knows(const QString& name);
    static QStringList Names();
    // Whether the named filter's output hangs on detail finer than a reduced picture keeps
    // (differences between neighbouring pixels, the colour of single pixels, curves per pixel):
    // its settled preview renders it at full size and reduces the output, as the result reduced.
    static bool NeedsFullResolution(const QString& name);

    const QString& Name() const { return m_name; }
    void SetDefaults();
    void SetValue(const QString& key, const Value& value);
    // The input under the key; null when it has none.
    const Value* GetValue(const QString& key) const;
    ZuCIImagePtr OutputImage() const;

private:
    explicit EngineFilter(QString name) : m_name(std::move(name)) {}
    QString m_name;
    Params m_params;
};

// The pixels of a filter's output for an input of those pixels (for tests and benchmarks): the
// input at unit scale, the parameters over the defaults.
QImage RenderFilter(const QString& name, const QImage& input, const Params& params);

}  // namespace ZuCoreImage
