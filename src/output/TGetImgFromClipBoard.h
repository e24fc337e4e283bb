#pragma once
// The first step of the clipboard window's editing chain: answers the clipboard's picture, or
// nothing when it holds none (no error code). It runs unseen in its group (Visible false), so the
// group's name never shows it. Nothing is archived. Reads the clipboard on the main thread
// (ClipboardAccess). Threads: made on the main thread, run on a worker.
#include "tasks/Task.h"

class TGetImgFromClipBoard : public Task {
public:
    TGetImgFromClipBoard();
    QString ClassName() const override { return QStringLiteral("TGetImgFromClipBoard"); }

protected:
    Variant RunTask(const Variant& input) override;
};
