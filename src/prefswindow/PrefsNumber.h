#pragma once
// The numbers typed into the preferences window's text fields: the decimal number the text
// begins with (the framework's Val; 0 when it begins with none), made whole for an Int32 setting.
// Every conversion goes through WholeInt32, which holds a double inside the Int32 range before
// dropping the fraction, so no typed text (however long) reaches an undefined conversion.
#include <QString>

#include <cstdint>

namespace PrefsNumber {
// The field's number as a double.
double FieldNumber(const QString& text);
// The fraction dropped toward zero; beyond the Int32 range the nearer limit; not-a-number 0.
int32_t WholeInt32(double number);
// The field's number held between lower and upper (the smaller of it and upper, then the larger
// of that and lower), made whole.
int32_t Limited(const QString& text, double lower, double upper);
// The field's number times the factor (kilobytes to bytes), made whole.
int32_t Scaled(const QString& text, double factor);
}  // namespace PrefsNumber
