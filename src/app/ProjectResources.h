#pragma once
// The program's cursors and its two script resources, by their names.
// Cursors: Qt's own shapes stand for the cursor resources 168 (hand over draggable areas), 169
// (the grabbing hand while dragging) and 170 (the picture view's cross-hair; the controls module
// keeps the cross-hair it sets as its own CrossCURS).
// Scripts: the values are read from index 0 in order, each as its text form. Opening a file with
// an application goes to the desktop launcher (an argument list, never a shell); revealing goes
// to the file manager's D-Bus interface. A missing value counts as an empty text.
// Main thread only.
#include <QCursor>

#include <vector>

#include "framework/Variant.h"

namespace ProjectResources {
QCursor HandCURS();
QCursor GravCURS();
QCursor CrossCURS();

// values: the file's absolute path, then the application's .desktop file.
void ScrOpenTheFileUsingTheApp(const std::vector<Variant>& values);
// values: the item's absolute path or "", then the absolute path of the folder holding it.
void ScrShowinFinder(const std::vector<Variant>& values);
}  // namespace ProjectResources
