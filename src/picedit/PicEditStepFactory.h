#pragma once
// Where the picture commands get their editing steps and Core Image filters: one maker per kind
// of step the picture menu builds. A command that gets no step (null) ends without posting
// anything, as a command whose dialog was cancelled does.
//
// The installed factory answers; the default is the stand-in below until the editing-step
// subsystems install theirs. The stand-in makes the flip and the quarter turn (TPicEditReflect,
// TPicEditTurn, "画像の反転" / "画像の回転"), the Core Image filters of the picture menu and
// their step, and nothing for rotation by an angle, resizing, colour change, convolution filters
// and graphics plug-ins. Every step class it makes is known to the archive, so Task::Copy works.
//
// Threads: main thread (the commands). Install and Current may be called from any thread.
#include <QString>

#include <memory>

#include "framework/FolderItem.h"

class KiriImgEditor;
class PicEditTask;
class ZuCIFilter;

class PicEditStepFactory {
public:
    virtual ~PicEditStepFactory() = default;

    // The flip: paramH reverses the rows (upside down), paramV the columns (mirror image).
    virtual std::shared_ptr<PicEditTask> MakeReflect(bool paramH, bool paramV);
    // The quarter turn, clockwise or counter-clockwise.
    virtual std::shared_ptr<PicEditTask> MakeTurn(bool clockwise);
    // Rotation by an angle (asks for its settings).
    virtual std::shared_ptr<PicEditTask> MakeRotate();
    // Resizing (asks for its settings).
    virtual std::shared_ptr<PicEditTask> MakeResizer();
    // Hue, saturation and value change (asks for its settings).
    virtual std::shared_ptr<PicEditTask> MakeChangeColor();
    // A convolution filter: the filter file of a menu member, or none for the custom filter
    // window (which then asks for its settings).
    virtual std::shared_ptr<PicEditTask> MakeFilter(const FolderItem& filterFile);
    // A graphics plug-in of its folder.
    virtual std::shared_ptr<PicEditTask> MakeExecuteImgPlugin(const FolderItem& pluginFolder);
    // A Core Image filter by the class name of the picture menu ("ZuCIGaussianBlur"...); null
    // for another name.
    virtual std::shared_ptr<ZuCIFilter> MakeCIFilter(const QString& filterClass);
    // The Core Image step of a filter; the editor (may be null) serves the settings dialog's live
    // preview only.
    virtual std::shared_ptr<PicEditTask> MakeCoreImageStep(KiriImgEditor* editor, const std::shared_ptr<ZuCIFilter>& filter);

    // The installed factory (the stand-in until one is installed).
    static std::shared_ptr<PicEditStepFactory> Current();
    // Installs a factory (null restores the stand-in); answers the previous one.
    static std::shared_ptr<PicEditStepFactory> Install(std::shared_ptr<PicEditStepFactory> factory);
    // Makes the stand-in's step classes known to the archive (idempotent, any thread).
    static void RegisterStepClasses();
};
