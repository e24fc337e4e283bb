/*
 * Passes its input through unchanged as the default edit step, and lets one process-wide hook
 * answer the settings question for steps that don't override it.
 */
#include "viewers/standins/PicEditTask.h"

#include <utility>

namespace {
PicEditTask::SettingsHook& PicEditSettingsHookSlot() {
    static PicEditTask::SettingsHook hook;
    return hook;
}
}  // namespace

bool PicEditTask::OpenSettingWindow(const PicturePtr& picture) {
    const SettingsHook& hook = PicEditSettingsHookSlot();
    // Without a hook the test stops at true, so the step counts as confirmed.
    return !hook || hook(*this, picture);
}

PicEditTask::SettingsHook PicEditTask::SetSettingsHook(SettingsHook hook) {
    SettingsHook previous = std::move(PicEditSettingsHookSlot());
    PicEditSettingsHookSlot() = std::move(hook);
    return previous;
}

Variant PicEditTask::RunTask(const Variant& input) { return input; }
