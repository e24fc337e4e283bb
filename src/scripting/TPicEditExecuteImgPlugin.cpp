/*
 * Runs a plug-in's confirmed script on a picture and hands the picture on only if the script ended
 * normally. The script arrives either from the settings window or from an archive, and the run
 * needs nothing else but the plug-in folder, so a step restored without a plug-in object still
 * works. The cancel flag is shared with the running script.
 */
#include "scripting/TPicEditExecuteImgPlugin.h"

#include "foundation/ErrMng.h"
#include "picedit/PicEditGeometrySteps.h"
#include "scripting/TSGraphicsPluginWindow.h"
#include "scripting/TavraZUScript.h"

namespace {
// Used both to write and to recognise the archive marker; with another value, archives saved
// earlier would be ignored by InitTaskWithArchive.
const QString kPluginStepClass = QStringLiteral("TPicEditExecuteImgPlugin");
}  // namespace

TPicEditExecuteImgPlugin::TPicEditExecuteImgPlugin() : TPicEditExecuteImgPlugin(nullptr, nullptr) {}

TPicEditExecuteImgPlugin::TPicEditExecuteImgPlugin(PicturePtr picture, GraphicsPluginPtr plugin)
    : ParamPlug(std::move(plugin)), ParamP(std::move(picture)) {
    // Copied now because the run and the archive use PluginDir and never ask the plug-in for it.
    if (ParamPlug) PluginDir = ParamPlug->GetPluginDirectory();
    SetTaskName(QStringLiteral("スクリプトの実行"));
}

void TPicEditExecuteImgPlugin::RegisterArchiveClass() { PicEditGeometrySteps::RegisterStep<TPicEditExecuteImgPlugin>(2007); }

bool TPicEditExecuteImgPlugin::SettingRequested(const PicturePtr& picture) {
    if (!ParamPlug) return false;
    const bool confirmed = ParamPlug->OpenSettingWindow(picture);
    // Taken only on confirmation; a dismissed window leaves the previous script in place.
    if (confirmed) ParamSource = ParamPlug->GetSource();
    return confirmed;
}

PicturePtr TPicEditExecuteImgPlugin::RunPicEditTask(const PicturePtr& input) {
    SetTaskInfo(QStringLiteral("実行中..."));
    SetProgress(-1);
    // A picture given at construction serves one run only.
    PicturePtr picture = ParamP ? std::move(ParamP) : input;
    ParamP.reset();
    if (ParamSource.isEmpty() || !picture || picture->IsNull()) {
        SetErrorCode(ErrNothingToWork);
        return nullptr;
    }
    // Declared outside the block because the runner is destroyed at its end, before the outcome is
    // judged.
    ZuScript::Outcome outcome;
    {
        TavraZUScript runner(QStringLiteral("Graphics"), {}, picture);
        runner.Source = ParamSource;
        // The hidden lines are worked out from the same text that runs, so both must come from
        // ParamSource.
        runner.SetHiddenLines(TSGraphicsPluginWindow::ParamLines(ParamSource));
        if (!PluginDir.IsNull()) runner.SetSourceDirectory(PluginDir);
        // The runner gets the flag's address, not a copy, which is how TaskCanceled can reach a
        // script already running.
        runner.SetRunCancelFlag(&m_cancel);
        runner.Run();
        outcome = runner.LastOutcome();
    }
    // The flag is tested beside the outcome, so a cancel that comes just as the script ends
    // normally still discards the picture.
    if (m_cancel.load() || outcome == ZuScript::Outcome::Cancelled) {
        SetErrorCode(ErrCanceledByUser);
        return nullptr;
    }
    if (outcome != ZuScript::Outcome::Normal) {
        // The picture is half drawn: nothing of it may reach the undo stack or a file.
        ErrMng::LogError(LogSender(), QStringLiteral("スクリプトが正常に終了しませんでした"));
        SetErrorCode(ErrException);
        return nullptr;
    }
    return picture;
}

void TPicEditExecuteImgPlugin::TaskCanceled() { m_cancel.store(true); }

// The keys and the marker must match those read in InitTaskWithArchive. The picture and the
// plug-in object are not saved.
DictionaryPtr TPicEditExecuteImgPlugin::ArchiveTask() {
    DictionaryPtr dict = NewDictionary();
    dict->SetValue(Variant(MarkerKey(kPluginStepClass)), Variant(true));
    dict->SetValue(Variant("ParamSource"), Variant(ParamSource));
    dict->SetValue(Variant("PluginDir"), Variant(PluginDir.IsNull() ? QString() : PluginDir.AbsolutePath()));
    dict->SetValue(Variant("ArchiveInfoText"), Variant(QStringLiteral("TavraZUScript:Graphics")));
    return dict;
}

void TPicEditExecuteImgPlugin::InitTaskWithArchive(const DictionaryPtr& dict) {
    // Without the marker the step keeps the fields it had.
    if (!HasMarker(dict, kPluginStepClass)) return;
    // A missing script reads as "", and the run then ends with ErrNothingToWork.
    ParamSource = dict->Lookup(Variant("ParamSource"), Variant(QString())).StringValue();
    const QString path = dict->Lookup(Variant("PluginDir"), Variant(QString())).StringValue();
    // Only an absolute path names a folder; anything else leaves the step without one.
    PluginDir = path.startsWith(QLatin1Char('/')) ? FolderItem(path) : FolderItem();
}
