#pragma once
// Small pieces the format readers share: a date read from the "YYYY:MM:DD HH:MM:SS" form and
// shown in the Japanese locale's long forms, a text from a file's bytes, a quotient with a zero
// denominator reading 0.
#include <QByteArray>
#include <QString>
#include <cstdint>

#include "fileinfo/ByteReader.h"

namespace ReaderTexts {

struct DateParts {
    int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};
// Reads the 19 bytes at the reader's position; each part is the leading number of its digits.
DateParts ReadDate(ByteReader& file);
// The long date, `between`, and the time "H:MM:SS"; a date whose parts are out of range is
// written with its numbers as they stand ("0000/00/00").
QString DateText(const DateParts& date, const QString& between);
// Bytes as the file gives them: UTF-8 when they are valid UTF-8, else Latin-1.
QString TextOf(const QByteArray& bytes);
// numerator / denominator; 0 for a zero denominator.
double Quotient(double numerator, double denominator);

}  // namespace ReaderTexts
