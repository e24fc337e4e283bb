#pragma once
// Keys as the panels and windows take them: one text per key, in the framework's numbering.
// The arrows are the characters 28 (left), 29 (right), 30 (up) and 31 (down), Return and the
// keypad's Enter 13, Backspace (the Mac's delete key) 8, the forward delete 127, Escape 27 and Tab
// 9; the space bar and the ideographic space an input method types (U+3000) are both " ". Every
// other key is the text it types; with Ctrl held (the Mac's Command) a letter or sign key gives
// its own character rather than a control code, as Command-keys did, and the handler reads the
// modifiers itself. Keys that type nothing (Shift alone, function keys, Home...) give "".
// Any thread; pure.
#include <QString>

class QKeyEvent;

QString FrameworkKeyText(const QKeyEvent& event);
