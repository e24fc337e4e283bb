/*
 * Binds a menu item to a plug-in's settings document and turns that document into a plug-in object
 * on demand, through a maker shared by all items. SetPluginFile only records the document;
 * GetPluginObj checks it again at each call, since the file may have gone meanwhile.
 */
#include "commands/PicturePluginMenu.h"

#include "framework/Hook.h"

namespace {
const QString kSettingsDocument = QStringLiteral("pluginsetting.ppref");
const QString kDocumentEnding = QStringLiteral(".ppref");

// Created on first use, so the maker can be installed before any item exists.
Hook<PicturePluginMenu::PluginMaker>& Maker() {
    static Hook<PicturePluginMenu::PluginMaker> maker;
    return maker;
}

bool EndsAsDocument(const FolderItem& item) { return item.Name().endsWith(kDocumentEnding, Qt::CaseInsensitive); }
}  // namespace

PicturePluginMenu::PicturePluginMenu(QObject* parent) : MenuItem(parent) {}

void PicturePluginMenu::SetPluginFile(const FolderItem& item) {
    if (item.IsNull() || !item.Exists()) return;
    FolderItem document;
    if (item.Directory()) {
        document = item.Child(kSettingsDocument);
        setText(item.DisplayName());
    } else {
        document = item;
        setText(item.Parent().DisplayName());
    }
    // The child of a folder passes by its fixed name; the test matters for a file given directly.
    if (EndsAsDocument(document)) m_pluginFile = document;
}

GraphicsPluginObjectPtr PicturePluginMenu::GetPluginObj() const {
    if (m_pluginFile.IsNull() || !m_pluginFile.Exists() || !EndsAsDocument(m_pluginFile)) return nullptr;
    const PluginMaker maker = Maker().Get();
    return maker ? maker(m_pluginFile) : nullptr;
}

void PicturePluginMenu::Event_EnableMenu() {
    // Disabled first, so that an earlier pass's state cannot survive when EnableMenu does nothing.
    setEnabled(false);
    EnableMenu();
    setEnabled(isEnabled() && !m_pluginFile.IsNull());
    setVisible(!m_pluginFile.IsNull());
}

PicturePluginMenu::PluginMaker PicturePluginMenu::SetPluginMaker(PluginMaker maker) {
    return Maker().Set(std::move(maker));
}
