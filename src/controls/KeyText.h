#pragma once
// Keys as the panels and windows take them: one text per key, in the framework's numbering.
// The arrows are the characters 28 (left), 29 (right), 30 (up) and 31 (down), Return and the
// keypad's Enter 13, Backspace 8, the forward delete 127, Escape 27 and Tab 9; the space bar and
// the ideographic space an input method types (U+3000) are both " ". Every other key is the text
// it types; with Ctrl held (the program's command key) a letter or sign key gives its own
// character rather than a control code, and the handler reads the modifiers itself. Keys that type nothing (Shift alone, function keys, Home...) give "".
// Any thread; pure.
#include <QString>

class QKeyEvent;

// The codes of the keys that type no character, as the handlers compare them (key[0]).
namespace FrameworkKeyCode {
constexpr char16_t Backspace = 8;
constexpr char16_t Tab = 9;
constexpr char16_t Return = 13;
constexpr char16_t Escape = 27;
constexpr char16_t Left = 28;
constexpr char16_t Right = 29;
constexpr char16_t Up = 30;
constexpr char16_t Down = 31;
constexpr char16_t Delete = 127;
}  // namespace FrameworkKeyCode

QString FrameworkKeyText(const QKeyEvent& event);
