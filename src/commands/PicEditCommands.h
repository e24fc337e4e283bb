#pragma once
// The picture menu's editing commands: one row per command that makes an editing step and posts
// it to the window's target (the folder window: every selected picture file; the picture window:
// the selected tab's picture; the clipboard window: the clipboard's picture). A row names the
// menu item, the class of step it makes, how the installed step factory makes it, whether it asks
// for its settings, whether it is an item array (a member chosen by index), whether its dialog
// previews in the window's picture view (the Core Image filters), and the windows that offer it.
// Each window binds every row it offers with one loop (Bind) to one function of its own, which
// posts the step to its target, and its enabling pass enables the same rows.
//
// The menu bar (Menu) takes the commands' rows from here too, each after the item it follows.
//
// Adding an editing step: a row here, the step class and its settings window. A step class the
// factory has no maker of its own for is made by its class name (MakeByClass: the factory's
// MakeStep, which makes the classes the editing module's archive knows).
//
// Threads: main thread (the commands and the enabling pass); the table itself is constant.
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class KiriImgEditor;
class MenuHandlerTable;
class MenuItem;
class PicEditStepFactory;
class PicEditTask;

struct PicEditCommand {
    // The windows that offer a command (bits).
    enum Window : unsigned { FolderWindow = 1, PictureWindow = 2, ClipboardWindow = 4, AllWindows = 7 };

    // What the maker is given: the chosen member of an item array (null for a plain item, or an
    // index no member has) and the window's picture view (null unless the dialog previews in it).
    struct Input {
        const MenuItem* member = nullptr;
        KiriImgEditor* editor = nullptr;
    };
    // Makes the command's step through the factory; null when it gets none (the command then
    // posts nothing).
    using Maker = std::shared_ptr<PicEditTask> (*)(PicEditStepFactory& steps, const PicEditCommand& command, const Input& input);

    // The command's row in the picture menu: the menu it hangs under, the item it follows there,
    // its caption, shortcut text, auto-enable flag and whether MenuAccessors has a function of its
    // name. A null caption: the bar holds the row itself (the item arrays' templates).
    struct MenuPlace {
        const char* under;
        const char* after;
        const char* caption;
        const char* shortcut;
        bool autoEnable;
        bool accessor;
    };

    const char* name;           // the menu item ("MPicRefH")
    const char* stepClass;      // the class of the step it makes ("TPicEditReflect")
    Maker make;
    bool asksSettings;          // the step's settings are asked for before it is posted
    bool itemArray;             // a member of an item array is chosen; the handler takes its index
    bool previewsInView;        // made with the window's picture view, whose dialog previews in it
    unsigned windows;           // Window bits
    const char* parameter;      // the maker's own argument (the Core Image filter's class), or ""
    MenuPlace menu;

    bool OfferedIn(Window window) const { return (windows & window) != 0; }
};

namespace PicEditCommands {

// Every row, in the picture menu's order.
const std::vector<PicEditCommand>& Rows();
// The row of that item name (letter case ignored); null for none.
const PicEditCommand* Find(const QString& name);

// The command's step from the installed factory (PicEditStepFactory::Current): for an item array
// the bar's member at the index; the editor is handed to the makers that preview in it.
std::shared_ptr<PicEditTask> MakeStep(const PicEditCommand& command, int index, KiriImgEditor* editor);

// The window's one function: runs the command (index -1, or the member's index) and answers the
// handler's result.
using Runner = std::function<bool(const PicEditCommand& command, int index)>;
// Binds every row the window offers in the table of handlers, each to the runner.
void Bind(MenuHandlerTable& table, PicEditCommand::Window window, const Runner& run);

}  // namespace PicEditCommands
