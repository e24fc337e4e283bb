#pragma once
// Text helpers. FillString and Equals are called without the module's name.
// Any thread may call.
#include <QString>
#include <QStringList>
#include <concepts>

// Puts the k-th text in place of the first "%k" of the template (k from 1). The template is read
// once from left to right: a placeholder is "%" with its whole run of digits ("%10" is never
// "%1" followed by "0"), a placeholder without a text and later repeats of a placeholder stay as
// they are, and inserted texts are not searched for placeholders again.
QString FillString(const QString& templ, const QStringList& texts);

template <class... Texts>
    requires(std::convertible_to<const Texts&, QString> && ...)
QString FillString(const QString& templ, const Texts&... texts) {
    return FillString(templ, QStringList{QString(texts)...});
}

// Whether the texts are equal without regard to letter case.
bool Equals(const QString& a, const QString& b);

namespace StringUtil {
// The text in Unicode normalisation form C, so that a file's name and its display name come out
// in the same form of their characters.
QString NormalizeUTF8String(const QString& text);
}  // namespace StringUtil
