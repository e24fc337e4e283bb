#include "commands/PicEditCommands.h"

#include "commands/MenuAccessors.h"
#include "commands/MenuHandlerTable.h"
#include "commands/PicEditStepFactory.h"
#include "commands/PicturePluginMenu.h"
#include "framework/MenuItem.h"

namespace {

using Input = PicEditCommand::Input;
using StepPtr = std::shared_ptr<PicEditTask>;

StepPtr MakeFlipRows(PicEditStepFactory& f, const PicEditCommand&, const Input&) { return f.MakeReflect(true, false); }
StepPtr MakeFlipColumns(PicEditStepFactory& f, const PicEditCommand&, const Input&) { return f.MakeReflect(false, true); }
StepPtr MakeTurnClockwise(PicEditStepFactory& f, const PicEditCommand&, const Input&) { return f.MakeTurn(true); }
StepPtr MakeTurnCounterClockwise(PicEditStepFactory& f, const PicEditCommand&, const Input&) { return f.MakeTurn(false); }
StepPtr MakeRotate(PicEditStepFactory& f, const PicEditCommand&, const Input&) { return f.MakeRotate(); }
StepPtr MakeResize(PicEditStepFactory& f, const PicEditCommand&, const Input&) { return f.MakeResizer(); }
StepPtr MakeChangeColor(PicEditStepFactory& f, const PicEditCommand&, const Input&) { return f.MakeChangeColor(); }
StepPtr MakeCustomFilter(PicEditStepFactory& f, const PicEditCommand&, const Input&) { return f.MakeFilter(nullptr); }

StepPtr MakeCoreImage(PicEditStepFactory& f, const PicEditCommand& c, const Input& in) {
    return f.MakeCoreImageStep(QString::fromLatin1(c.parameter), in.editor);
}

// Only a member of the Filter menu holds a filter (not the bar's template, index 0).
StepPtr MakeMemberFilter(PicEditStepFactory& f, const PicEditCommand&, const Input& in) {
    if (!in.member || in.member->Index() < 1) return nullptr;
    return f.MakeFilter(in.member);
}

// The plug-in is read afresh from its folder at every command; a member whose plug-in is gone
// gives none.
StepPtr MakePlugin(PicEditStepFactory& f, const PicEditCommand&, const Input& in) {
    const auto* member = dynamic_cast<const PicturePluginMenu*>(in.member);
    if (!member) return nullptr;
    const GraphicsPluginObjectPtr plugin = member->GetPluginObj();
    if (!plugin) return nullptr;
    return f.MakeExecuteImgPlugin(plugin);
}

constexpr unsigned kAll = PicEditCommand::AllWindows;
constexpr unsigned kViewers = PicEditCommand::FolderWindow | PicEditCommand::PictureWindow;

PicEditCommand CoreImage(const char* name, const char* filterClass) {
    return {name, "TPicEditCoreImageFilter", &MakeCoreImage, true, false, true, kViewers, filterClass};
}

}  // namespace

namespace PicEditCommands {

const std::vector<PicEditCommand>& Rows() {
    static const std::vector<PicEditCommand> rows = {
        {"MPicRefH", "TPicEditReflect", &MakeFlipRows, false, false, false, kAll, ""},
        {"MPicRefV", "TPicEditReflect", &MakeFlipColumns, false, false, false, kAll, ""},
        {"MPicTurnR", "TPicEditTurn", &MakeTurnClockwise, false, false, false, kAll, ""},
        {"MPicTurnL", "TPicEditTurn", &MakeTurnCounterClockwise, false, false, false, kAll, ""},
        {"MPicRotateWithAngle", "TPicEditRotate", &MakeRotate, true, false, false, kAll, ""},
        {"MPicResize", "TPicEditResizer", &MakeResize, true, false, false, kAll, ""},
        CoreImage("MPicCustomCIHSVAdjust", "ZuCustomCIHSVAdjust"),
        CoreImage("MPicCIColorControls", "ZuCIColorControls"),
        CoreImage("MPicCIExposureAdjust", "ZuCIExposureAdjust"),
        CoreImage("MPicCIGammaAdjust", "ZuCIGammaAdjust"),
        CoreImage("MPicCIGaussianBlur", "ZuCIGaussianBlur"),
        CoreImage("MPicCIUnsharpMask", "ZuCIUnsharpMask"),
        CoreImage("MPicCINoiseReduction", "ZuCINoiseReduction"),
        CoreImage("MPicCIMotionBlur", "ZuCIMotionBlur"),
        CoreImage("MPicCIZoomBlur", "ZuCIZoomBlur"),
        CoreImage("MPicCICrystallize", "ZuCICrystallize"),
        CoreImage("MPicCIBloom", "ZuCIBloom"),
        CoreImage("MPicCIGloom", "ZuCIGloom"),
        CoreImage("MPicCIEdgeWork", "ZuCIEdgeWork"),
        CoreImage("MPicCIEdges", "ZuCIEdges"),
        CoreImage("MPicCIPixellate", "ZuCIPixellate"),
        CoreImage("MPicCIPointillize", "ZuCIPointillize"),
        CoreImage("MPicCIKaleidoscope", "ZuCIKaleidoscope"),
        // The menu item keeps its old spelling; the filter is the triangle tile.
        CoreImage("MPicCITriangleTitle", "ZuCITriangleTile"),
        {"MPicColorHSV", "TPicEditChangeColor", &MakeChangeColor, true, false, false, kAll, ""},
        {"MPicFilterItem", "TPicEditFilter", &MakeMemberFilter, false, true, false, kAll, ""},
        {"MPicFilterEdit", "TPicEditFilter", &MakeCustomFilter, true, false, false, kAll, ""},
        {"MPicPluginItem", "TPicEditExecuteImgPlugin", &MakePlugin, true, true, false, kAll, ""},
    };
    return rows;
}

const PicEditCommand* Find(const QString& name) {
    for (const PicEditCommand& row : Rows())
        if (name.compare(QLatin1String(row.name), Qt::CaseInsensitive) == 0) return &row;
    return nullptr;
}

std::shared_ptr<PicEditTask> MakeStep(const PicEditCommand& command, int index, KiriImgEditor* editor) {
    PicEditCommand::Input input;
    if (command.itemArray) {
        input.member = MenuAccessors::Lookup(QString::fromLatin1(command.name), index);
        if (!input.member) return nullptr;
    }
    if (command.previewsInView) input.editor = editor;
    return command.make(*PicEditStepFactory::Current(), command, input);
}

void Bind(MenuHandlerTable& table, PicEditCommand::Window window, const Runner& run) {
    for (const PicEditCommand& row : Rows()) {
        if (!row.OfferedIn(window)) continue;
        const PicEditCommand* command = &row;
        if (row.itemArray)
            table.AddArray(QString::fromLatin1(row.name), [run, command](int index) { return run(*command, index); });
        else
            table.Add(QString::fromLatin1(row.name), [run, command]() { return run(*command, -1); });
    }
}

}  // namespace PicEditCommands
