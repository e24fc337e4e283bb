#pragma once
// The reader of the version-check reply: outside bytes from the maker's server.
//
// The bytes are UTF-8 (invalid sequences read as replacement characters), cut into lines at line
// feeds; every line loses its trailing white space (a carriage return too). Outside a message
// block a line is a key and a value: the key is the text before the first "=" (trailing white
// space removed), the value the text after it up to a second "=" or the end (leading white space
// removed). Keys compare without regard to letter case: "!ver" and "!url" set the version and the
// download address (a later line replaces an earlier one; such a line without "=" makes the reply
// invalid), "!msg:" opens a message block; other lines, empty ones included, are ignored. Inside a
// block every line is message text until "!end". The reply is valid when version and address are
// not empty and no block is open.
//
// Bounds: at most kMaxLines lines are read (a longer reply is invalid), a line is cut at
// kMaxLineChars characters and a message keeps at most kMaxMessageLines lines. No exception.
// Pure: any thread.
#include <QByteArray>
#include <QString>

namespace VerCheckParse {
inline constexpr int kMaxLines = 20000;
inline constexpr int kMaxLineChars = 8192;
inline constexpr int kMaxMessageLines = 2000;

struct Reply {
    bool valid = false;
    QString ver;  // as the server sent it
    QString url;
    QString msg;  // the block lines joined with carriage returns
};

Reply Parse(const QByteArray& bytes);
Reply Parse(const QString& text);
}  // namespace VerCheckParse
