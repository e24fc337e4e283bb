#pragma once
// The body of an HTML form post, application/x-www-form-urlencoded: name "=" value pairs joined
// by "&", the texts in UTF-8, letters, digits and "*-._" as they are, a blank as "+", every other
// byte (CR and LF included) as "%" and two upper-case hexadecimal digits. Pure: any thread.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace FormEncoder {
QByteArray EncodeText(const QString& text);
QByteArray Encode(const QList<QPair<QString, QString>>& fields);
inline constexpr const char kContentType[] = "application/x-www-form-urlencoded";
}  // namespace FormEncoder
