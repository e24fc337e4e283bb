#pragma once
// One installed graphics plug-in, read from its settings document "pluginsetting.ppref"
// ("Class:GraphicsPlugin", compatibility version at most 100) and its script: the document's
// "Script" when not empty, else the file its "ScriptFile" names, which must be one name of a
// ".zus" file in the plug-in folder (a name with "/" or the names "." and ".." are refused, so a
// document never reaches a file outside its folder). A document that fails any of this gives a
// plug-in that is not valid, answers "" for its script and opens no window.
//
// With "HasSetting" "True" the plug-in asks for its settings in TSGraphicsPluginWindow: one row
// per item "Item(0)", "Item(1)", ... up to the first missing index; an item needs its ".Type",
// ".Caption" and ".Value". The window's answer (the parameter script, two CRs, the plug-in's
// script) is the script to run; a cancelled window gives "".
//
// Texts of the document compare without regard to Latin letter case. Numbers are read as the
// leading number of their text; slider numbers are then held within Int32.
//
// Main thread only (the window is modal). Each caller owns the object it made; the menu item makes
// a new one for every command.
#include <QString>

#include <memory>
#include <vector>

#include "commands/GraphicsPluginObject.h"
#include "framework/Color.h"
#include "framework/FolderItem.h"
#include "framework/Picture.h"
#include "settings/PlanePrefs.h"

class TSGraphicsPluginWindow;

class GraphicsPlugin : public GraphicsPluginObject {
public:
    // Reads the document and the script; never raises for a bad plug-in.
    explicit GraphicsPlugin(const FolderItem& settingsDocument);

    // One setting item as the window gets it.
    struct Item {
        QString name;
        QString kind;  // as the document spells it: "Slider", "EditField", ...
        QString caption;
        QString value;
        QString list;              // PopupMenu
        int32_t sliderValue = 0;   // Slider
        int32_t minimum = 0;       // Slider
        int32_t maximum = 100;     // Slider
        Color color;               // ColorWell
    };

    // Asks the user for the settings, previewed on the picture (may be null). False when not
    // valid (a plug-in document whose script is missing says so in a message box) or cancelled;
    // true at once, with no window, for a plug-in without settings.
    bool OpenSettingWindow(const PicturePtr& picture);
    // "" when not valid; the last window's answer for a plug-in with settings; else the script.
    QString GetSource() const;
    bool IsValid() const override { return m_isInitted; }
    bool HasSettings() const { return m_hasSetting; }
    // The folder that holds the document; null when not valid.
    FolderItem GetPluginDirectory() const override;
    FolderItem GetPluginFile() const { return m_pluginFile; }
    // The script file the script came from; null when it came from "Script".
    FolderItem GetScriptFile() const { return m_scriptFile; }
    // The plug-in's own script as stored.
    const QString& Source() const { return m_source; }
    // The items the window shows, read afresh from the document (items that lack their kind,
    // caption or value, or whose kind is none of the five, are left out).
    std::vector<Item> SettingItems() const;
    // The document's "PluginInfo".
    QString PluginInfo() const;

    // The colour of a ".Value" text: "RGB(r,g,b)" with 0-255 components, "HSV(h,s,v)" and
    // "CMY(c,m,y)" with 0-1 components (each held within its range); any other text gives black.
    static Color ReadColor(const QString& value);

    // The display name of the folder that holds the document.
    QString Name;
    // Why a plug-in document gave no plug-in, for the user ("" when valid or no plug-in document).
    QString Problem() const { return m_problem; }

private:
    bool m_isInitted = false;
    QString m_problem;
    bool m_hasSetting = false;
    QString m_source;
    QString m_attachedScript;
    FolderItem m_pluginFile;
    FolderItem m_scriptFile;
    std::shared_ptr<PlanePrefs> m_settingPPref;
};

using GraphicsPluginPtr = std::shared_ptr<GraphicsPlugin>;
