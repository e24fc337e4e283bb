#pragma once
// The resize window's entry "PictureResizer" of the editing settings store, and the text form in
// which a size rule travels in dictionaries (the step's archive, the window's answer): its
// archive bytes held one character per byte.
//
// Stored answers come from outside (the settings file): RuleOf never raises.
// Threads: any; nothing is kept.
#include <QByteArray>
#include <QString>

#include "framework/Dictionary.h"
#include "picedit/PictureResizer.h"

namespace PicEditResizerPrefs {

// The editing function's name in the store, and the key of the rule's text.
inline constexpr const char* FunctionName = "PictureResizer";
inline constexpr const char* ResizerKey = "Resizer";

// The rule the window opens with: the unchanged size (100 x 100 percent, stretched), taken from
// the stored dictionary's "Resizer" when the dictionary holds any entry. A text that is no rule's
// archive is logged and leaves the rule as far as it was read (a damaged archive: unchanged).
PictureResizerPtr RuleOf(const DictionaryPtr& settings);

// The rule's archive as dictionary text, and the bytes such a text holds.
QString ArchiveText(PictureResizer& rule);
QByteArray ArchiveBytes(const QString& text);

}  // namespace PicEditResizerPrefs
