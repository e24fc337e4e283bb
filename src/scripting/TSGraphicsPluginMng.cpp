/*
 * Takes a plug-in author through making and editing a graphics plug-in, which is a folder with a
 * settings document and a script. CreateNewPlugin writes both from templates, OpenPlugInToEdit
 * starts from an existing document, and both go on to the settings editor and, once that is
 * confirmed, to the plug-in's setting window with a sample picture. PluginAuthoringMenus offers
 * the two as menu commands and wraps the menu service that was installed before it.
 */
#include "scripting/TSGraphicsPluginMng.h"

#include <QFileDialog>

#include "foundation/AtomicSave.h"
#include "foundation/ErrMng.h"
#include "framework/Hook.h"
#include "framework/SaveAsDialog.h"
#include "model/FileAction.h"
#include "model/ProjectPictures.h"
#include "scripting/GraphicsPlugin.h"
#include "scripting/TSGraphicsPluginSettingEditor.h"
#include "settings/PlanePrefs.h"
#include "settings/SpFolders.h"
#include "tasks/MPicMng.h"
#include "tasks/MPicture.h"

namespace {
const QString kAuthoringSender = QStringLiteral("TSGraphicsPluginMng");

// A static inside the function is made on first use, so the hook does not depend on the order in
// which globals are built.
Hook<TSGraphicsPluginMng::FileChooser>& AuthoringChooserSlot() {
    static Hook<TSGraphicsPluginMng::FileChooser> hook;
    return hook;
}

// text has two roles: the suggested file name when saving, the dialog's title when opening. An
// installed chooser replaces both dialogs.
FolderItem ChooseAuthoringFile(bool save, const FolderItem& folder, const QString& text) {
    if (const TSGraphicsPluginMng::FileChooser chooser = AuthoringChooserSlot().Get()) return chooser(save, folder, text);
    if (save) {
        SaveAsDialog dialog;
        dialog.InitialDirectory = folder;
        dialog.SuggestedFileName = text;
        return dialog.ShowModal();
    }
    const QString path = QFileDialog::getOpenFileName(nullptr, text, folder.IsNull() ? QString() : folder.NativePath(),
                                                      QStringLiteral("PlanePref (*.ppref)"));
    return path.isEmpty() ? FolderItem() : FolderItem(path);
}

bool WriteNewTemplateFile(const FolderItem& file, const QByteArray& bytes) {
    if (file.IsNull()) return false;
    return AtomicSave::WriteFile(file.NativePathBytes(), bytes, AtomicSave::Existing::Keep).Ok();
}
}  // namespace

namespace TSGraphicsPluginMng {

// Null only without an application data folder. When creating fails, the error is logged and the
// folder is still answered, so callers cannot take it as existing.
FolderItem PluginLibraryFolder() {
    const FolderItem library = SpFolders::AppDataFolder();
    if (library.IsNull()) return FolderItem();
    FolderItem folder = library.Child(QStringLiteral("GraphicsPlugin"));
    if (!folder.Exists() && !folder.CreateAsFolder())
        ErrMng::LogError(kAuthoringSender, QStringLiteral("GraphicsPlugin を作成できません -- ") + folder.NativePath());
    return folder;
}

// The ScriptFile entry must stay the same as the name under which CreateNewPlugin writes the
// script.
QByteArray TemplateDocument() {
    return QByteArrayLiteral("!Format=[PlanePrefs]\n"
                             "!DocumentName=[Class:GraphicsPlugin]\n"
                             "!DocumentVersion=[100]\n"
                             "!CompVersion=[100]\n"
                             "\n"
                             "HasSetting=[True]\n"
                             "ScriptFile=[script.zus]\n");
}

QByteArray TemplateScript() {
    return QStringLiteral("DrawString \"新規プラグインを作成しました。スクリプトを編集ボタンを押してプラグインの処理を実装してください\",10,30,180\n")
        .toUtf8();
}

PicturePtr SamplePicture() {
    const PicturePtr about = ProjectPictures::PicAbout();
    if (!about || about->IsNull()) {
        ErrMng::LogError(kAuthoringSender, QStringLiteral("見本の画像を読めません"));
        return nullptr;
    }
    // The sample is a 32-bit copy, so what a script draws on it does not reach the picture from
    // PicAbout.
    PicturePtr sample = MPicMng::NewMPicture(about->Width(), about->Height(), 32);
    if (!sample) return nullptr;
    sample->Graphics().DrawPicture(*about, 0, 0);
    return sample;
}

bool IsPluginPPrefFileValid(const FolderItem& file) { return GraphicsPlugin(file).IsValid(); }

// False for an invalid document as well as for an editor left without OK; CreateNewPlugin deletes
// its new folder on either.
bool EditPluginSetting(const FolderItem& settingsDocument) {
    if (!IsPluginPPrefFileValid(settingsDocument)) return false;
    TSGraphicsPluginSettingEditor editor;
    editor.InitWithPPref(std::make_shared<PlanePrefs>(settingsDocument));
    const bool confirmed = editor.UserSelectOk;
    editor.close();
    return confirmed;
}

void EditPluginScript(const FolderItem& settingsDocument) {
    GraphicsPlugin plugin(settingsDocument);
    if (!plugin.IsValid()) return;
    plugin.OpenSettingWindow(SamplePicture());
}

void CreateNewPlugin() {
    const FolderItem chosen = ChooseAuthoringFile(true, PluginLibraryFolder(), QStringLiteral("新規プラグイン"));
    if (chosen.IsNull()) return;
    if (chosen.Exists()) {
        // An earlier folder of the name goes to the Trash, where the author can still get it back.
        if (chosen.Directory()) FileAction::MoveFilesToTrash({chosen});
        // Stops for a plain file of that name, which is not moved, and for a folder that is still
        // there after the move to the Trash.
        if (chosen.Exists()) return;
    }
    FolderItem folder = chosen;
    if (!folder.CreateAsFolder()) {
        ErrMng::LogError(kAuthoringSender, QStringLiteral("プラグインのフォルダを作成できません -- ") + folder.NativePath());
        return;
    }
    const FolderItem document = folder.Child(QStringLiteral("pluginsetting.ppref"));
    if (!WriteNewTemplateFile(document, TemplateDocument())) return;
    WriteNewTemplateFile(folder.Child(QStringLiteral("script.zus")), TemplateScript());
    if (EditPluginSetting(document)) {
        EditPluginScript(document);
    } else {
        // Removes only what this run made: the checks above let no earlier folder of the name get
        // this far.
        FileAction::DeleteFolder(folder, false);
    }
}

void OpenPlugInToEdit(const FolderItem& settingsDocument) {
    FolderItem file = settingsDocument;
    if (file.IsNull())
        file = ChooseAuthoringFile(false, PluginLibraryFolder(), QStringLiteral("編集するプラグインの設定ファイル(pluginsetting.ppref)を選択してください"));
    // Null here means that the choice was cancelled.
    if (file.IsNull() || !IsPluginPPrefFileValid(file)) return;
    // Unlike in CreateNewPlugin, cancelling the settings deletes nothing, as the plug-in was there
    // before.
    if (EditPluginSetting(file)) EditPluginScript(file);
}

FileChooser SetFileChooserForTesting(FileChooser chooser) { return AuthoringChooserSlot().Set(std::move(chooser)); }

}  // namespace TSGraphicsPluginMng

void PluginAuthoringMenus::UpdateMenus() {
    // There is no inner service when none was installed before this one.
    if (m_menus) m_menus->UpdateMenus();
}

void PluginAuthoringMenus::CreateNewPlugin() {
    TSGraphicsPluginMng::CreateNewPlugin();
    // Runs after a cancelled creation too.
    UpdateMenus();
}

void PluginAuthoringMenus::OpenPlugInToEdit() { TSGraphicsPluginMng::OpenPlugInToEdit(); }

void PluginAuthoringMenus::Install() {
    const std::shared_ptr<PicEditMenuService> current =
        PicEditMenuService::IsInstalled() ? PicEditMenuService::Current() : nullptr;
    // A second call must not wrap the wrapper again. With no service the cast gives null, and the
    // new one is installed around nothing.
    if (std::dynamic_pointer_cast<PluginAuthoringMenus>(current)) return;
    PicEditMenuService::Install(std::make_shared<PluginAuthoringMenus>(current));
}
