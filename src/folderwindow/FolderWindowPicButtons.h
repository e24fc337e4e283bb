#pragma once
// The folder window's tool-bar button pictures as icons: the project pictures PicButtonBack,
// PicButtonPrev, and the grid and single-picture view marks, plain (button up) and "2" (button
// down), 18 x 18 with transparency. Each icon is made from its picture on first use and kept, so
// every call hands out the same icon; while the picture cannot be read the icon is empty and the
// next call tries again. Main thread only (icons hold pixmaps).
#include <QIcon>

namespace FolderWindowPicButtons {
QIcon PicButtonBack();
QIcon PicButtonPrev();
QIcon PicButtonMulti();
QIcon PicButtonMulti2();
QIcon PicButtonSingle();
QIcon PicButtonSingle2();
}  // namespace FolderWindowPicButtons
