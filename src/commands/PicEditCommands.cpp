/*
 * Keeps the picture menu's editing commands in one constant table and serves the windows from it.
 * Bind walks the table for a window and registers a handler per offered row, which hands that row
 * back to the window's runner. MakeStep gathers what the row's maker may use, the chosen menu
 * member or the picture view, and calls the maker, which asks the step factory for the step. A
 * null step, whether from a missing member, a plug-in that is gone or the factory, is passed back
 * unchanged.
 */
#include "commands/PicEditCommands.h"

#include "commands/MenuAccessors.h"
#include "commands/MenuHandlerTable.h"
#include "commands/PicEditStepFactory.h"
#include "commands/PicturePluginMenu.h"
#include "framework/MenuItem.h"

namespace {

using Input = PicEditCommand::Input;
using StepPtr = std::shared_ptr<PicEditTask>;

// The makers share one signature because a row stores a plain function pointer; those that need
// neither the row nor the input leave them unnamed. The first flag reverses the rows, so MPicRefH
// turns the picture upside down, while MPicRefV sets only the second and mirrors it.
StepPtr MakeFlipRows(PicEditStepFactory& f, const PicEditCommand&, const Input&) { return f.MakeReflect(true, false); }
StepPtr MakeFlipColumns(PicEditStepFactory& f, const PicEditCommand&, const Input&) { return f.MakeReflect(false, true); }
StepPtr MakeTurnClockwise(PicEditStepFactory& f, const PicEditCommand&, const Input&) { return f.MakeTurn(true); }
StepPtr MakeTurnCounterClockwise(PicEditStepFactory& f, const PicEditCommand&, const Input&) { return f.MakeTurn(false); }
StepPtr MakeRotate(PicEditStepFactory& f, const PicEditCommand&, const Input&) { return f.MakeRotate(); }
StepPtr MakeResize(PicEditStepFactory& f, const PicEditCommand&, const Input&) { return f.MakeResizer(); }
StepPtr MakeChangeColor(PicEditStepFactory& f, const PicEditCommand&, const Input&) { return f.MakeChangeColor(); }
// Null asks the factory for the custom filter step; it does not mean that a filter is missing.
StepPtr MakeCustomFilter(PicEditStepFactory& f, const PicEditCommand&, const Input&) { return f.MakeFilter(nullptr); }

// A step class without a maker of its own: made by its class name, with its defaults.
StepPtr MakeByClass(PicEditStepFactory& f, const PicEditCommand& c, const Input&) { return f.MakeStep(QString::fromLatin1(c.stepClass)); }

// The filter class comes from the row's parameter, so this one maker serves all the Core Image
// rows.
StepPtr MakeCoreImage(PicEditStepFactory& f, const PicEditCommand& c, const Input& in) {
    return f.MakeCoreImageStep(QString::fromLatin1(c.parameter), in.editor);
}

// Only a member of the Filter menu holds a filter (not the bar's template, index 0).
StepPtr MakeMemberFilter(PicEditStepFactory& f, const PicEditCommand&, const Input& in) {
    // Without the null test a missing member would reach MakeFilter as null and yield the custom
    // filter step instead of none. Index 0 gives no step, index 1 is the first that does.
    if (!in.member || in.member->Index() < 1) return nullptr;
    return f.MakeFilter(in.member);
}

// The plug-in is read afresh from its folder at every command; a member whose plug-in is gone
// gives none.
StepPtr MakePlugin(PicEditStepFactory& f, const PicEditCommand&, const Input& in) {
    // The cast answers null both for no member and for an item of another class, so one test
    // covers both.
    const auto* member = dynamic_cast<const PicturePluginMenu*>(in.member);
    if (!member) return nullptr;
    const GraphicsPluginObjectPtr plugin = member->GetPluginObj();
    if (!plugin) return nullptr;
    return f.MakeExecuteImgPlugin(plugin);
}

constexpr unsigned kAll = PicEditCommand::AllWindows;
// The bits make 1 | 2 = 3, so OfferedIn(ClipboardWindow) tests 3 & 4 = 0 and rows with this mask
// are not bound for the clipboard window.
constexpr unsigned kViewers = PicEditCommand::FolderWindow | PicEditCommand::PictureWindow;

// A row's own enabling: on for the rows the menu enables by itself.
constexpr bool kAutoEnable = true;

// A row of the picture menu with an accessor of its name.
PicEditCommand::MenuPlace Item(const char* under, const char* after, const char* caption, const char* shortcut = "",
                               bool autoEnable = !kAutoEnable) {
    // The closing true is the accessor flag, which kBarRow leaves false.
    return {under, after, caption, shortcut, autoEnable, true};
}
// The bar's own row (an item array's template).
constexpr PicEditCommand::MenuPlace kBarRow = {nullptr, nullptr, nullptr, nullptr, !kAutoEnable, false};

PicEditCommand CoreImage(const char* name, const char* filterClass, const char* after, const char* caption,
                         const char* shortcut = "") {
    // The three flags say that the step asks for settings, is no item array and previews in the
    // view; the last makes MakeStep pass the editor on. Fields are filled by position, so a
    // reordering of PicEditCommand has to be repeated here and in the rows written out below.
    return {name, "TPicEditCoreImageFilter", &MakeCoreImage, true, false, true, kViewers, filterClass,
            Item("PicMenu", after, caption, shortcut)};
}

}  // namespace

namespace PicEditCommands {

const std::vector<PicEditCommand>& Rows() {
    // Built on the first call and constant from then on, so the row addresses that Find returns
    // and Bind captures stay valid. Many rows name an earlier row as the item they follow, as
    // MPicTurnL follows MPicTurnR; renaming a row means changing its follower too.
    static const std::vector<PicEditCommand> rows = {
        {"MPicRefH", "TPicEditReflect", &MakeFlipRows, false, false, false, kAll, "",
         Item("PicMenu", "UntitledMenu9", "上下反転")},
        {"MPicRefV", "TPicEditReflect", &MakeFlipColumns, false, false, false, kAll, "",
         Item("PicMenu", "MPicRefH", "左右反転")},
        {"MPicTurnR", "TPicEditTurn", &MakeTurnClockwise, false, false, false, kAll, "",
         Item("PicMenu", "UntitledMenu8", "時計回りに回転")},
        {"MPicTurnL", "TPicEditTurn", &MakeTurnCounterClockwise, false, false, false, kAll, "",
         Item("PicMenu", "MPicTurnR", "反時計回りに回転")},
        {"MPicRotateWithAngle", "TPicEditRotate", &MakeRotate, true, false, false, kAll, "",
         Item("PicMenu", "MPicTurnL", "角度を指定して回転...")},
        {"MPicResize", "TPicEditResizer", &MakeResize, true, false, false, kAll, "",
         Item("PicMenu", "UntitledMenu7", "サイズを調整...", "Cmd+Option+R")},
        CoreImage("MPicCustomCIHSVAdjust", "ZuCustomCIHSVAdjust", "UntitledSeparator1", "色の調整...", "Cmd+Option+A"),
        CoreImage("MPicCIColorControls", "ZuCIColorControls", "MPicCustomCIHSVAdjust", "輝度・コントラスト..."),
        CoreImage("MPicCIExposureAdjust", "ZuCIExposureAdjust", "MPicCIColorControls", "露出の調整..."),
        CoreImage("MPicCIGammaAdjust", "ZuCIGammaAdjust", "MPicCIExposureAdjust", "ガンマの調整..."),
        CoreImage("MPicCIGaussianBlur", "ZuCIGaussianBlur", "UntitledSeparator3", "ぼかし..."),
        CoreImage("MPicCIUnsharpMask", "ZuCIUnsharpMask", "MPicCIGaussianBlur", "シャープ..."),
        CoreImage("MPicCINoiseReduction", "ZuCINoiseReduction", "MPicCIUnsharpMask", "ノイズ低減..."),
        CoreImage("MPicCIMotionBlur", "ZuCIMotionBlur", "MPicCINoiseReduction", "モーションブラー..."),
        CoreImage("MPicCIZoomBlur", "ZuCIZoomBlur", "MPicCIMotionBlur", "ズームブラー..."),
        CoreImage("MPicCICrystallize", "ZuCICrystallize", "UntitledSeparator4", "水晶..."),
        CoreImage("MPicCIBloom", "ZuCIBloom", "MPicCICrystallize", "光彩..."),
        CoreImage("MPicCIGloom", "ZuCIGloom", "MPicCIBloom", "暗影..."),
        CoreImage("MPicCIEdgeWork", "ZuCIEdgeWork", "MPicCIGloom", "エッジワーク..."),
        CoreImage("MPicCIEdges", "ZuCIEdges", "MPicCIEdgeWork", "エッジの検出..."),
        CoreImage("MPicCIPixellate", "ZuCIPixellate", "MPicCIEdges", "モザイク..."),
        CoreImage("MPicCIPointillize", "ZuCIPointillize", "MPicCIPixellate", "点描..."),
        CoreImage("MPicCIKaleidoscope", "ZuCIKaleidoscope", "MPicCIPointillize", "万華鏡..."),
        // The menu item keeps its old spelling; the filter is the triangle tile.
        CoreImage("MPicCITriangleTitle", "ZuCITriangleTile", "MPicCIKaleidoscope", "三角タイル..."),
        {"MPicColorHSV", "TPicEditChangeColor", &MakeChangeColor, true, false, false, kAll, "",
         Item("PicMenu", "UntitledMenu6", "色調の調整...")},
        {"MPicFilterItem", "TPicEditFilter", &MakeMemberFilter, false, true, false, kAll, "", kBarRow},
        {"MPicFilterEdit", "TPicEditFilter", &MakeCustomFilter, true, false, false, kAll, "",
         Item("MPicFilter", "UntitledMenu5", "カスタムフィルタ...", "", kAutoEnable)},
        {"MPicPluginItem", "TPicEditExecuteImgPlugin", &MakePlugin, true, true, false, kAll, "", kBarRow},
    };
    return rows;
}

// Searches the table from the top; ignoring letter case matches how MenuHandlerTable looks up
// names.
const PicEditCommand* Find(const QString& name) {
    for (const PicEditCommand& row : Rows())
        if (name.compare(QLatin1String(row.name), Qt::CaseInsensitive) == 0) return &row;
    return nullptr;
}

// For MPicFilterItem with index 2 the menu member 2 is looked up and the editor stays null. For
// MPicCIBloom the index is ignored and the editor is passed on.
std::shared_ptr<PicEditTask> MakeStep(const PicEditCommand& command, int index, KiriImgEditor* editor) {
    PicEditCommand::Input input;
    if (command.itemArray) {
        input.member = MenuAccessors::Lookup(QString::fromLatin1(command.name), index);
        // An index without a member ends here, before the maker or the factory is reached.
        if (!input.member) return nullptr;
    }
    if (command.previewsInView) input.editor = editor;
    return command.make(*PicEditStepFactory::Current(), command, input);
}

void Bind(MenuHandlerTable& table, PicEditCommand::Window window, const Runner& run) {
    for (const PicEditCommand& row : Rows()) {
        if (!row.OfferedIn(window)) continue;
        // The handlers outlive this loop, so they capture a pointer to the table's own row and a
        // copy of the runner.
        const PicEditCommand* command = &row;
        // The two kinds need different registration: an array handler forwards the chosen member's
        // index, a plain one has none and passes -1.
        if (row.itemArray)
            table.AddArray(QString::fromLatin1(row.name), [run, command](int index) { return run(*command, index); });
        else
            table.Add(QString::fromLatin1(row.name), [run, command]() { return run(*command, -1); });
    }
}

}  // namespace PicEditCommands
