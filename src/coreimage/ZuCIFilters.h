#pragma once
// The 21 filter classes: each binds one engine filter to its Japanese display name and turns typed
// setter arguments into the base's keyed parameters. Class names are stored data (archives hold
// them), bare and without a module. Setters neither check nor clamp: the engine clamps when it
// renders. Threads and failures as ZuCIFilter.
#include "coreimage/ZuCIFilter.h"

#define ZU_CI_FILTER_CLASS(Class)                                            \
    class Class : public ZuCIFilter {                                        \
    public:                                                                  \
        Class();                                                             \
        QString ClassName() const override { return QStringLiteral(#Class); }

ZU_CI_FILTER_CLASS(ZuCIKaleidoscope)
    void inputCenter(float x, float y, bool relative);
    void inputAngle(float angle);
};
ZU_CI_FILTER_CLASS(ZuCIUnsharpMask)
    void inputRadius(float radius);
    void inputIntensity(float intensity);
};
ZU_CI_FILTER_CLASS(ZuCIAffineTransform)
    // A uniform scale about the origin (the engine's transforms are scales).
    void inputTransform(double scale);
};
ZU_CI_FILTER_CLASS(ZuCICrystallize)
    // Absolute; reaches the engine only, the archive does not carry it.
    void inputCenter(float x, float y);
    void inputRadius(int32_t radius);
};
ZU_CI_FILTER_CLASS(ZuCISepiaTone)
    void inputIntensity(float intensity);
};
ZU_CI_FILTER_CLASS(ZuCIColorPosterize)
    void inputLevels(float levels);
};
ZU_CI_FILTER_CLASS(ZuCIHueAdjust)
    void inputAngle(double angle);
};
ZU_CI_FILTER_CLASS(ZuCIColorControls)
    void inputSaturation(float value);
    void inputBrightness(float value);
    void inputContrast(float value);
};
ZU_CI_FILTER_CLASS(ZuCIExposureAdjust)
    void inputEV(float ev);
};
ZU_CI_FILTER_CLASS(ZuCIGammaAdjust)
    void inputPower(float power);
};
ZU_CI_FILTER_CLASS(ZuCIBloom)
    void inputRadius(float radius);
    void inputIntensity(float intensity);
};
ZU_CI_FILTER_CLASS(ZuCIEdgeWork)
    void inputRadius(float radius);
};
ZU_CI_FILTER_CLASS(ZuCIEdges)
    void inputIntensity(float intensity);
};
ZU_CI_FILTER_CLASS(ZuCIGloom)
    void inputRadius(float radius);
    void inputIntensity(float intensity);
};
ZU_CI_FILTER_CLASS(ZuCIPixellate)
    void inputScale(float scale);
    void inputCenter(float x, float y, bool relative);
};
ZU_CI_FILTER_CLASS(ZuCIPointillize)
    void inputRadius(float radius);
    // One number makes no centre: nothing is set, and the call is logged.
    void inputCenter(float value);
};
ZU_CI_FILTER_CLASS(ZuCITriangleTile)
    void inputCenter(float x, float y, bool relative);
    void inputAngle(float angle);
    void inputWidth(float width);
};
ZU_CI_FILTER_CLASS(ZuCIGaussianBlur)
    void inputRadius(float radius);
};
ZU_CI_FILTER_CLASS(ZuCIMotionBlur)
    void inputAngle(float angle);
    void inputRadius(float radius);
};
ZU_CI_FILTER_CLASS(ZuCINoiseReduction)
    void inputNoiseLevel(float level);
    void inputSharpness(float sharpness);
};
ZU_CI_FILTER_CLASS(ZuCIZoomBlur)
    void inputAmount(float amount);
    void inputCenter(float x, float y, bool relative);
};

#undef ZU_CI_FILTER_CLASS
