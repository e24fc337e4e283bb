#pragma once
// Line breaking of the program's Japanese messages. Qt breaks Japanese text between any two
// characters, which splits quoted names (「ぼかし」) and words across lines. These functions put a
// WORD JOINER (U+2060, invisible, no width) where a line must not break, so that a word-wrapping
// label breaks only at sensible points.
//
// Threads: any (pure functions).
#include <QString>

namespace JapaneseWrap {

inline constexpr char16_t kJoiner = 0x2060;

// Every 「…」 or 『…』 span (brackets included) kept on one line; a span longer than
// kLongestKept characters is left to break, so that it cannot run out of its label.
QString KeepQuotesWhole(const QString& text);
// Breaks allowed only between phrases: at spaces and line ends, after 、。！？, after closing
// brackets unless a particle follows (「ぼかし」は), before opening brackets, and where kana that end a phrase (hiragana) are followed by a
// new word (kanji, katakana, Latin letters or digits), except a single kana between kanji (the
// inside of a compound: 読み込む); between two Latin characters the toolkit's
// word rule stands. Quoted spans stay whole as above.
QString BreakAtPhrases(const QString& text);
// A name (a file name) kept on one line when it has at most kLongestKept characters.
QString KeepWhole(const QString& name);
// The text without the joiners.
QString Plain(QString text);

inline constexpr int kLongestKept = 40;

}  // namespace JapaneseWrap
