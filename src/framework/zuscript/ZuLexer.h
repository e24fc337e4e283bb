#pragma once
// Splits a source into lines of tokens. Comments and blanks are dropped; a line keeps the first
// lexical fault it holds (error 1, 4 or 12 and the token at fault), which its statement reports.
#include <QString>
#include <cstdint>
#include <vector>

enum class ZuTok : uint8_t { Name, Integer, Double, String, Color, Op };

enum ZuOp : uint8_t {
    ZuOp_None, ZuOp_Plus, ZuOp_Minus, ZuOp_Star, ZuOp_Slash, ZuOp_Backslash, ZuOp_Eq, ZuOp_Ne,
    ZuOp_Lt, ZuOp_Le, ZuOp_Gt, ZuOp_Ge, ZuOp_LParen, ZuOp_RParen, ZuOp_Comma,
};

struct ZuToken {
    ZuTok kind = ZuTok::Op;
    ZuOp op = ZuOp_None;
    QString text;  // as written (a String literal: its value)
    QString key;   // a Name case-folded
    int64_t integer = 0;
    double number = 0;
};

struct ZuLine {
    std::vector<ZuToken> tokens;
    int lexError = 0;  // 1, 4 or 12
    QString lexToken;
};

struct ZuLexer {
    // Lines counted from 0, one entry per line of the source.
    static std::vector<ZuLine> Split(const QString& source);
};
