#pragma once
// Number and text helpers of the framework.
//
// Format(number, pattern): "#" an optional digit, "0" a required digit, "." the decimal point,
// "," thousands grouping, "%" multiplies by 100, "+" and "-" place the sign, "\" makes the next
// character literal, ";" separates the positive, negative and zero forms; anything else is
// literal text ("#####.0ms"). Decimals round half away from zero. An integer part of 0 under a
// pattern without a required integer digit prints nothing: Format(0.5, "#.0") is ".5".
#include <QString>
#include <cstdint>

QString Format(double number, const QString& pattern);
// Leading number of a text: blanks skipped, "&h", "&o", "&b" prefixes, decimals and exponent;
// 0 when the text does not begin with a number.
double Val(const QString& text);
// Text of a number as the framework prints it: integers in full, doubles with up to seven
// significant digits ("1.5", "1234568", "1.234568e+7").
QString Str(double number);
QString Str(int64_t number);
QString Str(int32_t number);
// Rounds half away from zero.
double Round(double number);
// A Double as Int32 the framework's way: the fraction dropped toward zero, a value beyond the range
// held at its limit, not-a-number 0.
int32_t SaturatedInt32(double number);
