// Key events turned into the panels' key texts: arrows, Return, Backspace, both spaces, Ctrl
// letters, and keys that type nothing.
#include "controls/KeyText.h"

#include <QKeyEvent>

#include <gtest/gtest.h>

namespace {

// Builds each key event by hand, without a widget or a keyboard, and compares the text
// FrameworkKeyText makes of it. The rows vary key, modifiers and typed text separately, which
// shows which of them decides the result.
TEST(KeyTextTest, KeysBecomeTheFrameworksTexts) {
    struct Case {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        QString typed;  // what the platform put in the event's text
        QString expected;
    };
    // Makes a text of one character with the given code, so code(28) is the single control
    // character 28 and not the digits "28".
    const auto code = [](int c) { return QString(QChar(char16_t(c))); };
    // Arrows, Ctrl-Backspace and Delete arrive without text, so their key code alone must be
    // enough. With Ctrl held, the letter also follows the key: Key_A with "\x01" gives "a", and
    // Key_C with no text gives "c". Shift then sets the case, so Ctrl-Shift-Z gives "Z". The same
    // kind of control code without a known key, "\x02", gives nothing. Input method text comes
    // with key 0 and is kept, except that the wide space U+3000 becomes a plain one.
    const Case cases[] = {
        {"left", Qt::Key_Left, Qt::NoModifier, QString(), code(28)},
        {"right", Qt::Key_Right, Qt::NoModifier, QString(), code(29)},
        {"up", Qt::Key_Up, Qt::NoModifier, QString(), code(30)},
        {"down", Qt::Key_Down, Qt::NoModifier, QString(), code(31)},
        {"ctrl-shift-up keeps the arrow", Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier, QString(), code(30)},
        {"keypad arrow", Qt::Key_Left, Qt::KeypadModifier, QString(), code(28)},
        {"return", Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), code(13)},
        {"enter", Qt::Key_Enter, Qt::KeypadModifier, QStringLiteral("\r"), code(13)},
        {"backspace", Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"), code(8)},
        {"ctrl-backspace", Qt::Key_Backspace, Qt::ControlModifier, QString(), code(8)},
        {"forward delete", Qt::Key_Delete, Qt::NoModifier, QString(), code(127)},
        {"escape", Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"), code(27)},
        {"tab", Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"), code(9)},
        {"space", Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), QStringLiteral(" ")},
        {"shift-space", Qt::Key_Space, Qt::ShiftModifier, QStringLiteral(" "), QStringLiteral(" ")},
        {"ideographic space from an input method", 0, Qt::NoModifier, QStringLiteral("\u3000"), QStringLiteral(" ")},
        {"letter", Qt::Key_A, Qt::NoModifier, QStringLiteral("a"), QStringLiteral("a")},
        {"shifted letter", Qt::Key_A, Qt::ShiftModifier, QStringLiteral("A"), QStringLiteral("A")},
        {"ctrl letter as a control code", Qt::Key_A, Qt::ControlModifier, QStringLiteral("\x01"), QStringLiteral("a")},
        {"ctrl letter without text", Qt::Key_C, Qt::ControlModifier, QString(), QStringLiteral("c")},
        {"ctrl-shift letter", Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, QStringLiteral("\x1a"), QStringLiteral("Z")},
        {"ctrl sign", Qt::Key_Comma, Qt::ControlModifier, QString(), QStringLiteral(",")},
        {"japanese text", 0, Qt::NoModifier, QStringLiteral("あ"), QStringLiteral("あ")},
        {"shift alone", Qt::Key_Shift, Qt::ShiftModifier, QString(), QString()},
        {"home", Qt::Key_Home, Qt::NoModifier, QString(), QString()},
        {"F5", Qt::Key_F5, Qt::NoModifier, QString(), QString()},
        {"stray control code", Qt::Key_unknown, Qt::NoModifier, QStringLiteral("\x02"), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers, c.typed);
        // An empty expected text means the key types nothing; QString compares null and empty as
        // equal, so either passes. EXPECT lets the remaining rows run after a mismatch.
        EXPECT_EQ(FrameworkKeyText(event), c.expected);
    }
}

}  // namespace
