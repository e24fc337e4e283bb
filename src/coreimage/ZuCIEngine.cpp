#include "coreimage/ZuCIEngine.h"

#include <cmath>
#include <functional>
#include <vector>

#include "coreimage/ZuCIKernels.h"

namespace ZuCoreImage {

namespace {

// 2^28 = 268,435,456 pixels. Together with the side limit it bounds what the affine transform may
// enlarge to.
constexpr double kMaxPixels = double(1 << 28);
constexpr double kMaxSide = 32768.0;

// What a kernel sees: the parameters over the defaults, read with clamps, and the geometry that
// turns Core Image units (y up) into pixel rows of the input.
class Inputs {
public:
    // Keeps references only, so the parameters, defaults and image must outlive it; it is built
    // for the duration of one call.
    Inputs(const Params& p, const Params& defaults, const ZuCIImage& image) : m_p(p), m_d(defaults), m_image(image) {}

    double Number(const QString& key, double lo, double hi) const {
        double v = NumberOf(m_p, key);
        // Finiteness is tested before clamping because std::clamp passes a NaN through. The order
        // is the set value, the table's default, then 0.
        if (!std::isfinite(v)) v = NumberOf(m_d, key);
        if (!std::isfinite(v)) v = 0;
        return std::clamp(v, lo, hi);
    }
    // A length in input pixels.
    double Length(const QString& key, double lo, double hi) const {
        // Scales first and clamps after, so the limits are in pixels: a radius of 10 at unit scale
        // 0.5 becomes 5. The wide inner range only keeps the product finite.
        return std::clamp(Number(key, -1e9, 1e9) * m_image.UnitScale(), lo, hi);
    }
    double UnitScale() const { return m_image.UnitScale(); }
    // Taken from the unscaled number, so a reduced picture gets the same seed as the full one.
    uint32_t Seed(const QString& key) const { return Kernels::SeedOf(Number(key, -1e9, 1e9)); }
    Kernels::Point Position(const QString& key) const {
        Vector2 v = VectorOf(m_p, key);
        // Falls back as a whole: one bad coordinate replaces both with the default's.
        if (!std::isfinite(v.x) || !std::isfinite(v.y)) v = VectorOf(m_d, key);
        const Extent& e = m_image.GetExtent();
        const double u = m_image.UnitScale();
        // Far-away centres are as good as 1e7 pixels away: keeps the arithmetic finite.
        return {std::clamp((v.x - e.x) * u, -1e7, 1e7), std::clamp((e.y + e.height - v.y) * u, -1e7, 1e7)};
    }
    // A missing transform, or a scale that is zero, negative or not finite, counts as 1; other
    // scales are held between 1e-4 and 16.
    double Scale(const QString& key) const {
        const Value* v = Find(m_p, key);
        if (v && std::holds_alternative<Transform>(*v)) {
            const double s = std::get<Transform>(*v).scale;
            if (std::isfinite(s) && s > 0) return std::clamp(s, 1e-4, 16.0);
        }
        return 1.0;
    }

private:
    static const Value* Find(const Params& p, const QString& key) {
        auto it = p.find(key);
        return it == p.end() ? nullptr : &it->second;
    }
    // NAN stands for a missing key and for a value of another type alike, which sends Number on to
    // its fallback. VectorOf does the same with a pair of NANs.
    static double NumberOf(const Params& p, const QString& key) {
        const Value* v = Find(p, key);
        return v && std::holds_alternative<double>(*v) ? std::get<double>(*v) : NAN;
    }
    static Vector2 VectorOf(const Params& p, const QString& key) {
        const Value* v = Find(p, key);
        return v && std::holds_alternative<Vector2>(*v) ? std::get<Vector2>(*v) : Vector2{NAN, NAN};
    }
    const Params& m_p;
    const Params& m_d;
    const ZuCIImage& m_image;
};

using Kernel = std::function<QImage(const QImage& pixels, const Inputs& in)>;
// A per-pixel colour kernel: premultiplied pixels without a mask, else a picture's straight
// colours with its mask (ZuCIKernels.h).
using ColourKernel = std::function<QImage(const QImage& pixels, const QImage* straightMask, const Inputs& in)>;

// A kernel's fused form for an input held straight (Kernels::PixellatePlaced...): its result as a
// picture's colours and mask, or null colours where it takes no such road.
using PlacedKernel = std::function<StraightPixels(const StraightPixels& straight, const Inputs& in)>;

struct Spec {
    QString name;
    Params defaults;
    Kernel kernel;      // null for the affine transform, which changes the extent
    ColourKernel colour = nullptr;  // the colour filters': an input held straight stays straight
    PlacedKernel placed = nullptr;
};

Spec Colour(const char* name, Params defaults, ColourKernel colour) {
    Kernel kernel = [colour](const QImage& p, const Inputs& in) { return colour(p, nullptr, in); };
    return {QString::fromLatin1(name), std::move(defaults), std::move(kernel), std::move(colour)};
}

const QString kImage = QStringLiteral("inputImage");

Params Defaults(std::initializer_list<std::pair<const char*, Value>> list) {
    Params p;
    for (const auto& [k, v] : list) p[QString::fromLatin1(k)] = v;
    return p;
}

const std::vector<Spec>& Specs() {
    using namespace Kernels;
    static const std::vector<Spec> specs = [] {
        const Vector2 c150{150, 150};
        std::vector<Spec> s;
        s.push_back({"CIGaussianBlur", Defaults({{"inputRadius", 10.0}}), [](const QImage& p, const Inputs& in) {
                         return GaussianBlur(p, in.Length("inputRadius", 0, kMaxLength));
                     },
                     nullptr, [](const StraightPixels& p, const Inputs& in) {
                         return GaussianBlurPlaced(p, in.Length("inputRadius", 0, kMaxLength));
                     }});
        s.push_back({"CIUnsharpMask", Defaults({{"inputRadius", 2.5}, {"inputIntensity", 0.5}}),
                     [](const QImage& p, const Inputs& in) {
                         return UnsharpMask(p, in.Length("inputRadius", 0, kMaxLength), in.Number("inputIntensity", -10, 10));
                     }});
        s.push_back({"CIBloom", Defaults({{"inputRadius", 10.0}, {"inputIntensity", 0.5}}), [](const QImage& p, const Inputs& in) {
                         return Bloom(p, in.Length("inputRadius", 0, kMaxLength), in.Number("inputIntensity", -10, 10));
                     }});
        s.push_back({"CIGloom", Defaults({{"inputRadius", 10.0}, {"inputIntensity", 0.5}}), [](const QImage& p, const Inputs& in) {
                         return Gloom(p, in.Length("inputRadius", 0, kMaxLength), in.Number("inputIntensity", -10, 10));
                     }});
        s.push_back({"CIEdgeWork", Defaults({{"inputRadius", 3.0}}), [](const QImage& p, const Inputs& in) {
                         return EdgeWork(p, in.Length("inputRadius", 0, kMaxLength));
                     },
                     nullptr, [](const StraightPixels& p, const Inputs& in) {
                         return EdgeWorkPlaced(p, in.Length("inputRadius", 0, kMaxLength));
                     }});
        s.push_back({"CIEdges", Defaults({{"inputIntensity", 1.0}}), [](const QImage& p, const Inputs& in) {
                         // Differences per unit: the same edges on a reduced picture.
                         return Edges(p, in.Number("inputIntensity", -100, 100) * in.UnitScale());
                     },
                     nullptr, [](const StraightPixels& p, const Inputs& in) {
                         return EdgesPlaced(p, in.Number("inputIntensity", -100, 100) * in.UnitScale());
                     }});
        s.push_back({"CINoiseReduction", Defaults({{"inputNoiseLevel", 0.02}, {"inputSharpness", 0.4}}),
                     [](const QImage& p, const Inputs& in) {
                         return NoiseReduction(p, in.Number("inputNoiseLevel", 0, 1), in.Number("inputSharpness", -10, 10));
                     },
                     nullptr, [](const StraightPixels& p, const Inputs& in) {
                         return NoiseReductionPlaced(p, in.Number("inputNoiseLevel", 0, 1), in.Number("inputSharpness", -10, 10));
                     }});
        s.push_back({"CIMotionBlur", Defaults({{"inputRadius", 20.0}, {"inputAngle", 0.0}}), [](const QImage& p, const Inputs& in) {
                         // The angle turns counter-clockwise with y up; the kernel's rows grow downwards.
                         return MotionBlur(p, in.Length("inputRadius", 0, kMaxLength), in.Number("inputAngle", -1e6, 1e6));
                     },
                     nullptr, [](const StraightPixels& p, const Inputs& in) {
                         return MotionBlurPlaced(p, in.Length("inputRadius", 0, kMaxLength), in.Number("inputAngle", -1e6, 1e6));
                     }});
        s.push_back({"CIZoomBlur", Defaults({{"inputCenter", c150}, {"inputAmount", 20.0}}), [](const QImage& p, const Inputs& in) {
                         return ZoomBlur(p, in.Position("inputCenter"), in.Length("inputAmount", 0, kMaxLength));
                     }});
        s.push_back(Colour("CIColorControls", Defaults({{"inputSaturation", 1.0}, {"inputBrightness", 0.0}, {"inputContrast", 1.0}}),
                           [](const QImage& p, const QImage* mask, const Inputs& in) {
                               return ColorControls(p, in.Number("inputSaturation", -100, 100), in.Number("inputBrightness", -100, 100),
                                                    in.Number("inputContrast", -100, 100), mask);
                           }));
        s.push_back(Colour("CIExposureAdjust", Defaults({{"inputEV", 0.0}}), [](const QImage& p, const QImage* mask, const Inputs& in) {
            return ExposureAdjust(p, in.Number("inputEV", -64, 64), mask);
        }));
        s.push_back(Colour("CIGammaAdjust", Defaults({{"inputPower", 1.0}}), [](const QImage& p, const QImage* mask, const Inputs& in) {
            return GammaAdjust(p, in.Number("inputPower", 0, 1000), mask);
        }));
        s.push_back(Colour("CIHueAdjust", Defaults({{"inputAngle", 0.0}}), [](const QImage& p, const QImage* mask, const Inputs& in) {
            return HueAdjust(p, in.Number("inputAngle", -1e6, 1e6), mask);
        }));
        s.push_back(Colour("CISepiaTone", Defaults({{"inputIntensity", 1.0}}), [](const QImage& p, const QImage* mask, const Inputs& in) {
            return SepiaTone(p, in.Number("inputIntensity", -100, 100), mask);
        }));
        s.push_back(Colour("CIColorPosterize", Defaults({{"inputLevels", 6.0}}), [](const QImage& p, const QImage* mask, const Inputs& in) {
            return ColorPosterize(p, in.Number("inputLevels", 2, 256), mask);
        }));
        s.push_back({"CIPixellate", Defaults({{"inputCenter", c150}, {"inputScale", 8.0}}), [](const QImage& p, const Inputs& in) {
                         return Pixellate(p, in.Position("inputCenter"), in.Length("inputScale", 1, kMaxLength));
                     },
                     nullptr, [](const StraightPixels& p, const Inputs& in) {
                         return PixellatePlaced(p, in.Position("inputCenter"), in.Length("inputScale", 1, kMaxLength));
                     }});
        s.push_back({"CICrystallize", Defaults({{"inputCenter", c150}, {"inputRadius", 20.0}}), [](const QImage& p, const Inputs& in) {
                         return Crystallize(p, in.Position("inputCenter"), in.Length("inputRadius", 1, kMaxLength), in.Seed("inputRadius"));
                     },
                     nullptr, [](const StraightPixels& p, const Inputs& in) {
                         return CrystallizePlaced(p, in.Position("inputCenter"), in.Length("inputRadius", 1, kMaxLength),
                                                  in.Seed("inputRadius"));
                     }});
        s.push_back({"CIPointillize", Defaults({{"inputCenter", c150}, {"inputRadius", 20.0}}), [](const QImage& p, const Inputs& in) {
                         return Pointillize(p, in.Position("inputCenter"), in.Length("inputRadius", 1, kMaxLength), in.Seed("inputRadius"));
                     }});
        s.push_back({"CIKaleidoscope", Defaults({{"inputCenter", c150}, {"inputCount", 6.0}, {"inputAngle", 0.0}}),
                     [](const QImage& p, const Inputs& in) {
                         return Kaleidoscope(p, in.Position("inputCenter"), int(in.Number("inputCount", 1, 64)),
                                             in.Number("inputAngle", -1e6, 1e6));
                     }});
        s.push_back({"CITriangleTile", Defaults({{"inputCenter", c150}, {"inputAngle", 0.0}, {"inputWidth", 100.0}}),
                     [](const QImage& p, const Inputs& in) {
                         return TriangleTile(p, in.Position("inputCenter"), in.Number("inputAngle", -1e6, 1e6),
                                             in.Length("inputWidth", 1, 100000));
                     }});
        s.push_back({"CIAffineTransform", Defaults({{"inputTransform", Transform{}}}), nullptr});
        return s;
    }();
    return specs;
}

// Matches the exact name, case included. The pointer goes into the static table and stays valid.
const Spec* FindSpec(const QString& name) {
    for (const Spec& s : Specs())
        if (s.name == name) return &s;
    return nullptr;
}

}  // namespace

std::unique_ptr<EngineFilter> EngineFilter::New(const QString& name) {
    // SetDefaults and OutputImage use the table entry without a null check, so an EngineFilter may
    // exist only for a name in the table. The constructor is private to keep that rule here.
    if (!FindSpec(name)) throw UnknownFilterException(QStringLiteral("No filter named ") + name);
    std::unique_ptr<EngineFilter> f(new EngineFilter(name));
    f->SetDefaults();
    return f;
}

bool EngineFilter::Knows(const QString& name) { return FindSpec(name) != nullptr; }

bool EngineFilter::NeedsFullResolution(const QString& name) {
    // Edges, edge work and noise reduction measure differences between neighbours; the cell
    // filters take the colour of single pixels (a cell's centre), which a reduced picture has
    // averaged with its neighbours; posterizing and gamma are curves per pixel, so the curve of an
    // average is not the average of the curve; the kaleidoscope and the triangle tile repeat the
    // pixels of one small area (its edge pixels over wide bands when the centre lies at an edge).
    static const QStringList names{QStringLiteral("CIEdges"),        QStringLiteral("CIEdgeWork"),     QStringLiteral("CINoiseReduction"),
                                   QStringLiteral("CIPixellate"),    QStringLiteral("CICrystallize"),  QStringLiteral("CIPointillize"),
                                   QStringLiteral("CIColorPosterize"), QStringLiteral("CIGammaAdjust"), QStringLiteral("CIKaleidoscope"),
                                   QStringLiteral("CITriangleTile")};
    return names.contains(name);
}

QStringList EngineFilter::Names() {
    QStringList names;
    for (const Spec& s : Specs()) names << s.name;
    return names;
}

// Starts over from the table: values set earlier are dropped, including those under keys that have
// no default.
void EngineFilter::SetDefaults() {
    const Spec* spec = FindSpec(m_name);
    // The input image is no parameter with a default: it stays.
    Params p = spec->defaults;
    if (auto it = m_params.find(kImage); it != m_params.end()) p[kImage] = it->second;
    m_params = std::move(p);
}

// Takes a value of whatever type under whatever key. Rendering ignores keys the kernel does not
// read, and a value of the wrong type counts as missing.
void EngineFilter::SetValue(const QString& key, const Value& value) { m_params[key] = value; }

const Value* EngineFilter::GetValue(const QString& key) const {
    auto it = m_params.find(key);
    return it == m_params.end() ? nullptr : &it->second;
}

ZuCIImagePtr EngineFilter::OutputImage() const {
    const Value* v = GetValue(kImage);
    if (!v || !std::holds_alternative<ZuCIImagePtr>(*v) || !std::get<ZuCIImagePtr>(*v)) return nullptr;
    const ZuCIImagePtr input = std::get<ZuCIImagePtr>(*v);
    const Spec* spec = FindSpec(m_name);
    Params snapshot = m_params;
    snapshot.erase(kImage);
    const Extent& e = input->GetExtent();
    if (!spec->kernel) {
        // Scales the extent about the origin; the output is rendered at one pixel per unit, and a
        // picture reduced by the same factor beforehand passes through untouched.
        double s = Inputs(snapshot, spec->defaults, *input).Scale(QStringLiteral("inputTransform"));
        // No transform makes a picture beyond the engine's pixel budget.
        const double area = std::max(1.0, e.width * e.height), side = std::max({1.0, e.width, e.height});
        s = std::min({s, std::sqrt(kMaxPixels / area), kMaxSide / side});
        const Extent out{e.x * s, e.y * s, e.width * s, e.height * s};
        if (input->HoldsStraight() && input->PixelWidth() == PixelSide(out.width, 1.0) &&
            input->PixelHeight() == PixelSide(out.height, 1.0)) {
            // Passed through held straight, as a picture's colours and mask.
            return ZuCIImage::FromStraightRecipe(out, 1.0, [input] { return input->Straight(); });
        }
        return ZuCIImage::FromRecipe(out, 1.0, [input, out] {
            const QImage& pixels = input->Pixels();
            const int w = PixelSide(out.width, 1.0), h = PixelSide(out.height, 1.0);
            if (pixels.isNull() || w < 1 || h < 1) return QImage();
            if (pixels.width() == w && pixels.height() == h) return pixels;
            return Kernels::Resample(pixels, w, h);
        });
    }
    if (spec->colour && input->HoldsStraight()) {
        // A colour change of a picture's own colours: the mask passes through, nothing is
        // premultiplied (Core Image's colour kernels work on straight colours too).
        return ZuCIImage::FromStraightRecipe(e, input->UnitScale(), [input, snapshot = std::move(snapshot), spec] {
            const StraightPixels& s = input->Straight();
            if (s.colours.isNull()) return StraightPixels{};
            return StraightPixels{spec->colour(s.colours, &s.mask, Inputs(snapshot, spec->defaults, *input)), s.mask};
        });
    }
    auto make = [input, snapshot, spec] {
        const QImage& pixels = input->Pixels();
        if (pixels.isNull()) return QImage();
        return spec->kernel(pixels, Inputs(snapshot, spec->defaults, *input));
    };
    if (spec->placed && input->HoldsStraight()) {
        // Placed as a picture's colours and mask, its kernel may read the input's and write them
        // itself, with no premultiplied pictures between.
        return ZuCIImage::FromRecipe(e, input->UnitScale(), make, [input, snapshot, spec, make] {
            const StraightPixels& s = input->Straight();
            if (s.colours.isNull()) return StraightPixels{};
            StraightPixels placed = spec->placed(s, Inputs(snapshot, spec->defaults, *input));
            return placed.colours.isNull() ? Kernels::PlacedPixels(make()) : placed;
        });
    }
    return ZuCIImage::FromRecipe(e, input->UnitScale(), std::move(make));
}

QImage RenderFilter(const QString& name, const QImage& input, const Params& params) {
    auto f = EngineFilter::New(name);
    for (const auto& [k, v] : params) f->SetValue(k, v);
    // Set after the parameters, so an "inputImage" among them is replaced by the given pixels.
    f->SetValue(kImage, ZuCIImage::FromPixels(input));
    const ZuCIImagePtr out = f->OutputImage();
    return out ? out->Pixels() : QImage();
}

}  // namespace ZuCoreImage
