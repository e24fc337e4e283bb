#pragma once
// The program's cursors and its two script resources, by their names.
// Cursors: the cursor resources 168 (hand over draggable areas), 169 (the grabbing hand while
// dragging) and 170 (the picture view's cross-hair), Qt's own shapes (controls/ProjectCursors.h).
// Scripts: the values are read from index 0 in order, each as its text form. Opening a file with
// an application goes to the desktop launcher (an argument list, never a shell); revealing goes
// to the file manager's D-Bus interface. A missing value counts as an empty text.
// Application icon: the program's own mark from the hicolor PNGs beside the resources
// (resources/icons/hicolor in the source tree, share/icons/hicolor when installed); the icon
// theme's "tavra" when those files are missing.
// Main thread only, but for ApplicationIconImages (any thread).
#include <QCursor>
#include <QIcon>
#include <QImage>

#include <vector>

#include "framework/Variant.h"

namespace ProjectResources {
// The program's icon for QApplication::setWindowIcon; a null icon when no file is found.
QIcon ApplicationIcon();
// Its parts: the folder of its files (empty when none is found), the pictures read from them
// (any thread; empty when there are none), and the icon made of them (the icon theme's "tavra"
// when there are none).
QString ApplicationIconFolder();
std::vector<QImage> ApplicationIconImages(const QString& folder);
QIcon ApplicationIconFrom(const std::vector<QImage>& images);

QCursor HandCURS();
QCursor GravCURS();
QCursor CrossCURS();

// values: the file's absolute path, then the application's .desktop file.
void ScrOpenTheFileUsingTheApp(const std::vector<Variant>& values);
// values: the item's absolute path or "", then the absolute path of the folder holding it.
void ScrShowinFinder(const std::vector<Variant>& values);
}  // namespace ProjectResources
