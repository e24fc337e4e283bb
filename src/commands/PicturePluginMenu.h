#pragma once
// A menu item bound to one installed graphics plug-in: it knows the plug-in's settings document
// ("pluginsetting.ppref"), shows the plug-in folder's display name as its caption, hides itself
// while bound to nothing (the bar's template "(Plugin)"), and makes a fresh plug-in object
// whenever a command asks for one, so that edits to a plug-in take effect at the next command.
//
// The plug-in object (GraphicsPlugin) belongs to the scripting layer above: this layer sees it as
// a GraphicsPluginObject and only hands it on (to the step factory's plug-in maker). The scripting layer installs the maker at start-up
// (SetPluginMaker); without one, GetPluginObj answers none.
//
// Main thread only (the maker may be installed from any thread before the menus are used).
#include <functional>
#include <memory>

#include "commands/GraphicsPluginObject.h"
#include "framework/FolderItem.h"
#include "framework/MenuItem.h"

class PicturePluginMenu : public MenuItem {
    Q_OBJECT
public:
    explicit PicturePluginMenu(QObject* parent = nullptr);

    // Binds the item to a plug-in: the item is the plug-in folder (its child "pluginsetting.ppref"
    // is the document) or the document itself. The caption becomes the plug-in folder's display
    // name; the binding changes only to a document whose name ends ".ppref". A null or missing
    // item changes nothing.
    void SetPluginFile(const FolderItem& item);
    // The bound settings document; null when unbound.
    const FolderItem& PluginFile() const { return m_pluginFile; }
    // A new plug-in object read afresh from the bound document; none when unbound, when the
    // document is missing or not a ".ppref", or when no maker is installed. The object may be
    // not valid (its settings request then answers false).
    GraphicsPluginObjectPtr GetPluginObj() const;
    // Enabled only while a subclass's EnableMenu enables it and it is bound; visible exactly
    // while bound.
    void Event_EnableMenu() override;

    using PluginMaker = std::function<GraphicsPluginObjectPtr(const FolderItem& settingsDocument)>;
    // Installs the maker of plug-in objects; answers the previous one.
    static PluginMaker SetPluginMaker(PluginMaker maker);

protected:
    // Raised by each enabling pass after the item was disabled; a subclass may enable it.
    virtual void EnableMenu() {}

private:
    FolderItem m_pluginFile;
};
