/*
 * Reads and formats small values for the format readers, giving a printable result for damaged
 * input instead of an error.
 */
#include "fileinfo/ReaderTexts.h"

#include <QDate>
#include <QLocale>
#include <QStringDecoder>

#include "framework/Format.h"

namespace ReaderTexts {

DateParts ReadDate(ByteReader& file) {
    // A read cut short by the file's end is filled up with blanks, so the fixed offsets below
    // still hold.
    const QByteArray raw = file.Read(19).leftJustified(19, ' ');
    auto part = [&raw](int at, int length) { return SaturatedInt32(Val(QString::fromLatin1(raw.mid(at, length)))); };
    return DateParts{part(0, 4), part(5, 2), part(8, 2), part(11, 2), part(14, 2), part(17, 2)};
}

QString DateText(const DateParts& d, const QString& between) {
    const QDate date(d.year, d.month, d.day);
    const QString day = date.isValid()
        ? QLocale(QLocale::Japanese, QLocale::Japan).toString(date, QLocale::LongFormat)
        : QStringLiteral("%1/%2/%3").arg(d.year, 4, 10, QLatin1Char('0')).arg(d.month, 2, 10, QLatin1Char('0')).arg(d.day, 2, 10, QLatin1Char('0'));
    // The hour stays unpadded: 9, 5 and 7 become "9:05:07".
    return day + between + QStringLiteral("%1:%2:%3").arg(d.hour).arg(d.minute, 2, 10, QLatin1Char('0')).arg(d.second, 2, 10, QLatin1Char('0'));
}

QString TextOf(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError()) return text;
    // Latin-1 gives each byte a character of its own, so this way cannot fail.
    return QString::fromLatin1(bytes);
}

double Quotient(double numerator, double denominator) { return denominator == 0 ? 0.0 : numerator / denominator; }

}  // namespace ReaderTexts
