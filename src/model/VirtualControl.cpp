/*
 * Each operation except MDoubleClick forwards its arguments to one protected hook, so a subclass
 * changes behaviour by overriding the hook while owners keep calling the operation; only MDown
 * returns the hook's answer.
 */
#include "model/VirtualControl.h"

VirtualControl::~VirtualControl() = default;

bool VirtualControl::MDown(int32_t x, int32_t y) { return MouseDown(x, y); }

void VirtualControl::MDrag(int32_t x, int32_t y) { MouseDrag(x, y); }

void VirtualControl::MUp(int32_t x, int32_t y) { MouseUp(x, y); }

void VirtualControl::ObjOpen() { Open(); }

void VirtualControl::ObjClose() { Close(); }

void VirtualControl::MEnter() { MouseEnter(); }

void VirtualControl::MExit() { MouseExit(); }

void VirtualControl::MMove(int32_t x, int32_t y) { MouseMove(x, y); }

void VirtualControl::MDoubleClick(int32_t, int32_t) {}

void VirtualControl::Redraw(Graphics& g) { Paint(g); }
