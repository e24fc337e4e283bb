#pragma once
// The last step of the clipboard window's editing chain: puts the picture it receives on the
// clipboard; anything else leaves the clipboard as it is. Answers nothing, sets no error code.
// Nothing is archived. Writes the clipboard on the main thread (ClipboardAccess).
// Threads: made on the main thread, run on a worker.
#include "tasks/Task.h"

class TSetImgToClipBoard : public Task {
public:
    TSetImgToClipBoard();
    QString ClassName() const override { return QStringLiteral("TSetImgToClipBoard"); }

protected:
    Variant RunTask(const Variant& input) override;
};
