/*
 * Runs a picture editing step so that its caller gets a value or an error code, not an exception.
 * RunTask unpacks the input, calls the step's RunPicEditTask and wraps its picture; RunBandEdit is
 * a helper for edits that report progress and can be cancelled. One hook shared by all steps can
 * answer for the settings dialog. The preview and its icon are replaced together under one mutex.
 */
#include "picedit/PicEditTask.h"

#include <exception>
#include <utility>

#include "foundation/ErrMng.h"
#include "framework/Exceptions.h"
#include "framework/Hook.h"
#include "picedit/PicEditServices.h"
#include "tasks/PicUtil.h"

namespace {
// Built on the first call, so it does not depend on the order in which static objects are
// initialised.
Hook<PicEditTask::SettingsHook>& PicEditSettingsHookSlot() {
    static Hook<PicEditTask::SettingsHook> hook;
    return hook;
}
}  // namespace

bool PicEditTask::OpenSettingWindow(const PicturePtr& picture) {
    const SettingsHook& hook = PicEditSettingsHookSlot().Get();
    if (hook) return hook(*this, picture);
    return SettingRequested(picture);
}

bool PicEditTask::SettingRequested(const PicturePtr& picture) {
    (void)picture;
    return false;
}

PicEditTask::SettingsHook PicEditTask::SetSettingsHook(SettingsHook hook) {
    return PicEditSettingsHookSlot().Set(std::move(hook));
}

void PicEditTask::SetPreviewOfResult(const PicturePtr& preview) {
    // Scaled before the lock is taken, so a thread in GetIcon does not wait for the resize; a null
    // preview gives a null icon, which sends GetIcon back to Task's own.
    PicturePtr icon = preview ? PicUtil::PicUtil_ResizePicture(preview, 32, 32, true, 1.0f) : nullptr;
    PicturePtr oldPreview, oldIcon;  // released after the lock is given up
    std::lock_guard lock(m_previewMutex);
    oldPreview = std::exchange(m_previewOfResult, preview);
    oldIcon = std::exchange(m_icon, std::move(icon));
}

PicturePtr PicEditTask::GetPreviewOfResult() const {
    std::lock_guard lock(m_previewMutex);
    return m_previewOfResult;
}

PicturePtr PicEditTask::GetIcon() const {
    {
        // The inner block gives up the lock before Task::GetIcon is called.
        std::lock_guard lock(m_previewMutex);
        if (m_icon) return m_icon;
    }
    return Task::GetIcon();
}

QString PicEditTask::MarkerKey(const QString& className) { return QStringLiteral("Class:") + className; }

bool PicEditTask::HasMarker(const DictionaryPtr& dict, const QString& className) {
    return dict && dict->HasKey(Variant(MarkerKey(className)));
}

PicturePtr PicEditTask::RunPicEditTask(const PicturePtr& input) {
    (void)input;
    return nullptr;
}

Variant PicEditTask::RunTask(const Variant& input) {
    try {
        const PicturePtr picture = input.ObjectAs<Picture>();
        PicturePtr result = RunPicEditTask(picture);
        return result ? Variant(std::move(result)) : Variant();
    } catch (...) {
        const RuntimeException failure = ToRuntimeException(std::current_exception());
        ErrMng::LogError(LogSender(), QStringLiteral("編集中に例外が発生しました : ") + failure.Message());
        SetErrorCode(ErrException);
        return Variant();
    }
}

PicturePtr PicEditTask::RunBandEdit(const std::atomic<bool>& canceled,
                                    const std::function<PicturePtr(const PicEditServices::Control&)>& edit) {
    PicEditServices::Control control;
    // The control points at the caller's flag and its progress function captures this step, so
    // `edit` must be finished with it before either goes away.
    control.cancel = &canceled;
    control.progress = [this](int32_t percent) { ReportProgress(percent); };
    PicturePtr result = edit(control);
    if (!result) {
        if (!canceled.load()) SetErrorCode(ErrNoDrawablePicture);
        return nullptr;
    }
    SetProgress(100);
    SetTaskInfo(QStringLiteral("完了"));
    return result;
}
