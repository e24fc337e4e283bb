/*
 * Turns a Qt key event into the text the handlers compare. Named keys are settled by key code
 * first, so modifiers do not alter them; the rest go by the typed text, with corrections for the
 * ideographic space and for control codes.
 */
#include "controls/KeyText.h"

#include <QKeyEvent>

namespace {
QString KeyTextOfCode(int code) { return QString(QChar(char16_t(code))); }
}  // namespace

QString FrameworkKeyText(const QKeyEvent& event) {
    switch (event.key()) {
    case Qt::Key_Left: return KeyTextOfCode(FrameworkKeyCode::Left);
    case Qt::Key_Right: return KeyTextOfCode(FrameworkKeyCode::Right);
    case Qt::Key_Up: return KeyTextOfCode(FrameworkKeyCode::Up);
    case Qt::Key_Down: return KeyTextOfCode(FrameworkKeyCode::Down);
    case Qt::Key_Return:
    case Qt::Key_Enter: return KeyTextOfCode(FrameworkKeyCode::Return);
    case Qt::Key_Backspace: return KeyTextOfCode(FrameworkKeyCode::Backspace);
    case Qt::Key_Delete: return KeyTextOfCode(FrameworkKeyCode::Delete);
    case Qt::Key_Escape: return KeyTextOfCode(FrameworkKeyCode::Escape);
    case Qt::Key_Tab:
    // Qt reports Shift with Tab as Backtab; both give 9, so a handler tells them apart by the
    // Shift modifier.
    case Qt::Key_Backtab: return KeyTextOfCode(FrameworkKeyCode::Tab);
    case Qt::Key_Space: return QStringLiteral(" ");
    default: break;
    }
    const QString text = event.text();
    if (text == QStringLiteral("\u3000")) return QStringLiteral(" ");
    // Ctrl turns letters into control codes (Ctrl-A is 1); give the key's own character instead.
    const bool typesControlCode = text.isEmpty() || (text.size() == 1 && text.at(0).unicode() < 0x20);
    const int key = event.key();
    if (typesControlCode && (event.modifiers() & Qt::ControlModifier) && key >= Qt::Key_Space &&
        key <= Qt::Key_AsciiTilde) {
        // In this range Qt's key codes equal the ASCII characters, with letters in upper case:
        // Ctrl-A has key 65 and gives "a", with Shift also held "A".
        const QChar c = QChar(char16_t(key));
        return (event.modifiers() & Qt::ShiftModifier) ? QString(c) : QString(c.toLower());
    }
    // A control code with no meaning in the numbering above (Ctrl-@ and the like) types nothing.
    if (text.size() == 1 && text.at(0).unicode() < 0x20) return QString();
    return text;
}
