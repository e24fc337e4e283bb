/*
 * Ties picture editing menu items to the kind of editing step they need, and turns off those whose
 * kind the current step factory does not offer. Both the single query and the sweep over the bar
 * go through the same name lookup.
 */
#include "commands/PicEditCommands.h"

#include "framework/MenuItem.h"

namespace {

struct PicEditCommandRow {
    const char* name;
    PicEditStepFactory::Kind kind;
};

using Kind = PicEditStepFactory::Kind;

// Members of an item array share one name, so a single row covers them. The heads MPicFilter and
// MPicPlugin have no row and are left alone.
const PicEditCommandRow kPicEditCommandRows[] = {
    {"MPicRefH", Kind::Reflect},
    {"MPicRefV", Kind::Reflect},
    {"MPicTurnR", Kind::Turn},
    {"MPicTurnL", Kind::Turn},
    {"MPicRotateWithAngle", Kind::Rotate},
    {"MPicResize", Kind::Resize},
    {"MPicColorHSV", Kind::ChangeColor},
    {"MPicFilterItem", Kind::Filter},
    {"MPicFilterEdit", Kind::Filter},
    {"MPicPluginItem", Kind::Plugin},
    {"MPicCustomCIHSVAdjust", Kind::CoreImage},
    {"MPicCIColorControls", Kind::CoreImage},
    {"MPicCIExposureAdjust", Kind::CoreImage},
    {"MPicCIGammaAdjust", Kind::CoreImage},
    {"MPicCIGaussianBlur", Kind::CoreImage},
    {"MPicCIUnsharpMask", Kind::CoreImage},
    {"MPicCINoiseReduction", Kind::CoreImage},
    {"MPicCIMotionBlur", Kind::CoreImage},
    {"MPicCIZoomBlur", Kind::CoreImage},
    {"MPicCICrystallize", Kind::CoreImage},
    {"MPicCIBloom", Kind::CoreImage},
    {"MPicCIGloom", Kind::CoreImage},
    {"MPicCIEdgeWork", Kind::CoreImage},
    {"MPicCIEdges", Kind::CoreImage},
    {"MPicCIPixellate", Kind::CoreImage},
    {"MPicCIPointillize", Kind::CoreImage},
    {"MPicCIKaleidoscope", Kind::CoreImage},
    {"MPicCITriangleTitle", Kind::CoreImage},
};

}  // namespace

namespace PicEditCommands {

// Ignores case: "mpicturnr" gives Turn, while "FileOpen" matches no row and gives nullopt.
std::optional<PicEditStepFactory::Kind> KindOf(const QString& menuName) {
    for (const PicEditCommandRow& row : kPicEditCommandRows)
        if (menuName.compare(QLatin1String(row.name), Qt::CaseInsensitive) == 0) return row.kind;
    return std::nullopt;
}

bool IsOffered(const QString& menuName) {
    const std::optional<Kind> kind = KindOf(menuName);
    // A name without a kind counts as offered.
    return !kind || PicEditStepFactory::Current()->Offers(*kind);
}

void DisableUnbuilt(MenuBar& bar) {
    const std::shared_ptr<PicEditStepFactory> factory = PicEditStepFactory::Current();
    for (MenuItem* item : bar.AllItems()) {
        // The sweep only turns items off, so it has to follow the steps that enable them; an item
        // enabled afterwards stays enabled.
        if (!item->isEnabled()) continue;
        const std::optional<Kind> kind = KindOf(item->Name());
        if (kind && !factory->Offers(*kind)) item->setEnabled(false);
    }
}

}  // namespace PicEditCommands
