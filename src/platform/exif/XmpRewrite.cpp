/*
 * Edits an XMP packet as text, replacing a few orientation and size values and leaving the rest as
 * it was. ForNewPicture decodes the bytes, asks XmpPrefixes which prefixes the packet uses for a
 * namespace, and lets XmpSet overwrite the properties under each of them. A property that is
 * absent is not added.
 */
#include "platform/exif/XmpRewrite.h"

#include <QRegularExpression>
#include <QString>
#include <QStringDecoder>

namespace {

// The prefixes the packet binds to the namespace; the usual one when it binds none.
QStringList XmpPrefixes(const QString& text, const QString& uri, const QString& usual) {
    QStringList prefixes;
    const QRegularExpression binding(QStringLiteral("xmlns:([A-Za-z_][\\w.-]*)\\s*=\\s*[\"']") +
                                     QRegularExpression::escape(uri) + QStringLiteral("[\"']"));
    for (auto it = binding.globalMatch(text); it.hasNext();) {
        const QString prefix = it.next().captured(1);
        // A packet may repeat a binding on several elements; one pass per prefix is enough.
        if (!prefixes.contains(prefix)) prefixes << prefix;
    }
    if (prefixes.isEmpty()) prefixes << usual;
    return prefixes;
}

// Sets every value of prefix:name, as an attribute or as a simple element, to value.
void XmpSet(QString& text, const QString& prefix, const QString& name, const QString& value) {
    const QString qualified = QRegularExpression::escape(prefix + QLatin1Char(':') + name);
    // The leading whitespace keeps a longer name that merely ends in this one from matching, and
    // \2 demands the same quote that opened the value.
    const QRegularExpression attribute(QStringLiteral("(\\s") + qualified + QStringLiteral("\\s*=\\s*)([\"'])[^\"'<>]*\\2"));
    // Qt reads \21 here as group 2 followed by a 1, because the pattern has no 21 groups, so a
    // value may start with a digit right after a reference.
    text.replace(attribute, QStringLiteral("\\1\\2") + value + QStringLiteral("\\2"));
    // Content with a nested tag does not match, so structured elements stay untouched.
    const QRegularExpression element(QStringLiteral("(<") + qualified + QStringLiteral("(\\s[^<>]*)?>)[^<>]*(</") +
                                     qualified + QStringLiteral("\\s*>)"));
    text.replace(element, QStringLiteral("\\1") + value + QStringLiteral("\\3"));
}

}  // namespace

namespace XmpRewrite {

QByteArray ForNewPicture(const QByteArray& xmp, int width, int height) {
    if (xmp.isEmpty()) return QByteArray();
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(xmp);
    if (decoder.hasError()) return QByteArray();
    for (const QString& prefix : XmpPrefixes(text, QStringLiteral("http://ns.adobe.com/tiff/1.0/"), QStringLiteral("tiff"))) {
        XmpSet(text, prefix, QStringLiteral("Orientation"), QStringLiteral("1"));
        XmpSet(text, prefix, QStringLiteral("ImageWidth"), QString::number(width));
        XmpSet(text, prefix, QStringLiteral("ImageLength"), QString::number(height));
    }
    for (const QString& prefix : XmpPrefixes(text, QStringLiteral("http://ns.adobe.com/exif/1.0/"), QStringLiteral("exif"))) {
        XmpSet(text, prefix, QStringLiteral("PixelXDimension"), QString::number(width));
        XmpSet(text, prefix, QStringLiteral("PixelYDimension"), QString::number(height));
    }
    return text.toUtf8();
}

}  // namespace XmpRewrite
