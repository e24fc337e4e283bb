#pragma once
// The editing step that applies one graphics plug-in to a picture ("スクリプトの実行"). Asked for
// its settings (main thread), it opens the plug-in's settings window and keeps the complete script
// the window answers; run (on the worker of its chain), it runs that script in the "Graphics"
// context with the picture as the runner's own target, its source directory the plug-in folder,
// and answers the picture as the script left it. It is not NOTAttachParam: the chain of an opened
// picture puts a copy step before it, so the script draws on a copy.
//
// Archive: "Class:TPicEditExecuteImgPlugin" = true, "ParamSource" (the script), "PluginDir" (the
// plug-in folder's POSIX absolute path, "" for none) and "ArchiveInfoText"
// "TavraZUScript:Graphics"; class number 2007 (RegisterArchiveClass). Copies (the repeat item, the
// per-file copies of a batch) run the confirmed script without the plug-in object.
//
// A script that does not end normally (compile or run-time error, the step budget, the memory
// cap) ends the step with 10000 and no result, so the chain stops and neither an undo state nor a
// file is written from a half-drawn picture; a cancel (ReqCancel reaches the engine's flag) ends
// it with 1. No script or no picture: 4.
//
// Threads: made and asked for settings on the main thread; run on one worker; ReqCancel from any
// thread.
#include <atomic>

#include "framework/FolderItem.h"
#include "picedit/PicEditTask.h"
#include "scripting/GraphicsPlugin.h"

class TPicEditExecuteImgPlugin : public PicEditTask {
public:
    TPicEditExecuteImgPlugin();
    // With a picture, the first run works on it instead of its input.
    TPicEditExecuteImgPlugin(PicturePtr picture, GraphicsPluginPtr plugin);

    QString ClassName() const override { return QStringLiteral("TPicEditExecuteImgPlugin"); }
    static void RegisterArchiveClass();

    // The script the run executes ("" until the settings were confirmed or read from an archive).
    QString ParamSourceText() const { return ParamSource; }
    FolderItem PluginDirectory() const { return PluginDir; }

protected:
    PicturePtr RunPicEditTask(const PicturePtr& input) override;
    bool SettingRequested(const PicturePtr& picture) override;
    void TaskCanceled() override;
    DictionaryPtr ArchiveTask() override;
    void InitTaskWithArchive(const DictionaryPtr& dict) override;
    bool HandlesInitTaskWithArchive() const override { return true; }

    GraphicsPluginPtr ParamPlug;
    PicturePtr ParamP;
    QString ParamSource;

private:
    FolderItem PluginDir;
    std::atomic<bool> m_cancel{false};
};
