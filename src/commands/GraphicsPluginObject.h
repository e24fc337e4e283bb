#pragma once
// What the windows below the scripting layer see of a graphics plug-in object (the scripting
// layer's GraphicsPlugin): the plug-in menu item hands it to the step factory's plug-in maker,
// which the scripting layer fills. Nothing here reads or runs the plug-in.
#include <memory>

class FolderItem;

class GraphicsPluginObject {
public:
    virtual ~GraphicsPluginObject() = default;
    // The folder that holds the plug-in's settings document; null for a plug-in that is not valid.
    virtual FolderItem GetPluginDirectory() const = 0;
    // Whether the document was read and gave a script.
    virtual bool IsValid() const = 0;
};

using GraphicsPluginObjectPtr = std::shared_ptr<GraphicsPluginObject>;
