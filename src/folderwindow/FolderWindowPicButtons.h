#pragma once
// The tool bar buttons' pictures of the folder window, drawn in code (18 x 18, dark grey on
// transparent): back and forward arrows, and the grid and single-picture view marks, each of
// the two in a plain form and a filled form for the pressed button. Made on first use and kept.
// Main thread only.
#include <QIcon>

namespace FolderWindowPicButtons {
QIcon PicButtonBack();
QIcon PicButtonPrev();
QIcon PicButtonMulti();
QIcon PicButtonMulti2();
QIcon PicButtonSingle();
QIcon PicButtonSingle2();
}  // namespace FolderWindowPicButtons
