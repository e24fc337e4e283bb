/*
 * Turns the server's reply into a Reply in a single pass over its lines. The byte form decodes and
 * hands over to the text form, which walks views into the text and copies only the values it
 * keeps. One flag tells whether the current line is message text or a key with a value. Results
 * gather in local variables and reach the Reply only after the final check, so an invalid reply
 * has empty fields.
 */
#include "feedback/VerCheckParse.h"

#include <QStringConverter>
#include <QStringDecoder>
#include <QStringView>

namespace {
QStringView VerCheckTrimEnd(QStringView text) {
    qsizetype end = text.size();
    while (end > 0 && text[end - 1].isSpace()) --end;
    return text.left(end);
}

QStringView VerCheckTrimStart(QStringView text) {
    qsizetype start = 0;
    while (start < text.size() && text[start].isSpace()) ++start;
    return text.mid(start);
}

bool VerCheckKeyIs(QStringView key, QLatin1String name) { return key.compare(name, Qt::CaseInsensitive) == 0; }
}  // namespace

namespace VerCheckParse {

Reply Parse(const QByteArray& bytes) {
    // With Stateless, a sequence cut off at the end of the bytes is treated as invalid in this
    // call instead of being held back for a next one.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    return Parse(QString(decoder(bytes)));
}

Reply Parse(const QString& text) {
    Reply reply;
    QString ver;
    QString url;
    QString message;
    int messageLines = 0;
    bool inBlock = false;
    int lines = 0;
    const QStringView all(text);
    qsizetype from = 0;
    // The comparison includes the end, so empty text, or text after a final line feed, counts as
    // one more empty line. The loop ends because from becomes size + 1 after the last line.
    while (from <= all.size()) {
        qsizetype end = all.indexOf(QChar(10), from);
        if (end < 0) end = all.size();
        QStringView line = all.mid(from, end - from);
        from = end + 1;
        if (++lines > kMaxLines) return reply;
        line = VerCheckTrimEnd(line.left(kMaxLineChars));
        if (inBlock) {
            // Looked for before the line cap, so a message that is too long loses its further
            // lines but can still be closed. Leading white space is not removed, so " !end" stays
            // message text.
            if (VerCheckKeyIs(line, QLatin1String("!end"))) {
                inBlock = false;
            } else if (messageLines < kMaxMessageLines) {
                // Counting lines, not testing for an empty message, keeps an empty first line: ""
                // and "b" give a carriage return and "b". The count runs on through a second
                // block, whose text is joined to the first.
                if (messageLines++ > 0) message.append(QChar(13));
                message.append(line);
            }
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        const QStringView key = VerCheckTrimEnd(equals < 0 ? line : line.left(equals));
        const bool isVer = VerCheckKeyIs(key, QLatin1String("!ver"));
        const bool isUrl = VerCheckKeyIs(key, QLatin1String("!url"));
        if (isVer || isUrl) {
            if (equals < 0) return reply;  // a version or address line without its value part
            QStringView value = line.mid(equals + 1);
            // Example: "!ver = 0420=x" has the value part " 0420=x", is cut to " 0420" and stored
            // as "0420".
            const qsizetype second = value.indexOf(QLatin1Char('='));
            if (second >= 0) value = value.left(second);
            (isVer ? ver : url) = VerCheckTrimStart(value).toString();
        } else if (VerCheckKeyIs(key, QLatin1String("!msg:"))) {
            inBlock = true;
        }
    }
    if (ver.isEmpty() || url.isEmpty() || inBlock) return reply;
    reply.valid = true;
    reply.ver = ver;
    reply.url = url;
    reply.msg = message;
    return reply;
}

}  // namespace VerCheckParse
