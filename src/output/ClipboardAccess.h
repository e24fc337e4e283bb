#pragma once
// The one road to the system clipboard for the clipboard window and its tasks. Qt's clipboard
// belongs to the main thread: a call from a worker runs there through MainThread::RunBlocking
// (the worker waits; the main thread never waits on a worker). Every call counts whether it came
// in off the main thread and whether the clipboard was then touched off it (never, by design).
//
// Threads: any.
#include <QString>

#include <cstdint>

#include "framework/Picture.h"

namespace ClipboardAccess {

// The clipboard's picture, as Qt's clipboard gives it; nullptr when it holds none.
PicturePtr ReadPicture();
// Puts the picture on the clipboard (replacing what it held); nothing for nullptr.
void WritePicture(const PicturePtr& picture);
// What the clipboard offers now: a picture, a text (and that text).
struct Offer {
    bool picture = false;
    bool text = false;
    QString textValue;
};
Offer Read();
// Puts the text on the clipboard as plain text.
void WriteText(const QString& text);

// Touches of Qt's clipboard made off the main thread since the start (always 0).
int64_t OffMainThreadTouches();

}  // namespace ClipboardAccess
