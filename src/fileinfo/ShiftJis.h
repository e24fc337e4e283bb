#pragma once
// Shift-JIS (Windows code page 932) through glibc's iconv, for the information template's source
// and its compiled form, which keeps Shift-JIS bytes. A character the code page lacks becomes "?"
// on the way in; a byte sequence that is no character becomes U+FFFD on the way out.
// Any thread may call (each thread keeps converters of its own).
#include <QByteArray>
#include <QString>

namespace ShiftJis {
QByteArray FromUnicode(const QString& text);
QString ToUnicode(const QByteArray& bytes);
// The byte length of the character starting at bytes[at]: 2 for a lead byte followed by one more
// byte, else 1.
int CharLength(const QByteArray& bytes, qsizetype at);
}  // namespace ShiftJis
