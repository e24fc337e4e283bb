#pragma once
// The 21 Core Image filter setting dialogs, each a table on CIFilterDialogFrame and an
// updateFilter that sets its filter class's parameters from the sliders (a filter of any other
// class, or none, is left alone). Angles are given in degrees and reach the filter in radians
// through the constant 3.141592; values the setters take in single precision are rounded to it.
//
// Main thread only.
#include <memory>

#include "coreimage/dialogs/CIFilterDialogFrame.h"

#define ZU_CI_DIALOG_CLASS(Class)                                       \
    class Class : public CIFilterDialogFrame {                          \
        Q_OBJECT                                                        \
    public:                                                             \
        Class();                                                        \
        static const CIDialogSpec& Spec();                              \
        void Event_updateFilter(const ZuCIFilterPtr& filter) override;  \
    };

ZU_CI_DIALOG_CLASS(WinCustomCIHSVAdjust)
ZU_CI_DIALOG_CLASS(WinCIColorControls)
ZU_CI_DIALOG_CLASS(WinCIExposureAdjust)
ZU_CI_DIALOG_CLASS(WinCIGammaAdjust)
ZU_CI_DIALOG_CLASS(WinCIGaussianBlur)
ZU_CI_DIALOG_CLASS(WinCIUnsharpMask)
ZU_CI_DIALOG_CLASS(WinCINoiseReduction)
ZU_CI_DIALOG_CLASS(WinCIMotionBlur)
ZU_CI_DIALOG_CLASS(WinCIZoomBlur)
ZU_CI_DIALOG_CLASS(WinCICrystallize)
ZU_CI_DIALOG_CLASS(WinCIBloom)
ZU_CI_DIALOG_CLASS(WinCIGloom)
ZU_CI_DIALOG_CLASS(WinCIEdgeWork)
ZU_CI_DIALOG_CLASS(WinCIEdges)
ZU_CI_DIALOG_CLASS(WinCIPixellate)
ZU_CI_DIALOG_CLASS(WinCIPointillize)
ZU_CI_DIALOG_CLASS(WinCIKaleidoscope)
ZU_CI_DIALOG_CLASS(WinCITriangleTile)
ZU_CI_DIALOG_CLASS(WinCICHueAdjust)
ZU_CI_DIALOG_CLASS(WinCISepiaTone)
ZU_CI_DIALOG_CLASS(WinCIColorPosterize)

#undef ZU_CI_DIALOG_CLASS

namespace CIFilterDialogs {
// The dialog for the filter's class, tested in a fixed order by is-a; nullptr for none.
std::unique_ptr<ZuCoreImageSettingDialog> NewDialogFor(const ZuCIFilterPtr& filter);
}  // namespace CIFilterDialogs
