#pragma once
// The copy step of an edit chain: answers a copy of the incoming picture, so that the step after
// it may change pixels without touching the picture an undo stack still holds. Put before every
// step that is not NOTAttachParam. Not archived with parameters (none).
//
// Threads: made on any thread; runs on the worker that runs its chain.
// Codes: the copy cannot be made: ErrNoDrawablePicture (5), state "エラー". No picture in the
// value: no result, no code (the next step receives no picture).
#include "framework/Runtime.h"
#include "tasks/Task.h"

class TCopyPicture : public Task, public RuntimeCounted<TCopyPicture> {
public:
    TCopyPicture();

    QString ClassName() const override { return QStringLiteral("TCopyPicture"); }
    // Makes "TCopyPicture" known to the archive (Task::Copy). Any thread; idempotent.
    static void RegisterArchiveClass();

protected:
    Variant RunTask(const Variant& input) override;
};
