/*
 * Encodes form fields for a post: Encode joins the pairs and passes every name and value through
 * EncodeText, which works byte by byte on the UTF-8 form.
 */
#include "feedback/FormEncoder.h"

namespace FormEncoder {

QByteArray EncodeText(const QString& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    out.reserve(utf8.size() * 3);
    for (const char ch : utf8) {
        // Unsigned, so that bytes from 0x80 up give a table index of 0 to 15: "é" is C3 A9 and
        // becomes "%C3%A9".
        const auto byte = static_cast<unsigned char>(ch);
        if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
            byte == '*' || byte == '-' || byte == '.' || byte == '_') {
            out.append(ch);
        } else if (byte == ' ') {
            out.append('+');
        } else {
            out.append('%');
            out.append(kHex[byte >> 4]);
            out.append(kHex[byte & 15]);
        }
    }
    return out;
}

QByteArray Encode(const QList<QPair<QString, QString>>& fields) {
    QByteArray out;
    for (const auto& [name, value] : fields) {
        // Each pair writes at least its "=", so a non-empty result means that a pair came before,
        // even one with empty texts.
        if (!out.isEmpty()) out.append('&');
        out.append(EncodeText(name));
        out.append('=');
        out.append(EncodeText(value));
    }
    return out;
}

}  // namespace FormEncoder
