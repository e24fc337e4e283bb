#pragma once
// Where the picture commands of both kinds of window get their editing steps: one maker per kind
// of step the picture menu builds, and whether a kind is built at all. A command whose kind is not
// offered is not offered itself (its menu item stays disabled); a command that gets no step (null)
// ends without posting anything, as one whose dialog was cancelled does.
//
// The editing modules install their factory at start-up (the application's module table); each
// later one derives from the one before and adds its kinds. The default offers nothing and makes
// nothing, so that a step not built yet never reaches a picture or a file.
//
// Threads: main thread (the commands and the enabling pass). Install and Current may be called
// from any thread.
#include <QString>

#include <memory>

#include "commands/GraphicsPluginObject.h"
#include "commands/Service.h"
#include "framework/FolderItem.h"

class KiriImgEditor;
class MenuItem;
class PicEditTask;

class PicEditStepFactory : public Service<PicEditStepFactory> {
public:
    enum class Kind {
        Reflect,       // flips
        Turn,          // quarter turns
        Rotate,        // rotation by an angle
        Resize,        // resizing
        ChangeColor,   // hue, saturation and value or red, green and blue change
        Filter,        // convolution filters: the members of the Filter menu and the custom filter
        Plugin,        // graphics plug-ins
        CoreImage,     // the Core Image filters
    };
    // Whether steps of the kind are built. The default: none.
    virtual bool Offers(Kind kind) const;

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
    // A convolution filter: a copy of the filter of a Filter menu member (null when the member
    // holds none), or, for no member, the custom filter window's step (which then asks for its
    // settings).
    virtual std::shared_ptr<PicEditTask> MakeFilter(const MenuItem* filterMember);
    // The graphics plug-in step of a plug-in object (a plug-in menu member's GetPluginObj); the
    // command then asks it for its settings. None for no plug-in.
    virtual std::shared_ptr<PicEditTask> MakeExecuteImgPlugin(const GraphicsPluginObjectPtr& plugin);
    // The Core Image step of the filter of that class of the picture menu ("ZuCIGaussianBlur"...);
    // null for another name. The editor (may be null) serves the settings dialog's live preview
    // only; the run never reads it.
    virtual std::shared_ptr<PicEditTask> MakeCoreImageStep(const QString& filterClass, KiriImgEditor* editor);
};
