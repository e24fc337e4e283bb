#pragma once
// Where the picture commands of both kinds of window get their editing steps: one maker per kind
// of step the picture menu builds. A command that gets no step (null) ends without posting
// anything, as one whose dialog was cancelled does.
//
// The editing modules install their factory at start-up (their install functions, in layer
// order); each later one derives from the one before and adds its kinds, or wraps the installed one
// (made with it as the next factory) and overrides only the makers of its own kinds: every maker it
// does not override asks the next factory. Without a next factory a maker answers null until a
// factory overrides it, so this class itself makes no step.
//
// Threads: main thread (the commands and the enabling pass). Install and Current may be called
// from any thread.
#include <QString>

#include <memory>

#include "commands/GraphicsPluginObject.h"
#include "commands/Service.h"

class FolderItem;
class KiriImgEditor;
class MenuItem;
class PicEditTask;

class PicEditStepFactory : public Service<PicEditStepFactory> {
public:
    // Next: the factory the makers not overridden hand their request to (null: none, they answer null).
    explicit PicEditStepFactory(std::shared_ptr<PicEditStepFactory> next = nullptr);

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
    // A step of the named class with its defaults, for the kinds that need no maker of their own
    // (the editing module makes any step class its archive knows); null for another name.
    virtual std::shared_ptr<PicEditTask> MakeStep(const QString& stepClass);

private:
    std::shared_ptr<PicEditStepFactory> m_next;
};
