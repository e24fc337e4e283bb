#pragma once
// Stand-in for the base of the picture edit steps until the editing subsystem is built: a task
// that takes a picture as its input and answers the edited picture. Steps that need parameters
// ask for them in OpenSettingWindow with the picture they will edit; the stand-in builds no
// dialog: it answers OK, or what a test's hook answers.
//
// Threads: OpenSettingWindow and the hook on the main thread; the run on the worker that runs it.
#include <functional>

#include "framework/Picture.h"
#include "tasks/Task.h"

class PicEditTask : public Task {
public:
    QString ClassName() const override { return QStringLiteral("PicEditTask"); }

    // Lets the user set the step's parameters on the picture (null when it could not be read);
    // false when cancelled.
    virtual bool OpenSettingWindow(const PicturePtr& picture);

    // ---- For tests.
    using SettingsHook = std::function<bool(PicEditTask& step, const PicturePtr& picture)>;
    // Answers OpenSettingWindow instead of the stand-in's OK; answers the previous hook.
    static SettingsHook SetSettingsHook(SettingsHook hook);

protected:
    // The base passes its input on unchanged.
    Variant RunTask(const Variant& input) override;
};
