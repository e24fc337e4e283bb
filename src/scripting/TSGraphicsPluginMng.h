#pragma once
// Plug-in authoring: the two commands of the plug-in menu, "新しいプラグインを作成..." and
// "プラグインを編集...", and the steps they share: the setting-item editor on the plug-in's
// "pluginsetting.ppref", then, once it was confirmed, the plug-in's settings window on the sample
// picture (from which the script editor opens). Nothing is kept between calls; no message is
// shown here, a refused or cancelled step ends the command.
//
// New plug-ins go into "GraphicsPlugin" of the user's library overlay (made when missing; the
// shipped library is read-only). The template's two files are written through the atomic-save
// helper, lines ending in LF as settings documents are written, the script in UTF-8. A folder
// already there under the chosen name goes to the freedesktop Trash first (a file there stops the
// command); a new plug-in whose editor was cancelled is deleted again.
//
// The file dialogs sit behind one hook that tests answer. Main thread only; the windows are modal.
#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

#include "commands/PicEditMenuService.h"
#include "framework/FolderItem.h"
#include "framework/Picture.h"

namespace TSGraphicsPluginMng {
void CreateNewPlugin();
// With the null item asks for a settings document first.
void OpenPlugInToEdit(const FolderItem& settingsDocument = FolderItem());
// True when the author confirmed the editor and the document was written.
bool EditPluginSetting(const FolderItem& settingsDocument);
// Opens the plug-in's settings window on the sample picture; the answer is not used.
void EditPluginScript(const FolderItem& settingsDocument);
bool IsPluginPPrefFileValid(const FolderItem& file);

// "GraphicsPlugin" in the user's library overlay, made when missing; null without an overlay.
FolderItem PluginLibraryFolder();
// A new 32-bit picture of the about picture's size with it drawn at the top left; null (logged)
// when the about picture cannot be read.
PicturePtr SamplePicture();
// The template's two files as written.
QByteArray TemplateDocument();
QByteArray TemplateScript();

// The save dialog (save true: the folder to start in and the suggested name) and the open
// dialog (save false: the folder and the prompt); answers the chosen item, null for a cancel.
using FileChooser = std::function<FolderItem(bool save, const FolderItem& folder, const QString& text)>;
FileChooser SetFileChooserForTesting(FileChooser chooser);
}  // namespace TSGraphicsPluginMng

// The authoring half of the editing menus' service: the plug-in commands go to the module above,
// the rebuilding of the menus to the service installed before (the picture-editing manager's).
class PluginAuthoringMenus : public PicEditMenuService {
public:
    explicit PluginAuthoringMenus(std::shared_ptr<PicEditMenuService> menus) : m_menus(std::move(menus)) {}
    void UpdateMenus() override;
    // A new plug-in, then the plug-in menu again whatever came of it.
    void CreateNewPlugin() override;
    void OpenPlugInToEdit() override;
    // Wraps the installed service (once).
    static void Install();

private:
    std::shared_ptr<PicEditMenuService> m_menus;
};
