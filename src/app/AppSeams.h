#pragma once
// The real implementations the modules below wait for, installed before the event loop: the
// lower modules cannot link the higher ones, so each leaves a seam with a plain stand-in and the
// application fills it here. Installing again changes nothing.
//   platform error rows       → ErrMng::LogError
//   archive classes           → the model's and the tasks' kinds
//   kept settings folders     → the model's folders (favourites pickup, tool-bar folder)
//   model cell pictures       → managed pictures (MPicMng)
//   cell drawers              → the themed styles (TavraStyleGraphics)
//   pickup expiry's opener    → TavraViewersMng::OpenFolderItem
//   viewers' rename sheet     → the panels' FNameEditor
//   viewers' window factory   → the tabbed folder window (WinTabFolderView)
//   window front-to-back      → the activation-order registry (WindowOrder)
// Main thread only.
namespace AppSeams {
void InstallAll();
}  // namespace AppSeams
